// A "Property" section of any content: what LoadFtpInfo keeps always saves, and loads
// back unchanged and without a word.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzDir.h"
#include "platform/core/AppContext.h"
#include "store/InterfaceSetting.h"

namespace {

// Compares the five texts and the transfer mode, so any field the save and reload change fails the
// run.
bool Same(const FTPINFO& a, const FTPINFO& b)
{
    return a.strServer == b.strServer && a.strPort == b.strPort && a.strUser == b.strUser &&
           a.strPassword == b.strPassword && a.strFolder == b.strFolder && a.nTransfer == b.nTransfer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::SetAppDir(FuzzDir().c_str());
    // Every input becomes the body of the "Property" section, so LoadFtpInfo always reads the
    // fuzzed text.
    const std::string file = "[Property]\r\n" + std::string(reinterpret_cast<const char*>(data), size);
    WriteFuzzFile(FuzzDir() + "Setting.dat", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    CInterfaceSetting store;
    CString problem;
    // A load that returns true must leave the problem text empty, and a failing one must fill it.
    if (store.LoadFtpInfo(&problem) != problem.IsEmpty()) std::abort();
    const FTPINFO loaded = store.GetFtpInfo();
    // Every text that was kept must fit within FTP_TEXT_MAX, whatever length the file gave it.
    for (const CString* text : {&loaded.strServer, &loaded.strPort, &loaded.strUser, &loaded.strPassword,
                                &loaded.strFolder})
        if (text->GetLength() > FTP_TEXT_MAX) std::abort();
    // Whatever LoadFtpInfo kept, even from a failed load, must be accepted by the save.
    if (!store.SaveFtpInfo(loaded.strServer, loaded.strPort, loaded.strUser, loaded.strPassword, loaded.strFolder,
                           loaded.nTransfer))
        std::abort();
    CInterfaceSetting again;
    // A fresh store reads the saved file, so nothing held by the first store can hide a
    // difference.
    if (!again.LoadFtpInfo(&problem) || !Same(again.GetFtpInfo(), loaded)) std::abort();
    return 0;
}
