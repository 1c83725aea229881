// Filling an address template from any record: no crash, a template without tokens
// comes back lower-cased and unchanged, and the credential flag follows its tokens.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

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
    CString lower(tmpl.c_str());
    lower.MakeLower();
    if (lower.Find("{%") < 0 && url != lower) std::abort();
    bool tokens = lower.Find("{%name}") >= 0 || lower.Find("{%password}") >= 0;
    if (bool(bCredentials) != tokens) std::abort();
    return 0;
}
