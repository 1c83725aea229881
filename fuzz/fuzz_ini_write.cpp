// The INI writer with any section, key and value on any file: a write it accepts reads
// back (blanks around the value dropped), keeps every other key as it was and keeps
// the file readable; one it refuses leaves the file byte for byte.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzDir.h"
#include "platform/core/FileUtil.h"
#include "platform/core/Profile.h"

namespace {

// The next NUL-ended piece of the input (the rest when there is no NUL).
std::string Take(const uint8_t*& data, size_t& size)
{
    const void* nul = memchr(data, 0, size);
    size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
    std::string piece(reinterpret_cast<const char*>(data), n);
    size_t used = nul ? n + 1 : n;
    data += used;
    size -= used;
    return piece;
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

std::string Read(const std::string& section, const std::string& key, const char* file)
{
    char buf[2048];
    DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "\x01none", buf, sizeof buf, file);
    return std::string(buf, n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string section = Take(data, size);
    std::string key = Take(data, size);
    std::string value = Take(data, size);
    if (value.size() > 1500) return 0;  // beyond the read buffer of this check
    const std::string file = FuzzDir() + "Setting.dat";
    WriteFuzzFile(file, data, size);
    const char* f = file.c_str();

    // Probes: the keys the program uses, and the written name in other sections.
    std::vector<std::pair<std::string, std::string>> probes = {
        {"information", "authid"}, {"information", "requireauthapp"}, {"Property", "volume1"},
        {section, "authpw"},      {"other", key},                    {section + "x", key}};
    std::vector<std::string> before;
    for (const auto& p : probes) before.push_back(Read(p.first, p.second, f));
    std::string original;
    platform::ReadWholeFile(f, original);

    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), f)) {
        std::string after;
        platform::ReadWholeFile(f, after);
        if (after != original) std::abort();
        return 0;
    }
    if (Read(section, key, f) != Trim(value)) std::abort();
    for (size_t i = 0; i < probes.size(); ++i) {
        bool same = SameNoCase(Trim(probes[i].first), Trim(section)) && SameNoCase(Trim(probes[i].second), Trim(key));
        if (!same && Read(probes[i].first, probes[i].second, f) != before[i]) std::abort();
    }
    // Two keys in one write land together.
    PROFILEKEY keys[2] = {{key.c_str(), "one"}, {"second", value.c_str()}};
    if (WritePrivateProfileKeys(section.c_str(), keys, 2, f)) {
        if (Read(section, key, f) != (SameNoCase(Trim(key), "second") ? Trim(value) : "one")) std::abort();
        if (Read(section, "second", f) != Trim(value)) std::abort();
    }
    return 0;
}
