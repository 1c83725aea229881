// Devices found by a WS-Discovery search and the list that holds them.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "onvif/RetInfo.h"

// One answering device, as its ProbeMatch described it.
class CDevice {
public:
    CDevice();
    ~CDevice();
    CDevice(const CDevice& other);
    CDevice& operator=(const CDevice& other);

    void SetEndpoint(std::string text);
    void SetTypes(std::string text);
    void SetMetadataVersion(std::string text);
    void SetScopes(std::string text);
    void SetXAddrs(const std::vector<std::string>& addresses);

    std::string GetEndpoint() const { return m_strEndpoint; }
    std::string GetTypes() const { return m_strTypes; }
    std::string GetMetadataVersion() const { return m_strMetadataVersion; }
    std::string GetScopes() const { return m_strScopes; }
    std::vector<std::string> GetXAddrs() const;
    // "" when the device has no service address.
    std::string GetFirstXAddr() const;
    // The address most likely to answer: http before any other scheme (this build
    // speaks no TLS), then a routable host before a link-local one, then the device's
    // own order; "" when the device has no service address.
    std::string GetPreferredXAddr() const;
    // The scopes text split at runs of white space, no piece empty.
    std::vector<std::string> GetScopeList() const;

private:
    std::string m_strEndpoint;
    std::vector<std::string> m_vecXAddrs;
    std::string m_strTypes;
    std::string m_strMetadataVersion;
    std::string m_strScopes;
};

// List interface of a search result. Positions count from 0.
template <typename T>
class IList {
public:
    virtual ~IList() {}
    virtual void Add(T* element) = 0;
    // 0, or -8 when the element is not in the list.
    virtual int Remove(T* element, bool deleteIt) = 0;
    // NULL when the index is out of range.
    virtual T* GetAt(int index) const = 0;
    // -1 when the element is not in the list.
    virtual int IndexOf(T* element) const = 0;
    // 0, or -8 when no element has that position.
    virtual int RemoveAt(int index) = 0;
    virtual int GetCount() const = 0;
    virtual void Clear() = 0;
};

// Owns every element it holds; compares elements by identity.
template <typename T>
class CContainerList : public IList<T> {
public:
    CContainerList() = default;
    ~CContainerList() override { Clear(); }
    CContainerList(const CContainerList&) = delete;
    CContainerList& operator=(const CContainerList&) = delete;

    void Add(T* element) override { m_list.push_back(element); }

    int Remove(T* element, bool deleteIt) override
    {
        for (auto it = m_list.begin(); it != m_list.end(); ++it) {
            if (*it != element) continue;
            if (deleteIt) delete *it;
            m_list.erase(it);
            return 0;
        }
        return -8;
    }

    T* GetAt(int index) const override
    {
        if (index < 0 || index >= GetCount()) return nullptr;
        auto it = m_list.begin();
        for (int i = 0; i < index; ++i) ++it;
        return *it;
    }

    int IndexOf(T* element) const override
    {
        int i = 0;
        for (T* e : m_list) {
            if (e == element) return i;
            ++i;
        }
        return -1;
    }

    int RemoveAt(int index) override
    {
        if (index < 0 || index >= GetCount()) return -8;
        auto it = m_list.begin();
        for (int i = 0; i < index; ++i) ++it;
        delete *it;
        m_list.erase(it);
        return 0;
    }

    int GetCount() const override { return static_cast<int>(m_list.size()); }

    void Clear() override
    {
        while (!m_list.empty()) {
            delete m_list.front();
            m_list.pop_front();
        }
    }

private:
    std::list<T*> m_list;
};

// Result record of a search: owns the list and, through it, every device.
class CDeviceListRetInfo : public CBaseRetInfo {
public:
    CDeviceListRetInfo();
    ~CDeviceListRetInfo();
    // Copying would delete the devices twice.
    CDeviceListRetInfo(const CDeviceListRetInfo&) = delete;
    CDeviceListRetInfo& operator=(const CDeviceListRetInfo&) = delete;

    // The list takes ownership of the device.
    void AddDevice(CDevice* device);
    IList<CDevice>* GetDeviceList();

private:
    IList<CDevice>* m_pDeviceList;
};
