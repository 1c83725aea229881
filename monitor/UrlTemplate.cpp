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

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Where token stands in text from pos on, its letters in any case; npos when nowhere.
size_t FindToken(const std::string& text, const std::string& token, size_t pos = 0)
{
    if (pos > text.size()) return std::string::npos;
    auto it = std::search(text.begin() + pos, text.end(), token.begin(), token.end(),
                          [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
    return it == text.end() ? std::string::npos : size_t(it - text.begin());
}

// The scheme in small letters, as the stream reader knows it. The rest keeps its
// case: cameras and relays tell paths and queries apart by it.
void LowerScheme(std::string& url)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const size_t end = url.find("://");
    if (end == std::string::npos || end == 0 || !letter(url[0])) return;
    for (size_t i = 0; i < end; ++i)
        if (!letter(url[i]) && !(url[i] >= '0' && url[i] <= '9') && !(url[i] && std::strchr("+-.", url[i]))) return;
    std::transform(url.begin(), url.begin() + end, url.begin(), AsciiLower);
}

// Replaces every occurrence of token, each by what value gives for its place; TRUE
// when the token was there. What is put in is never searched again.
template <typename Value>
BOOL FillWith(CString& url, const std::string& token, Value value)
{
    std::string& text = url.str();
    BOOL found = FALSE;
    for (size_t pos = FindToken(text, token); pos != std::string::npos; pos = FindToken(text, token, pos)) {
        const std::string filled = value(text, pos);
        text.replace(pos, token.size(), filled);
        pos += filled.size();
        found = TRUE;
    }
    return found;
}

BOOL Fill(CString& url, const std::string& token, const CString& value)
{
    return FillWith(url, token, [&](const std::string&, size_t) { return value.str(); });
}

// Fill for a login value, encoded for the part where each occurrence stands.
BOOL FillLogin(CString& url, const std::string& token, const CString& value)
{
    return FillWith(url, token,
                    [&](const std::string& text, size_t pos) { return Encode(value.str(), PartAt(text, pos)); });
}

CString Number(int n)
{
    CString s;
    s.Format("%d", n);
    return s;
}

// Fills the tokens, their letters in any case, in their order. The host is put in as given.
void FillTokens(CString& url, CAMERAINFO& info, CString host, BOOL& bCredentials)
{
    if (FillLogin(url, "{%name}", FieldText(info.szLoginId))) bCredentials = TRUE;
    if (FillLogin(url, "{%password}", FieldText(info.szPassword))) bCredentials = TRUE;
    // An IPv6 address goes in brackets, or its colons would read as a port.
    if (host.Find(':') >= 0 && host.Find('[') != 0 && FindToken(url.str(), "[{%ip}]") == std::string::npos)
        host = "[" + host + "]";
    Fill(url, "{%ip}", host);
    if (FindToken(url.str(), "{%port}") != std::string::npos) {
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
    LowerScheme(url.str());
    FillTokens(url, info, platform::ResolveHost(TypedHost(info)), bCredentials);
    return url;
}

CString FillUrlTemplate(const CString& strTemplate, const CAMERAINFO& info)
{
    CString url = strTemplate;
    CAMERAINFO copy = info;
    BOOL credentials = FALSE;
    FillTokens(url, copy, TypedHost(info), credentials);
    return url;
}

BOOL HasUrlToken(const CString& strTemplate, const char* token)
{
    return FindToken(strTemplate.str(), token) != std::string::npos;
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
