// The snapshot file name from any camera number, name and time: one plain file name
// inside the camera's folder, or none for a name of only spaces.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "monitor/Snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t number = 0;
    SYSTEMTIME st;
    memset(&st, 0, sizeof st);
    if (size < sizeof number + sizeof st) return 0;
    memcpy(&number, data, sizeof number);
    memcpy(&st, data + sizeof number, sizeof st);
    std::string name(reinterpret_cast<const char*>(data) + sizeof number + sizeof st, size - sizeof number - sizeof st);
    name.resize(strlen(name.c_str()));

    CString file = MakeSnapshotFileName(number, CString(name.c_str()), st);
    std::string s(file.GetString(), size_t(file.GetLength()));
    if (name.find_first_not_of(' ') == std::string::npos) {
        if (!s.empty()) std::abort();
        return 0;
    }
    if (s.compare(0, 6, "Camera") != 0 || s.size() < 4 || s.compare(s.size() - 4, 4, ".jpg") != 0) std::abort();
    if (s.find_first_of("/\\ ") != std::string::npos || s == "." || s == "..") std::abort();
    CString joined = JoinPath("/snapshots/cam", file);
    if (std::string(joined.GetString()).rfind('/') != std::string("/snapshots/cam").size()) std::abort();
    return 0;
}
