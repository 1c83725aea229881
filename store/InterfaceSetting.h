// The settings and camera store: camera table ("Camera.dat"), model table
// ("Camera2.dat"), option flags, administrator credentials and FTP settings
// ("Setting.dat"). Every change is written to its file at once.
//
// Failures: a load of a file that exists but cannot be read returns FALSE and leaves
// its table alone; such a table is never saved over until a later load reads the file.
// A change whose save fails is taken back, so memory always holds what the file holds;
// the operation returns FALSE and GetFileError() says why, naming the file.
//
// Threads: the user-interface thread calls everything and alone changes the tables,
// the flags and the credentials. Capture threads call only GetModelUrls, LoadFtpInfo,
// IsFtpEnabled and GetFtpInfo. The model table and the FTP members are guarded by one
// lock; GetModelUrls copies under it. While capture threads may run, every thread
// (the FTP dialog included) must read the FTP settings through GetFtpInfo(), never
// the m_strFtp* members or m_nFtpTransfer directly: LoadFtpInfo on a capture thread
// may be assigning them at that moment.
#pragma once

#include <array>
#include <cstddef>

#include "platform/core/CArray.h"
#include "platform/core/CMutex.h"
#include "platform/core/CString.h"
#include "store/Records.h"

struct PROFILEKEY;

// Longest FTP text that is stored: its Base64 form (1020 characters) fits the
// 1024-byte value buffer on both the write and the read side.
constexpr int FTP_TEXT_MAX = 765;

// Longest "Camera.dat" that is read: over 2,000 records, where the program shows nine.
// A larger file is refused unread.
constexpr size_t CAMERA_FILE_MAX = 1 << 20;

// Longest "Camera2.dat" that is read: over 4,000 models of the longest kind, more than
// ten thousand of the usual one. A larger file is refused unread.
constexpr size_t MODEL_FILE_MAX = 1 << 20;

// One consistent copy of the FTP settings.
struct FTPINFO {
    CString strServer;
    CString strPort;
    CString strUser;
    CString strPassword;
    CString strFolder;
    int nTransfer = 0;
};

class CInterfaceSetting {
public:
    CInterfaceSetting();
    virtual ~CInterfaceSetting();
    CInterfaceSetting(const CInterfaceSetting&) = delete;
    CInterfaceSetting& operator=(const CInterfaceSetting&) = delete;

    // Camera table.
    // FALSE when "Camera.dat" exists but cannot be read or is over CAMERA_FILE_MAX, or
    // when it ends in an incomplete record, which is left out (GetFileError() says so);
    // a missing file is no failure. Records are held as they stand in the file.
    BOOL LoadCameraList();
    BOOL SaveCameraList();
    // Returns FALSE, and adds nothing, when a record with the same camera number and
    // a name equal without regard to case is already there (the lookups could never
    // reach the second one), or when the save fails (GetFileError() is then set).
    BOOL AddCamera(CAMERAINFO& info);
    // Replaces the record keyed by the new record's number and name.
    BOOL ModifyCamera(CAMERAINFO& info);
    // Replaces the record keyed by the number and name it had before the edit, so a
    // renamed or renumbered camera reaches its stored record. FALSE when none matches.
    BOOL ModifyCamera(CAMERAINFO& info, int nOldCameraNo, const char* szOldCameraName);
    BOOL DeleteCamera(int nCameraNo, const char* szCameraName);
    BOOL IsCameraExist(int nCameraNo, CString strCameraName);
    BOOL GetCameraInfo(int nCameraNo, const char* szCameraName, CAMERAINFO& info);
    int FindCameraIndex(int nCameraNo, const char* szCameraName);

    // Model table.
    // FALSE when "Camera2.dat" exists but cannot be read or is over MODEL_FILE_MAX
    // (never saved over then, as for "Camera.dat"), or when damaged lines were
    // left out (GetFileError() says which).
    BOOL LoadModelList();
    BOOL SaveModelList();
    BOOL AddModel(CAMERAMODEL& model);
    BOOL ModifyModel(CAMERAMODEL& model, CString strOldUrl);
    // Removes the first model with this name (without regard to case) and this exact
    // template, so the row the user picked goes even when names repeat.
    BOOL DeleteModel(CAMERAMODEL& model);
    BOOL IsModelExist(CString strModel, CString strUrl, int nFlag);
    // Appends every template of the model, in table order; safe from any thread.
    void GetModelUrls(const char* szModel, CStringArray& arrUrl);

    // Option flags and credentials ("Setting.dat", section "information").
    // A damaged "Setting.dat" never lowers protection; only a missing file is a fresh
    // install. When the file exists but cannot be read (a link to a missing file too)
    // or holds nothing of section "information" (emptied, zeroed, cut in its first
    // line), both logins are required and none is accepted; when it lost "authpw", no
    // login is accepted; when it lost only "authid", the name is "root" with the stored
    // password (said too); a login flag that lost its number, or flags that are only
    // partly there, require the login. LoadSetting returns FALSE in each of these cases
    // where a login is required, with the reason in GetFileError(). A byte-order mark
    // is skipped, and a damaged line costs that line only, the section line in front
    // of "information"'s keys too.
    BOOL LoadSetting();
    BOOL SaveSetting(SETTINGINFO info);
    void LoadAuthInfo();
    // The name and digest are written in one file write; FALSE, with the members as
    // they were, when it fails.
    BOOL SaveAuthInfo(CString strId, CString strPw, int nFlag);
    // Every value but 0 requires the login, as the settings dialog shows it.
    BOOL IsAppAuthRequired();
    BOOL IsCamAuthRequired();
    // Non-empty after LoadAuthInfo when the stored login cannot be known: then no
    // login may succeed, and this says why.
    CString GetAuthProblem() const { return m_strAuthProblem; }

    // FTP settings ("Setting.dat", section "Property"). A file that cannot be read
    // leaves the members as they were. A value longer than its field (1023 characters)
    // or whose text is longer than FTP_TEXT_MAX, which no save could write back, is
    // left out whole (the default is taken): then FALSE, and *pProblem says which, for
    // the user. Safe from any thread.
    BOOL LoadFtpInfo(CString* pProblem = nullptr);
    // Returns FALSE and changes nothing when a text is longer than FTP_TEXT_MAX
    // (GetFileError() empty) or when the file write fails (GetFileError() set).
    BOOL SaveFtpInfo(CString strServer, CString strPort, CString strUser, CString strPassword,
                     CString strFolder, int nTransfer);
    int IsFtpEnabled();
    FTPINFO GetFtpInfo();

    // Why the last failed load or save of the user-interface thread failed, as a
    // sentence naming the file; empty after an operation that did not fail on a file.
    CString GetFileError() const { return m_strFileError; }
    // Removes what interrupted saves of the three files left behind; called at start.
    void RemoveLeftoverCopies();

    // The retention stamp "removetimer" ("Setting.dat", section "information"): read
    // through a 64-byte buffer ("" when missing) and written as given. User-interface
    // thread only.
    CString LoadRemoveTimer();
    void SaveRemoveTimer(const CString& strStamp);

    CArray<CAMERAINFO, CAMERAINFO&> m_arrCamera;
    CArray<CAMERAMODEL, CAMERAMODEL&> m_arrModel;
    SETTINGINFO m_setting;
    CString m_strAuthId;
    CString m_strAuthPw;
    CString m_strFtpServer;
    CString m_strFtpPort;
    CString m_strFtpUser;
    CString m_strFtpPassword;
    CString m_strFtpFolder;
    int m_nFtpTransfer;

private:
    int FindModelIndex(const CAMERAMODEL& model, const char* szUrl);
    std::array<CString*, 5> FtpMembers();
    BOOL WriteCameras(const CArray<CAMERAINFO, CAMERAINFO&>& cameras);
    BOOL WriteModels(const CArray<CAMERAMODEL, CAMERAMODEL&>& models);
    BOOL WriteSettingKeys(const char* section, const PROFILEKEY* keys, size_t count);
    CMutex m_lock;  // the model table and the FTP members
    BOOL m_bCameraFileUnread = FALSE;  // "Camera.dat" exists but the last load could not read it
    BOOL m_bModelFileUnread = FALSE;   // the same for "Camera2.dat"
    CString m_strFileError;
    CString m_strAuthProblem;
};

extern CInterfaceSetting theSetting;

// The administrator password digest that a fresh install accepts.
extern const char* const DEFAULT_AUTH_DIGEST;
