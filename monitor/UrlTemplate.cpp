#include "monitor/UrlTemplate.h"

#include "platform/core/AppContext.h"

namespace {

// Replaces every occurrence; TRUE when the token was there.
BOOL Fill(CString& url, const char* token, const CString& value)
{
    if (url.Find(token) < 0) return FALSE;
    url.Replace(token, value);
    return TRUE;
}

CString Number(int n)
{
    CString s;
    s.Format("%d", n);
    return s;
}

} // namespace

CString ExpandUrlTemplate(const CString& strTemplate, CAMERAINFO& info, BOOL& bCredentials)
{
    CString url = strTemplate;
    url.MakeLower();
    if (Fill(url, "{%name}", FieldText(info.szLoginId))) bCredentials = TRUE;
    if (Fill(url, "{%password}", FieldText(info.szPassword))) bCredentials = TRUE;
    // Blanks around a typed host are no part of it.
    CString hostText = FieldText(info.szHost);
    hostText.Trim();
    CString host = platform::ResolveHost(hostText);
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
    return url;
}
