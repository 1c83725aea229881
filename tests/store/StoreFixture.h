// A store whose program directory is a fresh temporary folder.
#pragma once

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/core/AppContext.h"
#include "store/InterfaceSetting.h"
#include "tests/common/TempDir.h"

// Builds a model entry through StoreFieldText, so texts too long for a field are cut to fit.
inline CAMERAMODEL MakeModel(const char* name, const char* url)
{
    CAMERAMODEL m;
    StoreFieldText(m.szModel, name);
    StoreFieldText(m.szUrl, url);
    return m;
}

inline CAMERAINFO MakeCamera(int no, const char* name)
{
    CAMERAINFO info;
    // Zeroes the whole record so unused text bytes and any padding are 0, which the memcmp and
    // byte-for-byte checks rely on.
    memset(&info, 0, sizeof info);
    info.nCameraNo = no;
    StoreFieldText(info.szCameraName, name);
    // A nonzero value, because a load reads a stored 0 as 40.
    info.nSensitivity = 60;
    return info;
}

class StoreTest : public ::testing::Test {
protected:
    // Points the program directory at this test's fresh folder, so Camera.dat resolves there.
    StoreTest() { platform::SetAppDir(m_tmp.dir().c_str()); }

    std::string Path(const char* name) const { return m_tmp.file(name); }

    std::string ReadFile(const char* name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    void WriteFile(const char* name, const std::string& data) const
    {
        std::ofstream(Path(name), std::ios::binary) << data;
    }

    bool Exists(const char* name) const
    {
        struct stat st;
        return stat(Path(name).c_str(), &st) == 0;
    }

    // Returns only the permission bits; if stat fails, the zeroed st gives 0.
    unsigned Mode(const char* name) const
    {
        struct stat st{};
        stat(Path(name).c_str(), &st);
        return st.st_mode & 0777;
    }

    TempDir m_tmp;
    CInterfaceSetting m_store;
};
