// "Camera.dat" of any content: whole records load with every text ending in its field,
// and a save writes them back as bare records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzDir.h"
#include "platform/core/AppContext.h"
#include "platform/core/FileUtil.h"
#include "store/InterfaceSetting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::SetAppDir(FuzzDir().c_str());
    WriteFuzzFile(FuzzDir() + "Camera.dat", data, size);
    CInterfaceSetting store;
    store.LoadCameraList();
    if (size_t(store.m_arrCamera.GetSize()) != size / sizeof(CAMERAINFO)) std::abort();
    for (const CAMERAINFO& r : store.m_arrCamera) {
        if (memchr(r.szHost, 0, sizeof r.szHost) == nullptr || memchr(r.szModel, 0, sizeof r.szModel) == nullptr
            || memchr(r.szCameraName, 0, sizeof r.szCameraName) == nullptr
            || memchr(r.szLoginId, 0, sizeof r.szLoginId) == nullptr
            || memchr(r.szPassword, 0, sizeof r.szPassword) == nullptr
            || memchr(r.szImageFolder, 0, sizeof r.szImageFolder) == nullptr || r.nSensitivity == 0)
            std::abort();
        store.FindCameraIndex(r.nCameraNo, r.szCameraName);
    }
    store.SaveCameraList();
    std::string saved;
    platform::ReadWholeFile((FuzzDir() + "Camera.dat").c_str(), saved);
    if (saved.size() != size / sizeof(CAMERAINFO) * sizeof(CAMERAINFO)) std::abort();
    return 0;
}
