// Filling an address template from any record: no crash, a template without tokens
// comes back unchanged but for the case of its scheme, the credential flag follows
// its tokens (in any case), and
// any login keeps its place in the address and decodes to the login as stored, with
// no more encoded than it needs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>

#include "monitor/UrlTemplate.h"
#include "platform/core/AppContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The host is taken as its own address: a fuzzer must not ask a name server.
    static const bool once = (platform::SetHostResolver([](const char* host) { return CString(host); }), true);
    (void)once;
    CAMERAINFO info;
    memset(&info, 0, sizeof info);
    size_t n = size < sizeof info ? size : sizeof info;
    memcpy(&info, data, n);  // any record, fields without their NUL included
    std::string tmpl(reinterpret_cast<const char*>(data) + n, size - n);
    tmpl.resize(strlen(tmpl.c_str()));

    BOOL bCredentials = FALSE;
    CString url = ExpandUrlTemplate(CString(tmpl.c_str()), info, bCredentials);
    std::string lower = tmpl;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    if (lower.find("{%") == std::string::npos) {
        const size_t scheme = tmpl.find("://");
        const size_t kept = scheme == std::string::npos ? 0 : scheme;
        if (url.GetLength() != int(tmpl.size()) || strcasecmp(url.GetString(), tmpl.c_str()) != 0 ||
            url.str().compare(kept, std::string::npos, tmpl, kept, std::string::npos) != 0)
            std::abort();
    }
    bool tokens = lower.find("{%name}") != std::string::npos || lower.find("{%password}") != std::string::npos;
    if (bool(bCredentials) != tokens) std::abort();

    const std::string login = FieldText(info.szLoginId).str() + ":" + FieldText(info.szPassword).str();
    const std::string filled = ExpandUrlTemplate("rtsp://{%name}:{%password}@h/", info, bCredentials).str();
    const std::string head = "rtsp://", tail = "@h/";
    if (filled.size() < head.size() + tail.size() || filled.compare(0, head.size(), head) != 0 ||
        filled.compare(filled.size() - tail.size(), tail.size(), tail) != 0)
        std::abort();
    const std::string userInfo = filled.substr(head.size(), filled.size() - head.size() - tail.size());
    if (userInfo.find_first_of("/?#@") != std::string::npos || std::count(userInfo.begin(), userInfo.end(), ':') != 1)
        std::abort();
    std::string decoded;
    for (size_t i = 0; i < userInfo.size(); ++i) {
        if (userInfo[i] == '%' && i + 2 < userInfo.size()) {
            decoded += char(std::stoi(userInfo.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += userInfo[i];
        }
    }
    if (decoded != login) std::abort();
    // Only what would split the user information or read as an escape is encoded, so
    // a login takes as little of the reader's room as it can.
    size_t encoded = 0;
    for (unsigned char c : login) encoded += c <= 0x20 || c == 0x7f || std::strchr("%#?/@:[]", c) ? 1 : 0;
    if (userInfo.size() != login.size() + 2 * (encoded - 1)) std::abort(); // the separating ":" is not
    return 0;
}
