// One scratch folder per fuzzing process, on tmpfs when there is one (the store
// flushes every save to disk). It goes when the process ends normally; after a crash
// it stays, with the files that the crashing input left.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

inline const std::string& FuzzDir()
{
    struct Folder {
        std::string path;
        Folder()
        {
            std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
            std::string tmpl = base + "/norvanta-fuzz-XXXXXX";
            if (!mkdtemp(tmpl.data())) std::abort();
            path = tmpl + "/";
        }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

inline void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   std::streamsize(size));
}
