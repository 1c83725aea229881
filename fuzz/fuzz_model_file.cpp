// "Camera2.dat" of any content: whatever loads must survive a save and a load unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzDir.h"
#include "platform/core/AppContext.h"
#include "store/InterfaceSetting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::SetAppDir(FuzzDir().c_str());
    WriteFuzzFile(FuzzDir() + "Camera2.dat", data, size);
    CInterfaceSetting store;
    store.LoadModelList();
    CStringArray urls;
    // Each name and address must end within its field, so GetModelUrls and the strcmp calls below
    // stay in bounds.
    for (const CAMERAMODEL& m : store.m_arrModel) {
        if (memchr(m.szModel, 0, sizeof m.szModel) == nullptr || memchr(m.szUrl, 0, sizeof m.szUrl) == nullptr)
            std::abort();
        // GetModelUrls is called only to exercise it; its result is not checked.
        store.GetModelUrls(m.szModel, urls);
    }
    store.SaveModelList();
    CInterfaceSetting again;
    again.LoadModelList();
    // The reload must give the same number of models, and each must match its text up to the first
    // NUL.
    if (again.m_arrModel.GetSize() != store.m_arrModel.GetSize()) std::abort();
    for (int i = 0; i < store.m_arrModel.GetSize(); ++i) {
        if (strcmp(again.m_arrModel[i].szModel, store.m_arrModel[i].szModel) != 0
            || strcmp(again.m_arrModel[i].szUrl, store.m_arrModel[i].szUrl) != 0)
            std::abort();
    }
    return 0;
}
