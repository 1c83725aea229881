#include "onvif/Device.h"

#include <utility>

#include "onvif/OnvifInterface.h"

CDevice::CDevice() = default;
CDevice::~CDevice() = default;
CDevice::CDevice(const CDevice& other) = default;
CDevice& CDevice::operator=(const CDevice& other) = default;

void CDevice::SetEndpoint(std::string text) { m_strEndpoint = std::move(text); }
void CDevice::SetTypes(std::string text) { m_strTypes = std::move(text); }
void CDevice::SetMetadataVersion(std::string text) { m_strMetadataVersion = std::move(text); }
void CDevice::SetScopes(std::string text) { m_strScopes = std::move(text); }

void CDevice::SetXAddrs(const std::vector<std::string>& addresses)
{
    m_vecXAddrs.clear();
    m_vecXAddrs.insert(m_vecXAddrs.end(), addresses.begin(), addresses.end());
}

std::vector<std::string> CDevice::GetXAddrs() const { return m_vecXAddrs; }

std::string CDevice::GetFirstXAddr() const
{
    return m_vecXAddrs.empty() ? std::string() : m_vecXAddrs.front();
}

std::vector<std::string> CDevice::GetScopeList() const
{
    return GetAppTools()->SplitString(m_strScopes, " ");
}

CDeviceListRetInfo::CDeviceListRetInfo() : m_pDeviceList(new CContainerList<CDevice>()) {}
CDeviceListRetInfo::~CDeviceListRetInfo() { delete m_pDeviceList; }

void CDeviceListRetInfo::AddDevice(CDevice* device) { m_pDeviceList->Add(device); }
IList<CDevice>* CDeviceListRetInfo::GetDeviceList() { return m_pDeviceList; }
