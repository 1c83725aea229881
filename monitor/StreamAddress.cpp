#include "monitor/StreamAddress.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr int kDefaultPort = 554;

bool IsSchemeChar(unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }

// A host as an address may write it: no blanks, controls or delimiters.
bool IsHostText(const std::string& host)
{
    if (host.empty()) return false;
    for (unsigned char c : host)
        if (c <= 0x20 || c == 0x7f || c == '/' || c == '?' || c == '#' || c == '@' || c == '[' || c == ']')
            return false;
    return true;
}

} // namespace

BOOL CStreamAddress::Parse(const CString& strAddress)
{
    const std::string& text = strAddress.str();
    const size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) return FALSE;
    for (size_t i = 0; i < schemeEnd; ++i)
        if (!IsSchemeChar(static_cast<unsigned char>(text[i]))) return FALSE;
    m_strScheme = text.substr(0, schemeEnd);

    const size_t authority = schemeEnd + 3;
    // The authority runs to the first "/", "?" or "#", else to the end of the text.
    const size_t authorityEnd = std::min(text.find_first_of("/?#", authority), text.size());
    std::string hostPort = text.substr(authority, authorityEnd - authority);
    // The last "@" ends the login, so an unescaped "@" inside a password stays in m_strUserInfo.
    const size_t at = hostPort.rfind('@');
    m_strUserInfo = at == std::string::npos ? std::string() : hostPort.substr(0, at);
    if (at != std::string::npos) hostPort.erase(0, at + 1);

    std::string host;
    std::string port;
    // A bracketed IPv6 host: "[fe80::1%25eth0]:8554" gives host "fe80::1%eth0" and port "8554";
    // text after "]" must begin with ":".
    if (!hostPort.empty() && hostPort[0] == '[') {
        const size_t close = hostPort.find(']');
        if (close == std::string::npos) return FALSE;
        host = hostPort.substr(1, close - 1);
        const std::string rest = hostPort.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return FALSE;
        if (!rest.empty()) port = rest.substr(1);
        // A zone is written "%25eth0" in an address and "%eth0" where it is used.
        if (const size_t zone = host.find("%25"); zone != std::string::npos)
            host = host.substr(0, zone + 1) + host.substr(zone + 3);
    } else {
        // The first ":" separates the port; "cam:" leaves the port empty, so it is 554.
        const size_t colon = hostPort.find(':');
        host = hostPort.substr(0, colon);
        if (colon != std::string::npos) port = hostPort.substr(colon + 1);
    }
    if (!IsHostText(host)) return FALSE;
    m_strHost = host;

    m_nPort = kDefaultPort;
    if (!port.empty()) {
        // At most five digits keeps std::stoi in range; "99999" still fails the range check below.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return FALSE;
        m_nPort = std::stoi(port);
        if (m_nPort < 1 || m_nPort > 65535) return FALSE;
    }
    m_strPath = authorityEnd < text.size() ? text.substr(authorityEnd) : std::string();
    if (m_strPath.IsEmpty() || m_strPath[0] != '/') m_strPath = "/" + m_strPath;
    return TRUE;
}

BOOL CStreamAddress::SameStream(const CStreamAddress& other) const
{
    // The login is not compared, and the path is compared with regard to case.
    return m_strScheme.CompareNoCase(other.m_strScheme) == 0 && m_strHost.CompareNoCase(other.m_strHost) == 0 &&
           m_nPort == other.m_nPort && m_strPath == other.m_strPath;
}

CString CStreamAddress::MakeTemplate(BOOL bLogin) const
{
    CString url = "rtsp://";
    if (bLogin) url += "{%name}:{%password}@";
    return url + "{%ip}:{%port}" + m_strPath;
}
