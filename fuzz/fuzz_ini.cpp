// The INI reader on any file, and a write that must read back and keep the file readable.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzDir.h"
#include "platform/core/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = FuzzDir() + "Setting.dat";
    WriteFuzzFile(file, data, size);
    const char* f = file.c_str();
    char buf[64];
    const char* keys[] = {"authid", "autocamera", "volume1", "a", ""};
    for (const char* key : keys) {
        memset(buf, 0x7F, sizeof buf);
        DWORD n = GetPrivateProfileStringA("information", key, "dflt", buf, sizeof buf, f);
        if (n >= sizeof buf || buf[n] != '\0') std::abort();
        GetPrivateProfileIntA("Property", key, 5, f);
    }
    if (WritePrivateProfileStringA("information", "removetimer", "20240101123000", f)) {
        GetPrivateProfileStringA("information", "removetimer", "", buf, sizeof buf, f);
        if (strcmp(buf, "20240101123000") != 0) std::abort();
    }
    return 0;
}
