#include "store/InterfaceSetting.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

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
const char* const kFtpNames[5] = {"server", "port", "user name", "password", "folder"};
// A stored FTP value is read into a 1024-byte buffer.
constexpr size_t kFtpFieldChars = 1023;

CString DataFile(const char* name)
{
    return platform::AppDir() + name;
}

// Letters A to Z match a to z; every other byte must be equal.
bool SameNoCase(const char* a, const char* b)
{
    return CString(a).CompareNoCase(b) == 0;
}

// A model from a caller may lack a NUL inside a field; its readers rely on one.
template <size_t N>
void Terminate(char (&field)[N])
{
    field[N - 1] = '\0';
}

void TerminateTexts(CAMERAMODEL& model)
{
    Terminate(model.szModel);
    Terminate(model.szUrl);
}

CString Decimal(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

CString Reason(int err)
{
    if (err == EFBIG) return CString("it is far larger than any such file");
    if (err == platform::kNotRegularFile) return CString("it is a pipe, a socket or a device, not a file");
    return CString(std::strerror(err));
}

CString CannotRead(const CString& file, int err, const char* what)
{
    CString text;
    text.Format("Cannot read %s (%s). The %s it holds cannot be shown or changed until it can be read.",
                file.GetString(), Reason(err).GetString(), what);
    return text;
}

CString CannotWrite(const CString& file, int err)
{
    CString text;
    text.Format("Cannot write %s (%s). The change was not saved.", file.GetString(), Reason(err).GetString());
    return text;
}

CString NotWrittenOver(const CString& file)
{
    CString text;
    text.Format("%s could not be read, so it is not written over. The change was not saved.", file.GetString());
    return text;
}

// Gives up a table's file that is larger than any such table: like one that cannot be
// read, it is said and never saved over.
void RefuseTooLarge(FILE* f, const CString& file, const char* what, BOOL& bUnread, CString& error)
{
    std::fclose(f);
    bUnread = TRUE;
    error = CannotRead(file, EFBIG, what);
}

// Opens a table's file for a load: nullptr when it is missing (no failure), cannot be
// opened, is no regular file (a pipe would hold the start for ever) or is over maxSize
// (bUnread set, and said in error). The size is checked before a byte is read: a huge
// file would freeze the window and fill the memory. The reader still stops at maxSize,
// for a file that grows meanwhile.
FILE* OpenTable(const CString& file, const char* what, size_t maxSize, BOOL& bUnread, CString& error)
{
    FILE* f = platform::OpenRegularFile(file);
    bUnread = !f && errno != ENOENT;
    if (bUnread) error = CannotRead(file, errno, what);
    struct stat st{};
    if (f && ::fstat(::fileno(f), &st) == 0 && uint64_t(st.st_size) > maxSize) {
        RefuseTooLarge(f, file, what, bUnread, error);
        return nullptr;
    }
    return f;
}

// Closes it; false after a read error (a folder by that name, for one), which is
// handled as for one that could not be opened.
bool CloseTable(FILE* f, const CString& file, const char* what, BOOL& bUnread, CString& error)
{
    int err = std::ferror(f) ? errno : 0;
    std::fclose(f);
    bUnread = err != 0;
    if (bUnread) error = CannotRead(file, err, what);
    return !bUnread;
}

// Whole Base64 as the program writes it: a multiple of four characters, "=" only as
// padding at the end. Anything else is a line cut short or damaged.
bool WholeBase64(const std::string& text)
{
    size_t n = text.size();
    if (n % 4 != 0) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (alpha) continue;
        if (c == '=' && i >= n - 2 && (i == n - 1 || text[n - 1] == '=')) continue;
        return false;
    }
    return true;
}

// A decoded model line that reads as whole: a name, "||" and a template whose fields
// are all closed, each "{" by a "}" before the next "{". Only a last line without a
// line end needs this: a cut one ends inside a field ("...:{", "...{%po") or in half a
// Base64 group.
bool WholeModelText(const std::string& decoded, size_t bar)
{
    if (bar == 0 || bar + 2 == decoded.size()) return false;
    for (size_t open = decoded.find('{', bar + 2); open != std::string::npos;) {
        size_t close = decoded.find('}', open + 1);
        size_t next = decoded.find('{', open + 1);
        if (close == std::string::npos || next < close) return false;
        open = next;
    }
    return true;
}

// The next line of the model file as fgets would take it, NUL bytes included: up to
// and with the next line feed, at most 1023 characters. False at the end of the file.
bool ReadModelLine(FILE* f, std::string& line)
{
    line.clear();
    int c;
    while (line.size() < 1023 && (c = getc_unlocked(f)) != EOF) {
        line.push_back(char(c));
        if (c == '\n') break;
    }
    return !line.empty();
}

// The setting keys that a login depends on.
const char* const kFlagKeys[5] = {"autocamera", "autostart", "autotray", "requireauthapp", "requireauthcam"};

// A login flag whose value holds no number (a line cut after "=") requires the login:
// reading it as 0 would switch the login off.
int LoginFlag(const CProfileFile& ini, const char* key, bool& damaged)
{
    char buf[64] = {};
    if (!ini.HasKey(kInformation, key)) return 1;
    ini.GetString(kInformation, key, "", buf, sizeof buf);
    const char* p = buf;
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') {
        damaged = true;
        return 1;
    }
    return int32_t(ini.GetInt(kInformation, key, 1));
}

// What "Setting.dat" is to the login. Only a missing file is a fresh install: one that
// is there but holds nothing of the section "information" (emptied, zeroed, cut inside
// its first line) has lost the login it held.
enum class SettingState { Missing, Unreadable, Damaged, Readable };

SettingState ReadSettingFile(CProfileFile& ini, const CString& file, int& err)
{
    // The program writes "information" first: keys before every section line are
    // its, their section line damaged.
    if (!ini.Read(file, kInformation)) {
        err = errno;
        return SettingState::Unreadable;
    }
    if (!ini.Exists()) return SettingState::Missing;
    for (const char* key : {"authid", "authpw", "removetimer", "autocamera", "autostart", "autotray", "requireauthapp",
                            "requireauthcam"})
        if (ini.HasKey(kInformation, key)) return SettingState::Readable;
    return SettingState::Damaged;
}

// Why "Setting.dat" could not be read; the profile reader gives ENOENT only for a link
// whose target is missing.
CString SettingReadReason(int err)
{
    return err == ENOENT ? CString("it is a link to a file that does not exist") : Reason(err);
}

} // namespace

CInterfaceSetting::CInterfaceSetting() : m_setting{}, m_nFtpTransfer(0) {}

CInterfaceSetting::~CInterfaceSetting() = default;

// ---- camera table ---------------------------------------------------------------

BOOL CInterfaceSetting::LoadCameraList()
{
    m_strFileError.Empty();
    CString file = DataFile("Camera.dat");
    FILE* f = OpenTable(file, "cameras", CAMERA_FILE_MAX, m_bCameraFileUnread, m_strFileError);
    if (!f) return !m_bCameraFileUnread;
    CArray<CAMERAINFO, CAMERAINFO&> cameras;
    size_t tail = 0;
    // Texts are taken as they stand, one that fills its field without a NUL too, so
    // a save writes every record back byte for byte.
    for (size_t total = 0;; total += sizeof(CAMERAINFO)) {
        if (total >= CAMERA_FILE_MAX) {
            RefuseTooLarge(f, file, "cameras", m_bCameraFileUnread, m_strFileError);
            return FALSE;
        }
        CAMERAINFO info;
        std::memset(&info, 0, sizeof info);
        tail = std::fread(&info, 1, sizeof info, f);
        if (tail < sizeof info) break;  // a partial tail is no record
        if (info.nSensitivity == 0) info.nSensitivity = 40;
        cameras.Add(info);
    }
    if (!CloseTable(f, file, "cameras", m_bCameraFileUnread, m_strFileError)) return FALSE;
    m_arrCamera.Copy(cameras);
    if (tail > 0) {
        // A cut-short file: the whole records load, and the user hears that the rest
        // of the last one goes with the next save.
        m_strFileError.Format("%s ends in an incomplete camera record (%d bytes), which was left out. It is "
                              "dropped when the cameras are next saved.",
                              file.GetString(), int(tail));
        return FALSE;
    }
    return TRUE;
}

BOOL CInterfaceSetting::WriteCameras(const CArray<CAMERAINFO, CAMERAINFO&>& cameras)
{
    CString file = DataFile("Camera.dat");
    if (m_bCameraFileUnread) {
        m_strFileError = NotWrittenOver(file);
        return FALSE;
    }
    if (!platform::WriteFileAtomic(file, cameras.GetData(), size_t(cameras.GetSize()) * sizeof(CAMERAINFO))) {
        m_strFileError = CannotWrite(file, errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CInterfaceSetting::SaveCameraList()
{
    m_strFileError.Empty();
    return WriteCameras(m_arrCamera);
}

// The table changes only once the file holds the change.
BOOL CInterfaceSetting::AddCamera(CAMERAINFO& info)
{
    m_strFileError.Empty();
    if (FindCameraIndex(info.nCameraNo, FieldText(info.szCameraName)) >= 0) return FALSE;
    CArray<CAMERAINFO, CAMERAINFO&> cameras;
    cameras.Copy(m_arrCamera);
    cameras.Add(info);
    if (!WriteCameras(cameras)) return FALSE;
    m_arrCamera.Copy(cameras);
    return TRUE;
}

BOOL CInterfaceSetting::ModifyCamera(CAMERAINFO& info)
{
    return ModifyCamera(info, info.nCameraNo, FieldText(info.szCameraName));
}

BOOL CInterfaceSetting::ModifyCamera(CAMERAINFO& info, int nOldCameraNo, const char* szOldCameraName)
{
    m_strFileError.Empty();
    int index = FindCameraIndex(nOldCameraNo, szOldCameraName);
    if (index < 0) return FALSE;
    int clash = FindCameraIndex(info.nCameraNo, FieldText(info.szCameraName));
    if (clash >= 0 && clash != index) return FALSE;  // the new key belongs to another camera
    CArray<CAMERAINFO, CAMERAINFO&> cameras;
    cameras.Copy(m_arrCamera);
    cameras[index] = info;
    if (!WriteCameras(cameras)) return FALSE;
    m_arrCamera.Copy(cameras);
    return TRUE;
}

BOOL CInterfaceSetting::DeleteCamera(int nCameraNo, const char* szCameraName)
{
    m_strFileError.Empty();
    int index = FindCameraIndex(nCameraNo, szCameraName);
    if (index < 0) return FALSE;
    CArray<CAMERAINFO, CAMERAINFO&> cameras;
    cameras.Copy(m_arrCamera);
    cameras.RemoveAt(index);
    if (!WriteCameras(cameras)) return FALSE;
    m_arrCamera.Copy(cameras);
    return TRUE;
}

BOOL CInterfaceSetting::IsCameraExist(int nCameraNo, CString strCameraName)
{
    for (const CAMERAINFO& info : m_arrCamera) {
        if (info.nCameraNo == nCameraNo && strCameraName == FieldText(info.szCameraName)) return TRUE;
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
        if (info.nCameraNo == nCameraNo && FieldText(info.szCameraName).CompareNoCase(szCameraName) == 0) return i;
    }
    return -1;
}

// ---- model table ----------------------------------------------------------------

BOOL CInterfaceSetting::LoadModelList()
{
    m_strFileError.Empty();
    CString file = DataFile("Camera2.dat");
    FILE* f = OpenTable(file, "camera models", MODEL_FILE_MAX, m_bModelFileUnread, m_strFileError);
    if (!f) return !m_bModelFileUnread;
    CArray<CAMERAMODEL, CAMERAMODEL&> models;
    CBase64 base64;
    std::string line;
    int refused = 0;
    size_t total = 0;
    // A line longer than 1023 characters comes in stretches, each taken as a line.
    while (ReadModelLine(f, line)) {
        total += line.size();
        if (total > MODEL_FILE_MAX) {
            RefuseTooLarge(f, file, "camera models", m_bModelFileUnread, m_strFileError);
            return FALSE;
        }
        bool ended = line.back() == '\n';
        int next = ended ? EOF : std::getc(f);
        bool last = next == EOF;
        if (next != EOF) std::ungetc(next, f);
        size_t first = line.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) continue;  // a blank line is no model
        std::string text = line.substr(first, line.find_last_not_of(" \t\r\n") - first + 1);
        std::string decoded = base64.DecodeText(CString(text));
        decoded.resize(std::strlen(decoded.c_str()));  // up to the first NUL
        size_t bar = decoded.find("||");
        // Left out, and counted for the warning: a line that is not whole Base64 (cut,
        // random bytes), whose text has no "||" or breaks a line, a last line without a
        // line end that reads as cut, and one whose parts are too long for the record
        // (a cut template would be a wrong address, and a cut name may end in "|" and
        // split elsewhere after the next save).
        CAMERAMODEL model;
        if (!WholeBase64(text) || bar == std::string::npos || decoded.find_first_of("\r\n") != std::string::npos
            || !(ended || (last && WholeModelText(decoded, bar)))
            || !StoreFieldText(model.szModel, decoded.substr(0, bar).c_str())
            || !StoreFieldText(model.szUrl, decoded.substr(bar + 2).c_str())) {
            ++refused;
            continue;
        }
        models.Add(model);
    }
    if (!CloseTable(f, file, "camera models", m_bModelFileUnread, m_strFileError)) return FALSE;
    {
        std::lock_guard<CMutex> lock(m_lock);
        m_arrModel.Copy(models);
    }
    if (refused > 0) {
        m_strFileError.Format("%d damaged line(s) of %s were left out. They are dropped when the models are "
                              "next saved.",
                              refused, file.GetString());
        return FALSE;
    }
    return TRUE;
}

BOOL CInterfaceSetting::WriteModels(const CArray<CAMERAMODEL, CAMERAMODEL&>& models)
{
    CString file = DataFile("Camera2.dat");
    if (m_bModelFileUnread) {
        m_strFileError = NotWrittenOver(file);
        return FALSE;
    }
    CBase64 base64;
    std::string data;
    for (const CAMERAMODEL& model : models) {
        std::string line = std::string(model.szModel) + "||" + model.szUrl;
        data += base64.EncodeText(line) + "\r\n";
    }
    if (!platform::WriteFileAtomic(file, data.data(), data.size())) {
        m_strFileError = CannotWrite(file, errno);
        return FALSE;
    }
    // Only the user-interface thread changes the table: the copy is still current.
    std::lock_guard<CMutex> lock(m_lock);
    m_arrModel.Copy(models);
    return TRUE;
}

BOOL CInterfaceSetting::SaveModelList()
{
    m_strFileError.Empty();
    CArray<CAMERAMODEL, CAMERAMODEL&> models;
    {
        std::lock_guard<CMutex> lock(m_lock);
        models.Copy(m_arrModel);
    }
    return WriteModels(models);
}

BOOL CInterfaceSetting::AddModel(CAMERAMODEL& model)
{
    m_strFileError.Empty();
    TerminateTexts(model);
    CArray<CAMERAMODEL, CAMERAMODEL&> models;
    models.Copy(m_arrModel);  // read on the thread that alone changes it
    models.Add(model);
    return WriteModels(models);
}

int CInterfaceSetting::FindModelIndex(const CAMERAMODEL& model, const char* szUrl)
{
    for (int i = 0; i < m_arrModel.GetSize(); ++i) {
        const CAMERAMODEL& m = m_arrModel[i];
        if (SameNoCase(m.szModel, model.szModel) && std::strcmp(m.szUrl, szUrl) == 0) return i;
    }
    return -1;
}

BOOL CInterfaceSetting::ModifyModel(CAMERAMODEL& model, CString strOldUrl)
{
    m_strFileError.Empty();
    TerminateTexts(model);
    int index = FindModelIndex(model, strOldUrl);
    if (index < 0) return FALSE;
    CArray<CAMERAMODEL, CAMERAMODEL&> models;
    models.Copy(m_arrModel);
    models[index] = model;
    return WriteModels(models);
}

BOOL CInterfaceSetting::DeleteModel(CAMERAMODEL& model)
{
    m_strFileError.Empty();
    TerminateTexts(model);
    int index = FindModelIndex(model, model.szUrl);
    if (index < 0) return FALSE;
    CArray<CAMERAMODEL, CAMERAMODEL&> models;
    models.Copy(m_arrModel);
    models.RemoveAt(index);
    return WriteModels(models);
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

BOOL CInterfaceSetting::WriteSettingKeys(const char* section, const PROFILEKEY* keys, size_t count)
{
    CString file = DataFile("Setting.dat");
    BOOL information = std::strcmp(section, kInformation) == 0;
    if (WritePrivateProfileKeys(section, keys, count, file, information)) return TRUE;
    int err = errno;
    // The writer refuses a file it cannot read rather than write over it.
    CProfileFile ini;
    if (!ini.Read(file)) m_strFileError = NotWrittenOver(file);
    else m_strFileError = CannotWrite(file, err);
    return FALSE;
}

BOOL CInterfaceSetting::LoadSetting()
{
    m_strFileError.Empty();
    CString file = DataFile("Setting.dat");
    CProfileFile ini;
    int err = 0;
    SettingState state = ReadSettingFile(ini, file, err);
    if (state == SettingState::Unreadable || state == SettingState::Damaged) {
        m_setting = SETTINGINFO{};
        m_setting.nRequireAuthApp = 1;
        m_setting.nRequireAuthCam = 1;
        if (state == SettingState::Unreadable)
            m_strFileError.Format("Cannot read %s (%s). A login is asked for at start and for camera changes, and "
                                  "none is accepted until the file can be read. Remove the file to start over "
                                  "with the default login.",
                                  file.GetString(), SettingReadReason(err).GetString());
        else
            m_strFileError.Format("%s holds no readable settings (it is empty or damaged). A login is asked for at "
                                  "start and for camera changes, and none is accepted. Remove the file to start "
                                  "over with the default login.",
                                  file.GetString());
        return FALSE;
    }
    bool damaged = false;
    m_setting.nAutoCamera = int32_t(ini.GetInt(kInformation, "autocamera", 0));
    m_setting.nAutoStart = int32_t(ini.GetInt(kInformation, "autostart", 0));
    m_setting.nAutoTray = int32_t(ini.GetInt(kInformation, "autotray", 0));
    m_setting.nRequireAuthApp = LoginFlag(ini, "requireauthapp", damaged);
    m_setting.nRequireAuthCam = LoginFlag(ini, "requireauthcam", damaged);
    if (state == SettingState::Missing) return TRUE;  // a fresh install
    // The settings dialog writes the five flags together: only some of them means a
    // damaged file (the missing login flags are 1, as for a fresh file).
    int present = 0;
    for (const char* key : kFlagKeys) present += ini.HasKey(kInformation, key) ? 1 : 0;
    if (present > 0 && present < 5) damaged = true;
    if (!IsAppAuthRequired() && !IsCamAuthRequired()) return TRUE;  // nothing to guard

    // The digest is what guards: without it no login is accepted. A lost name alone
    // falls back to "root", which still needs the stored password.
    if (!ini.HasKey(kInformation, "authpw")) {
        m_strFileError.Format("%s has lost the administrator login, so no login is accepted. Set a new one "
                              "in the security settings, or remove the file to start over with the default "
                              "login.",
                              file.GetString());
        return FALSE;
    }
    if (!ini.HasKey(kInformation, "authid")) {
        m_strFileError.Format("%s has lost the administrator name. Log in as \"root\" with the administrator "
                              "password, then set the name again in the security settings.",
                              file.GetString());
        return FALSE;
    }
    if (damaged) {
        m_strFileError.Format("%s has lost some of its option flags. A login is asked for wherever they could "
                              "have required one; apply the settings again to mend the file.",
                              file.GetString());
        return FALSE;
    }
    return TRUE;
}

BOOL CInterfaceSetting::SaveSetting(SETTINGINFO info)
{
    m_strFileError.Empty();
    CString values[5] = {Decimal(info.nAutoCamera), Decimal(info.nAutoStart), Decimal(info.nAutoTray),
                         Decimal(info.nRequireAuthApp), Decimal(info.nRequireAuthCam)};
    PROFILEKEY keys[5];
    for (int i = 0; i < 5; ++i) keys[i] = {kFlagKeys[i], values[i].GetString()};
    if (!WriteSettingKeys(kInformation, keys, 5)) return FALSE;
    m_setting = info;
    return TRUE;
}

void CInterfaceSetting::LoadAuthInfo()
{
    m_strAuthProblem.Empty();
    CString file = DataFile("Setting.dat");
    CProfileFile ini;
    int err = 0;
    SettingState state = ReadSettingFile(ini, file, err);
    if (state == SettingState::Unreadable)
        m_strAuthProblem.Format("Cannot read %s (%s), so the administrator login cannot be checked.",
                                file.GetString(), SettingReadReason(err).GetString());
    else if (state == SettingState::Damaged)
        m_strAuthProblem.Format("%s holds no readable settings, so the administrator login cannot be checked.",
                                file.GetString());
    else if (state == SettingState::Readable && !ini.HasKey(kInformation, "authpw"))
        m_strAuthProblem.Format("%s has lost the administrator login, so it cannot be checked.", file.GetString());
    // Nothing that stands for the stored login when it cannot be known: an empty
    // digest matches no password.
    if (!m_strAuthProblem.IsEmpty()) {
        m_strAuthId.Empty();
        m_strAuthPw.Empty();
        return;
    }
    char buf[64] = {};
    ini.GetString(kInformation, "authid", "root", buf, sizeof buf);
    m_strAuthId = buf;
    std::memset(buf, 0, sizeof buf);
    ini.GetString(kInformation, "authpw", DEFAULT_AUTH_DIGEST, buf, sizeof buf);
    m_strAuthPw = buf;
}

BOOL CInterfaceSetting::SaveAuthInfo(CString strId, CString strPw, int nFlag)
{
    m_strFileError.Empty();
    // The name and its digest land together, or neither does.
    PROFILEKEY keys[2] = {{"authid", strId.GetString()}, {"authpw", strPw.GetString()}};
    if (nFlag == 0 ? !WriteSettingKeys(kInformation, keys, 2) : !WriteSettingKeys(kInformation, keys + 1, 1))
        return FALSE;
    m_strAuthId = strId;
    m_strAuthPw = strPw;
    m_strAuthProblem.Empty();
    return TRUE;
}

BOOL CInterfaceSetting::IsAppAuthRequired()
{
    // Any value but 0 is on, as the settings dialog shows it.
    return m_setting.nRequireAuthApp != 0 ? TRUE : FALSE;
}

BOOL CInterfaceSetting::IsCamAuthRequired()
{
    return m_setting.nRequireAuthCam != 0 ? TRUE : FALSE;
}

// ---- FTP settings -----------------------------------------------------------------

// In the order of the keys "volume1" to "volume5".
std::array<CString*, 5> CInterfaceSetting::FtpMembers()
{
    return {&m_strFtpServer, &m_strFtpPort, &m_strFtpUser, &m_strFtpPassword, &m_strFtpFolder};
}

BOOL CInterfaceSetting::LoadFtpInfo(CString* pProblem)
{
    CString file = DataFile("Setting.dat");
    CBase64 base64;
    std::array<CString*, 5> members = FtpMembers();
    std::vector<const char*> leftOut;
    {
        // Held across the read too: a reader must see the values of one save, and the
        // members must not go back to older ones read before a concurrent save.
        std::lock_guard<CMutex> lock(m_lock);
        CProfileFile ini;
        if (!ini.Read(file)) return TRUE;  // not known: keep what is there (said by LoadSetting)
        for (int i = 0; i < 5; ++i) {
            std::string stored;
            ini.GetText(kProperty, kFtpKeys[i], stored);
            std::string text;
            if (!stored.empty()) {
                text = base64.DecodeText(CString(stored.c_str()));
                text.resize(std::strlen(text.c_str()));  // up to the first NUL
            }
            // Over its 1023-character field, or a text that no save could write back: a
            // cut one would be a wrong server or password, so it is left out whole.
            const bool tooLong = stored.size() > kFtpFieldChars || text.size() > size_t(FTP_TEXT_MAX);
            if (tooLong) {
                leftOut.push_back(kFtpNames[i]);
                text.clear();
            }
            if (i == 4 && text.empty()) text = "/";  // what the uploader takes for no folder
            *members[i] = text.c_str();
        }
        m_nFtpTransfer = int(ini.GetInt(kProperty, "volume6", 0));
    }
    if (leftOut.empty()) return TRUE;
    if (pProblem) {
        std::string names = leftOut[0];
        for (size_t i = 1; i < leftOut.size(); ++i)
            names += (i + 1 == leftOut.size() ? " and " : ", ") + std::string(leftOut[i]);
        const bool one = leftOut.size() == 1;
        pProblem->Format("The FTP %s stored in %s %s longer than the %d characters a setting can hold, so %s left "
                         "out. Type %s again in the FTP settings (Ctrl+Alt+F); saving them replaces %s in the file.",
                         names.c_str(), file.GetString(), one ? "is" : "are", FTP_TEXT_MAX,
                         one ? "it was" : "they were", one ? "it" : "them", one ? "it" : "them");
    }
    return FALSE;
}

BOOL CInterfaceSetting::SaveFtpInfo(CString strServer, CString strPort, CString strUser,
                                    CString strPassword, CString strFolder, int nTransfer)
{
    m_strFileError.Empty();
    const CString* texts[5] = {&strServer, &strPort, &strUser, &strPassword, &strFolder};
    for (const CString* text : texts) {
        if (text->GetLength() > FTP_TEXT_MAX) return FALSE;
    }
    CBase64 base64;
    std::string values[6];
    PROFILEKEY keys[6];
    for (int i = 0; i < 5; ++i) {
        values[i] = texts[i]->IsEmpty() ? std::string() : base64.EncodeText(texts[i]->str());
        keys[i] = {kFtpKeys[i], values[i].c_str()};
    }
    values[5] = Decimal(nTransfer).GetString();
    keys[5] = {"volume6", values[5].c_str()};
    std::array<CString*, 5> members = FtpMembers();
    std::lock_guard<CMutex> lock(m_lock);
    // All six keys in one file write: a crash leaves the old set or the new one.
    if (!WriteSettingKeys(kProperty, keys, 6)) return FALSE;
    for (int i = 0; i < 5; ++i) *members[i] = *texts[i];
    m_nFtpTransfer = nTransfer;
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

void CInterfaceSetting::RemoveLeftoverCopies()
{
    for (const char* name : {"Camera.dat", "Camera2.dat", "Setting.dat"})
        platform::RemoveLeftoverCopies(DataFile(name));
}

CString CInterfaceSetting::LoadRemoveTimer()
{
    char buf[64] = "";
    GetPrivateProfileStringA(kInformation, "removetimer", "", buf, sizeof buf, DataFile("Setting.dat"), kInformation);
    return buf;
}

void CInterfaceSetting::SaveRemoveTimer(const CString& strStamp)
{
    WritePrivateProfileStringA(kInformation, "removetimer", strStamp, DataFile("Setting.dat"), TRUE);
}
