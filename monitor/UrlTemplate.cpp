#include "monitor/UrlTemplate.h"

#include <algorithm>
#include <cstring>

#include "platform/core/AppContext.h"

namespace {

// The parts of an address whose characters differ in what they may hold as data.
enum class UrlPart { UserInfo, Host, Path, Query };

// Which part position lies in. The template's own characters decide: the values put
// in are encoded so that they never add a delimiter.
UrlPart PartAt(const std::string& url, size_t pos)
{
    const size_t query = url.find_first_of("?#");
    if (query != std::string::npos && pos > query) return UrlPart::Query;
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos || scheme > query) return UrlPart::Path;
    const size_t authority = scheme + 3;
    if (pos < authority) return UrlPart::Host; // nonsense; the strictest part
    const size_t end = std::min(url.find_first_of("/?#", authority), url.size());
    if (pos >= end) return UrlPart::Path;
    const size_t at = url.rfind('@', end - 1);
    return at != std::string::npos && at >= authority && pos < at ? UrlPart::UserInfo : UrlPart::Host;
}

// The characters that stand for themselves in a part. A colon would end the user
// name; in a query, "&", "=", ";" and "+" separate or stand for fields and blanks.
bool Keeps(UrlPart part, unsigned char c)
{
    // FFmpeg keeps an RTSP address's user information in 128 bytes: only what would
    // end or split it, or read as an escape, is encoded there. Other bytes, UTF-8
    // included, go in as they are, since the reader decodes the login before use.
    if (part == UrlPart::UserInfo) return c > 0x20 && c != 0x7f && !std::strchr("%#?/@:[]", c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("-._~", c))
        return c != 0;
    const bool subDelim = c && std::strchr("!$&'()*+,;=", c);
    switch (part) {
    case UrlPart::UserInfo:
    case UrlPart::Host:
        return subDelim;
    case UrlPart::Path:
        return subDelim || c == ':' || c == '@';
    case UrlPart::Query:
        return (subDelim && !std::strchr("&=;+", c)) || (c && std::strchr(":@/?", c));
    }
    return false;
}

std::string Encode(const std::string& value, UrlPart part)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (Keeps(part, c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Replaces every occurrence; TRUE when the token was there.
BOOL Fill(CString& url, const char* token, const CString& value)
{
    if (url.Find(token) < 0) return FALSE;
    url.Replace(token, value);
    return TRUE;
}

// Fill for a login value, encoded for the part where each occurrence stands.
BOOL FillLogin(CString& url, const std::string& token, const CString& value)
{
    std::string& text = url.str();
    BOOL found = FALSE;
    for (size_t pos = text.find(token); pos != std::string::npos; pos = text.find(token, pos)) {
        const std::string encoded = Encode(value.str(), PartAt(text, pos));
        text.replace(pos, token.size(), encoded);
        pos += encoded.size();
        found = TRUE;
    }
    return found;
}

CString Number(int n)
{
    CString s;
    s.Format("%d", n);
    return s;
}

// Fills the tokens, standing in lower case, in their order. The host is put in as given.
void FillTokens(CString& url, CAMERAINFO& info, CString host, BOOL& bCredentials)
{
    if (FillLogin(url, "{%name}", FieldText(info.szLoginId))) bCredentials = TRUE;
    if (FillLogin(url, "{%password}", FieldText(info.szPassword))) bCredentials = TRUE;
    // An IPv6 address goes in brackets, or its colons would read as a port.
    if (host.Find(':') >= 0 && host.Find('[') != 0 && url.Find("[{%ip}]") < 0) host = "[" + host + "]";
    Fill(url, "{%ip}", host);
    if (url.Find("{%port}") >= 0) {
        if (info.nPort == 0) info.nPort = 554;
        Fill(url, "{%port}", Number(info.nPort));
    }
    Fill(url, "{%ch}", Number(info.nChannel));
    Fill(url, "{%st}", Number(info.nStream));
    Fill(url, "{%cust}", Number(info.nCustom));
}

// Blanks around a typed host are no part of it.
CString TypedHost(const CAMERAINFO& info)
{
    CString host = FieldText(info.szHost);
    host.Trim();
    return host;
}

} // namespace

CString ExpandUrlTemplate(const CString& strTemplate, CAMERAINFO& info, BOOL& bCredentials)
{
    CString url = strTemplate;
    url.MakeLower();
    FillTokens(url, info, platform::ResolveHost(TypedHost(info)), bCredentials);
    return url;
}

CString FillUrlTemplate(const CString& strTemplate, const CAMERAINFO& info)
{
    CString url = strTemplate;
    // The tokens in any case, the rest as written.
    for (const char* token : {"{%name}", "{%password}", "{%ip}", "{%port}", "{%ch}", "{%st}", "{%cust}"}) {
        const size_t length = std::strlen(token);
        std::string& text = url.str();
        for (size_t pos = 0; pos + length <= text.size(); ++pos)
            if (CString(text.substr(pos, length)).CompareNoCase(token) == 0) text.replace(pos, length, token);
    }
    CAMERAINFO copy = info;
    BOOL credentials = FALSE;
    FillTokens(url, copy, TypedHost(info), credentials);
    return url;
}

std::vector<std::string> UrlLoginForms(const CString& value)
{
    std::vector<std::string> forms;
    if (value.IsEmpty()) return forms;
    forms.push_back(value.str());
    for (UrlPart part : {UrlPart::UserInfo, UrlPart::Host, UrlPart::Path, UrlPart::Query}) {
        std::string encoded = Encode(value.str(), part);
        if (std::find(forms.begin(), forms.end(), encoded) == forms.end()) forms.push_back(encoded);
    }
    return forms;
}
