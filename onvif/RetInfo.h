// Result records of the ONVIF client and the credentials record of its requests.
#pragma once

#include <list>
#include <map>
#include <string>

// Base of every result record: a code (0 success, negative failure) and a message.
// Deliberately not polymorphic: callers delete a record through its own type.
class CBaseRetInfo {
public:
    CBaseRetInfo();
    ~CBaseRetInfo();

    int GetCode() const;
    void SetCode(int code);
    std::string GetMsg() const;
    void SetMsg(const std::string& message);
    // NULL leaves the message as it is.
    void SetMsg(const char* text);

protected:
    int m_nCode;
    std::string m_strMessage;
};

// One string: the stream address of GetStreamUrl.
class CStringRetInfo : public CBaseRetInfo {
public:
    CStringRetInfo();
    virtual ~CStringRetInfo();

    std::string GetStringValue() const;
    void SetStringValue(std::string value);

protected:
    std::string m_strValue;
};

// Strings in the order appended: the profile tokens of GetMediaProfiles.
class CStringListRetInfo : public CBaseRetInfo {
public:
    CStringListRetInfo();
    virtual ~CStringListRetInfo();

    void AppendString(std::string value);
    std::list<std::string>& GetStringList();

protected:
    std::list<std::string> m_lstString;
};

// Key to value: GetDeviceInformation and GetServices. The first value of a key stays.
class CStringMapRetInfo : public CBaseRetInfo {
public:
    CStringMapRetInfo();
    ~CStringMapRetInfo();

    void AddValue(std::string key, std::string value);
    std::map<std::string, std::string>& GetValueMap();
    // "" for a key that is not there; the map is not changed.
    std::string GetValue(std::string key) const;

protected:
    std::map<std::string, std::string> m_mapValue;
};

// User name and password for the WS-Security header. With an empty user name the
// requests go without the header.
class CBaseSoapSecurityInfo {
public:
    CBaseSoapSecurityInfo();
    virtual ~CBaseSoapSecurityInfo();

    std::string GetUser() const;
    void SetUser(std::string user);
    std::string GetPassword() const;
    void SetPassword(std::string password);

protected:
    std::string m_strUser;
    std::string m_strPassword;
};
