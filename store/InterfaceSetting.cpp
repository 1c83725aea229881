#include "store/InterfaceSetting.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/core/AppContext.h"
#include "platform/core/FileUtil.h"
#include "platform/core/Profile.h"
#include "store/Base64.h"

CInterfaceSetting theSetting;

// MakeAdminPasswordDigest("admin"): the password of a fresh install (name "root").
const char* const DEFAULT_AUTH_DIGEST = "b7e1785a5cc5eab4ee96c2b2b18bb1";

namespace {

const char kInformation[] = "information";
const char kProperty[] = "Property";
const char* const kFtpKeys[5] = {"volume1", "volume2", "volume3", "volume4", "volume5"};

CString DataFile(const char* name)
{
    return platform::AppDir() + name;
}

// Letters A to Z match a to z; every other byte must be equal.
bool SameNoCase(const char* a, const char* b)
{
    return CString(a).CompareNoCase(b) == 0;
}

// A record from a file or a caller may lack a NUL inside a field; readers rely on one.
template <size_t N>
void Terminate(char (&field)[N])
{
    field[N - 1] = '\0';
}

void TerminateTexts(CAMERAINFO& info)
{
    Terminate(info.szHost);
    Terminate(info.szModel);
    Terminate(info.szCameraName);
    Terminate(info.szLoginId);
    Terminate(info.szPassword);
    Terminate(info.szImageFolder);
}

void TerminateTexts(CAMERAMODEL& model)
{
    Terminate(model.szModel);
    Terminate(model.szUrl);
}

void WriteInt(const CString& file, const char* section, const char* key, int value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    WritePrivateProfileStringA(section, key, buf, file);
}

} // namespace

CInterfaceSetting::CInterfaceSetting() : m_setting{}, m_nFtpTransfer(0) {}

CInterfaceSetting::~CInterfaceSetting() = default;

// ---- camera table ---------------------------------------------------------------

void CInterfaceSetting::LoadCameraList()
{
    FILE* f = std::fopen(DataFile("Camera.dat"), "rb");
    if (!f) return;
    CArray<CAMERAINFO, CAMERAINFO&> cameras;
    for (;;) {
        CAMERAINFO info;
        std::memset(&info, 0, sizeof info);
        if (std::fread(&info, 1, sizeof info, f) < sizeof info) break;  // a partial tail is dropped
        if (info.nSensitivity == 0) info.nSensitivity = 40;
        TerminateTexts(info);
        cameras.Add(info);
    }
    bool failed = std::ferror(f) != 0;  // a folder by that name, for one
    std::fclose(f);
    if (!failed) m_arrCamera.Copy(cameras);
}

void CInterfaceSetting::SaveCameraList()
{
    platform::WriteFileAtomic(DataFile("Camera.dat"), m_arrCamera.GetData(),
                              size_t(m_arrCamera.GetSize()) * sizeof(CAMERAINFO));
}

BOOL CInterfaceSetting::AddCamera(CAMERAINFO& info)
{
    TerminateTexts(info);
    if (FindCameraIndex(info.nCameraNo, info.szCameraName) >= 0) return FALSE;
    m_arrCamera.Add(info);
    SaveCameraList();
    return TRUE;
}

void CInterfaceSetting::ModifyCamera(CAMERAINFO& info)
{
    TerminateTexts(info);
    int index = FindCameraIndex(info.nCameraNo, info.szCameraName);
    if (index < 0) return;
    m_arrCamera[index] = info;
    SaveCameraList();
}

BOOL CInterfaceSetting::ModifyCamera(CAMERAINFO& info, int nOldCameraNo, const char* szOldCameraName)
{
    TerminateTexts(info);
    int index = FindCameraIndex(nOldCameraNo, szOldCameraName);
    if (index < 0) return FALSE;
    int clash = FindCameraIndex(info.nCameraNo, info.szCameraName);
    if (clash >= 0 && clash != index) return FALSE;  // the new key belongs to another camera
    m_arrCamera[index] = info;
    SaveCameraList();
    return TRUE;
}

void CInterfaceSetting::DeleteCamera(int nCameraNo, const char* szCameraName)
{
    int index = FindCameraIndex(nCameraNo, szCameraName);
    if (index < 0) return;
    m_arrCamera.RemoveAt(index);
    SaveCameraList();
}

BOOL CInterfaceSetting::IsCameraExist(int nCameraNo, CString strCameraName)
{
    for (const CAMERAINFO& info : m_arrCamera) {
        if (info.nCameraNo == nCameraNo && strCameraName == info.szCameraName) return TRUE;
    }
    return FALSE;
}

BOOL CInterfaceSetting::GetCameraInfo(int nCameraNo, const char* szCameraName, CAMERAINFO& info)
{
    int index = FindCameraIndex(nCameraNo, szCameraName);
    if (index < 0) return FALSE;
    info = m_arrCamera[index];
    return TRUE;
}

int CInterfaceSetting::FindCameraIndex(int nCameraNo, const char* szCameraName)
{
    for (int i = 0; i < m_arrCamera.GetSize(); ++i) {
        const CAMERAINFO& info = m_arrCamera[i];
        if (info.nCameraNo == nCameraNo && SameNoCase(info.szCameraName, szCameraName)) return i;
    }
    return -1;
}

// ---- model table ----------------------------------------------------------------

void CInterfaceSetting::LoadModelList()
{
    FILE* f = std::fopen(DataFile("Camera2.dat"), "rb");
    if (!f) return;
    CArray<CAMERAMODEL, CAMERAMODEL&> models;
    CBase64 base64;
    char line[1024];
    // A line longer than 1023 characters comes in stretches, each taken as a line.
    while (std::fgets(line, sizeof line, f)) {
        CString text(line);
        text.Trim(" \t\r\n");
        std::string decoded = base64.DecodeText(text);
        decoded.resize(std::strlen(decoded.c_str()));  // up to the first NUL
        size_t bar = decoded.find("||");
        if (bar == std::string::npos) continue;
        // A part too long for the record is skipped with its line: a cut template
        // would be a wrong address, and a cut name may end in "|" and split
        // elsewhere after the next save.
        CAMERAMODEL model;
        if (!StoreFieldText(model.szModel, decoded.substr(0, bar).c_str())
            || !StoreFieldText(model.szUrl, decoded.substr(bar + 2).c_str()))
            continue;
        models.Add(model);
    }
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return;

    std::lock_guard<CMutex> lock(m_lock);
    m_arrModel.Copy(models);
}

void CInterfaceSetting::SaveModelList()
{
    CBase64 base64;
    std::string data;
    {
        std::lock_guard<CMutex> lock(m_lock);
        for (const CAMERAMODEL& model : m_arrModel) {
            std::string line = std::string(model.szModel) + "||" + model.szUrl;
            data += base64.EncodeText(line) + "\r\n";
        }
    }
    platform::WriteFileAtomic(DataFile("Camera2.dat"), data.data(), data.size());
}

void CInterfaceSetting::AddModel(CAMERAMODEL& model)
{
    TerminateTexts(model);
    {
        std::lock_guard<CMutex> lock(m_lock);
        m_arrModel.Add(model);
    }
    SaveModelList();
}

int CInterfaceSetting::FindModelIndex(const CAMERAMODEL& model, const char* szUrl)
{
    for (int i = 0; i < m_arrModel.GetSize(); ++i) {
        const CAMERAMODEL& m = m_arrModel[i];
        if (SameNoCase(m.szModel, model.szModel) && std::strcmp(m.szUrl, szUrl) == 0) return i;
    }
    return -1;
}

void CInterfaceSetting::ModifyModel(CAMERAMODEL& model, CString strOldUrl)
{
    TerminateTexts(model);
    {
        std::lock_guard<CMutex> lock(m_lock);
        int index = FindModelIndex(model, strOldUrl);
        if (index < 0) return;
        m_arrModel[index] = model;
    }
    SaveModelList();
}

void CInterfaceSetting::DeleteModel(CAMERAMODEL& model)
{
    TerminateTexts(model);
    {
        std::lock_guard<CMutex> lock(m_lock);
        int index = FindModelIndex(model, model.szUrl);
        if (index < 0) return;
        m_arrModel.RemoveAt(index);
    }
    SaveModelList();
}

BOOL CInterfaceSetting::IsModelExist(CString strModel, CString strUrl, int nFlag)
{
    std::lock_guard<CMutex> lock(m_lock);
    for (const CAMERAMODEL& m : m_arrModel) {
        if (strModel == m.szModel && (nFlag == 0 || strUrl == m.szUrl)) return TRUE;
    }
    return FALSE;
}

void CInterfaceSetting::GetModelUrls(const char* szModel, CStringArray& arrUrl)
{
    std::lock_guard<CMutex> lock(m_lock);
    for (const CAMERAMODEL& m : m_arrModel) {
        if (SameNoCase(m.szModel, szModel)) arrUrl.Add(CString(m.szUrl));
    }
}

// ---- option flags and credentials -------------------------------------------------

void CInterfaceSetting::LoadSetting()
{
    CString file = DataFile("Setting.dat");
    m_setting.nAutoCamera = int32_t(GetPrivateProfileIntA(kInformation, "autocamera", 0, file));
    m_setting.nAutoStart = int32_t(GetPrivateProfileIntA(kInformation, "autostart", 0, file));
    m_setting.nAutoTray = int32_t(GetPrivateProfileIntA(kInformation, "autotray", 0, file));
    m_setting.nRequireAuthApp = int32_t(GetPrivateProfileIntA(kInformation, "requireauthapp", 1, file));
    m_setting.nRequireAuthCam = int32_t(GetPrivateProfileIntA(kInformation, "requireauthcam", 1, file));
}

void CInterfaceSetting::SaveSetting(SETTINGINFO info)
{
    m_setting = info;
    CString file = DataFile("Setting.dat");
    WriteInt(file, kInformation, "autocamera", info.nAutoCamera);
    WriteInt(file, kInformation, "autostart", info.nAutoStart);
    WriteInt(file, kInformation, "autotray", info.nAutoTray);
    WriteInt(file, kInformation, "requireauthapp", info.nRequireAuthApp);
    WriteInt(file, kInformation, "requireauthcam", info.nRequireAuthCam);
}

void CInterfaceSetting::LoadAuthInfo()
{
    CString file = DataFile("Setting.dat");
    char buf[64] = {};
    GetPrivateProfileStringA(kInformation, "authid", "root", buf, sizeof buf, file);
    m_strAuthId = buf;
    std::memset(buf, 0, sizeof buf);
    GetPrivateProfileStringA(kInformation, "authpw", DEFAULT_AUTH_DIGEST, buf, sizeof buf, file);
    m_strAuthPw = buf;
}

void CInterfaceSetting::SaveAuthInfo(CString strId, CString strPw, int nFlag)
{
    m_strAuthId = strId;
    m_strAuthPw = strPw;
    CString file = DataFile("Setting.dat");
    if (nFlag == 0) WritePrivateProfileStringA(kInformation, "authid", strId, file);
    WritePrivateProfileStringA(kInformation, "authpw", strPw, file);
}

BOOL CInterfaceSetting::IsAppAuthRequired()
{
    return m_setting.nRequireAuthApp == 1 ? TRUE : FALSE;
}

BOOL CInterfaceSetting::IsCamAuthRequired()
{
    return m_setting.nRequireAuthCam == 1 ? TRUE : FALSE;
}

// ---- FTP settings -----------------------------------------------------------------

// In the order of the keys "volume1" to "volume5".
std::array<CString*, 5> CInterfaceSetting::FtpMembers()
{
    return {&m_strFtpServer, &m_strFtpPort, &m_strFtpUser, &m_strFtpPassword, &m_strFtpFolder};
}

void CInterfaceSetting::LoadFtpInfo()
{
    CString file = DataFile("Setting.dat");
    CBase64 base64;
    std::array<CString*, 5> members = FtpMembers();
    // Held across the reads too: a concurrent SaveFtpInfo writes the six keys one by
    // one, and a reader must see all of them from before or all from after.
    std::lock_guard<CMutex> lock(m_lock);
    for (int i = 0; i < 5; ++i) {
        char buf[1024] = {};
        GetPrivateProfileStringA(kProperty, kFtpKeys[i], "", buf, sizeof buf, file);
        CString value(buf);
        if (!value.IsEmpty()) value = base64.DecodeText(value).c_str();  // up to the first NUL
        if (i == 4 && buf[0] == '\0') value = "/";
        *members[i] = value;
    }
    m_nFtpTransfer = int(GetPrivateProfileIntA(kProperty, "volume6", 0, file));
}

BOOL CInterfaceSetting::SaveFtpInfo(CString strServer, CString strPort, CString strUser,
                                    CString strPassword, CString strFolder, int nTransfer)
{
    const CString* texts[5] = {&strServer, &strPort, &strUser, &strPassword, &strFolder};
    for (const CString* text : texts) {
        if (text->GetLength() > FTP_TEXT_MAX) return FALSE;
    }
    CString file = DataFile("Setting.dat");
    CBase64 base64;
    std::array<CString*, 5> members = FtpMembers();
    std::lock_guard<CMutex> lock(m_lock);
    for (int i = 0; i < 5; ++i) {
        *members[i] = *texts[i];
        std::string value = texts[i]->IsEmpty() ? std::string() : base64.EncodeText(texts[i]->str());
        WritePrivateProfileStringA(kProperty, kFtpKeys[i], value.c_str(), file);
    }
    m_nFtpTransfer = nTransfer;
    WriteInt(file, kProperty, "volume6", nTransfer);
    return TRUE;
}

int CInterfaceSetting::IsFtpEnabled()
{
    std::lock_guard<CMutex> lock(m_lock);
    return m_nFtpTransfer;
}

FTPINFO CInterfaceSetting::GetFtpInfo()
{
    std::lock_guard<CMutex> lock(m_lock);
    FTPINFO info;
    info.strServer = m_strFtpServer;
    info.strPort = m_strFtpPort;
    info.strUser = m_strFtpUser;
    info.strPassword = m_strFtpPassword;
    info.strFolder = m_strFtpFolder;
    info.nTransfer = m_nFtpTransfer;
    return info;
}
