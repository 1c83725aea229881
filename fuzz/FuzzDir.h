// One scratch folder per fuzzing process, on tmpfs when there is one (the store
// flushes every save to disk).
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

inline const std::string& FuzzDir()
{
    static const std::string dir = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = base + "/norvanta-fuzz-XXXXXX";
        char* p = mkdtemp(tmpl.data());
        if (!p) std::abort();
        return std::string(p) + "/";
    }();
    return dir;
}

inline void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   std::streamsize(size));
}
