// "Camera.dat" of any content: whole records load as they stand, every text read
// within its field, and a save writes them back byte for byte (a sensitivity of 0
// read as 40 aside).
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
    const size_t count = size / sizeof(CAMERAINFO);
    if (size_t(store.m_arrCamera.GetSize()) != count) std::abort();
    std::string expected(reinterpret_cast<const char*>(data), count * sizeof(CAMERAINFO));
    for (size_t i = 0; i < count; ++i) {
        const CAMERAINFO& r = store.m_arrCamera[int(i)];
        if (r.nSensitivity == 0) std::abort();
        if (FieldText(r.szImageFolder).GetLength() > int(sizeof r.szImageFolder)) std::abort();
        store.FindCameraIndex(r.nCameraNo, FieldText(r.szCameraName));
        CAMERAINFO stored;
        memcpy(&stored, expected.data() + i * sizeof stored, sizeof stored);
        if (stored.nSensitivity == 0) stored.nSensitivity = 40;
        memcpy(expected.data() + i * sizeof stored, &stored, sizeof stored);
    }
    store.SaveCameraList();
    std::string saved;
    platform::ReadWholeFile((FuzzDir() + "Camera.dat").c_str(), saved);
    if (saved != expected) std::abort();
    return 0;
}
