// The INI reader on any file, and a write that must read back, keep the file readable
// and leave every other key as it was; read and written as the store does too, with
// keys before every section line taken as "information"'s.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzDir.h"
#include "platform/core/Profile.h"

namespace {

struct Key {
    const char* section;
    const char* key;
};

// The key "a" appears in three sections, and an empty key is included, so a write that reaches the
// wrong section or key changes a probe.
const Key kKeys[] = {
    {"information", "authid"}, {"information", "autocamera"}, {"information", "a"}, {"information", ""},
    {"Property", "volume1"},   {"Property", "a"},             {"a", "a"},
};

std::string Read(const Key& k, const char* file)
{
    char buf[1024];
    // The buffer is filled with 0x7F first, so a missing terminator after the n returned bytes is
    // caught; an absent key reads as "dflt".
    memset(buf, 0x7F, sizeof buf);
    DWORD n = GetPrivateProfileStringA(k.section, k.key, "dflt", buf, sizeof buf, file);
    if (n >= sizeof buf || buf[n] != '\0') std::abort();
    return std::string(buf, n);
}

// Reads from the parsed copy rather than from the file, so nothing is checked past the returned
// length.
std::string ReadLeading(const CProfileFile& profile, const Key& k)
{
    char buf[1024];
    DWORD n = profile.GetString(k.section, k.key, "dflt", buf, sizeof buf);
    return std::string(buf, n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = FuzzDir() + "Setting.dat";
    WriteFuzzFile(file, data, size);
    const char* f = file.c_str();
    std::string before[std::size(kKeys)];
    CProfileFile profile;
    // GetInt runs only on a file that parsed; its result is unused, since only the lookup is
    // exercised.
    const bool readable = profile.Read(f);
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        before[i] = Read(kKeys[i], f);
        if (readable) profile.GetInt(kKeys[i].section, kKeys[i].key, 5);
    }
    // If the write is accepted, the new key must read back and every probe must keep its value;
    // "removetimer" is not one of the probes.
    if (WritePrivateProfileStringA("information", "removetimer", "20240101123000", f)) {
        if (Read({"information", "removetimer"}, f) != "20240101123000") std::abort();
        for (size_t i = 0; i < std::size(kKeys); ++i) {
            if (Read(kKeys[i], f) != before[i]) std::abort();
        }
    }

    // The first write changed the file, so the input is restored before the store-style pass.
    WriteFuzzFile(file, data, size);
    CProfileFile leading;
    // Keys before any section line count as "information"'s; an input that does not parse this way
    // ends the run.
    if (!leading.Read(f, "information")) return 0;
    for (size_t i = 0; i < std::size(kKeys); ++i) before[i] = ReadLeading(leading, kKeys[i]);
    PROFILEKEY stamp{"removetimer", "20240101123000"};
    if (WritePrivateProfileKeys("information", &stamp, 1, f, TRUE)) {
        // After the write, the file must still parse under the same rule.
        if (!leading.Read(f, "information")) std::abort();
        if (ReadLeading(leading, {"information", "removetimer"}) != "20240101123000") std::abort();
        for (size_t i = 0; i < std::size(kKeys); ++i) {
            if (ReadLeading(leading, kKeys[i]) != before[i]) std::abort();
        }
    }
    return 0;
}
