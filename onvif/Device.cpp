/*
 * Stores what a WS-Discovery ProbeMatch reported for one device and picks the service address to
 * use: GetPreferredXAddr ranks each address by scheme and by whether its host is link-local.
 * CDeviceListRetInfo owns its CContainerList, which deletes every device it holds when the result
 * is destroyed.
 */
#include "onvif/Device.h"

#include <cctype>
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

namespace {

std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// 169.254.0.0/16 and fe80::/10 reach only the link they are on.
bool IsLinkLocalHost(const std::string& url)
{
    auto start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    std::string host = Lower(url.substr(start, url.find('/', start) - start));
    auto at = host.rfind('@');
    if (at != std::string::npos) host.erase(0, at + 1);
    // A bracketed host is link-local when it starts fe8, fe9, fea or feb, the fe80::/10 range.
    if (!host.empty() && host[0] == '[')
        return host.size() >= 4 && host.compare(1, 2, "fe") == 0 && std::string("89ab").find(host[3]) != std::string::npos;
    return host.rfind("169.254.", 0) == 0;
}

int Rank(const std::string& url)
{
    // 0 for http on a routable host, 1 for http on a link-local one, 2 and 3 the same for other
    // schemes.
    return (Lower(url).rfind("http://", 0) == 0 ? 0 : 2) + (IsLinkLocalHost(url) ? 1 : 0);
}

} // namespace

std::string CDevice::GetPreferredXAddr() const
{
    const std::string* best = nullptr;
    for (const std::string& address : m_vecXAddrs)
        if (!best || Rank(address) < Rank(*best)) best = &address;
    return best ? *best : std::string();
}

std::vector<std::string> CDevice::GetScopeList() const
{
    return GetAppTools()->SplitWhiteSpace(m_strScopes);
}

CDeviceListRetInfo::CDeviceListRetInfo() : m_pDeviceList(new CContainerList<CDevice>()) {}
CDeviceListRetInfo::~CDeviceListRetInfo() { delete m_pDeviceList; }

void CDeviceListRetInfo::AddDevice(CDevice* device) { m_pDeviceList->Add(device); }
IList<CDevice>* CDeviceListRetInfo::GetDeviceList() { return m_pDeviceList; }
