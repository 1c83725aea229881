// The settings and camera store: camera table ("Camera.dat"), model table
// ("Camera2.dat"), option flags, administrator credentials and FTP settings
// ("Setting.dat"). Every change is written to its file at once.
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

#include "platform/core/CArray.h"
#include "platform/core/CMutex.h"
#include "platform/core/CString.h"
#include "store/Records.h"

// Longest FTP text that is stored: its Base64 form (1020 characters) fits the
// 1024-byte value buffer on both the write and the read side.
constexpr int FTP_TEXT_MAX = 765;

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
    void LoadCameraList();
    void SaveCameraList();
    // Returns FALSE, and adds nothing, when a record with the same camera number and
    // a name equal without regard to case is already there: the lookups could never
    // reach the second one.
    BOOL AddCamera(CAMERAINFO& info);
    // Replaces the record keyed by the new record's number and name.
    void ModifyCamera(CAMERAINFO& info);
    // Replaces the record keyed by the number and name it had before the edit, so a
    // renamed or renumbered camera reaches its stored record. FALSE when none matches.
    BOOL ModifyCamera(CAMERAINFO& info, int nOldCameraNo, const char* szOldCameraName);
    void DeleteCamera(int nCameraNo, const char* szCameraName);
    BOOL IsCameraExist(int nCameraNo, CString strCameraName);
    BOOL GetCameraInfo(int nCameraNo, const char* szCameraName, CAMERAINFO& info);
    int FindCameraIndex(int nCameraNo, const char* szCameraName);

    // Model table.
    void LoadModelList();
    void SaveModelList();
    void AddModel(CAMERAMODEL& model);
    void ModifyModel(CAMERAMODEL& model, CString strOldUrl);
    // Removes the first model with this name (without regard to case) and this exact
    // template, so the row the user picked goes even when names repeat.
    void DeleteModel(CAMERAMODEL& model);
    BOOL IsModelExist(CString strModel, CString strUrl, int nFlag);
    // Appends every template of the model, in table order; safe from any thread.
    void GetModelUrls(const char* szModel, CStringArray& arrUrl);

    // Option flags and credentials ("Setting.dat", section "information").
    void LoadSetting();
    void SaveSetting(SETTINGINFO info);
    void LoadAuthInfo();
    void SaveAuthInfo(CString strId, CString strPw, int nFlag);
    BOOL IsAppAuthRequired();
    BOOL IsCamAuthRequired();

    // FTP settings ("Setting.dat", section "Property").
    void LoadFtpInfo();
    // Returns FALSE and changes nothing when a text is longer than FTP_TEXT_MAX.
    BOOL SaveFtpInfo(CString strServer, CString strPort, CString strUser, CString strPassword,
                     CString strFolder, int nTransfer);
    int IsFtpEnabled();
    FTPINFO GetFtpInfo();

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
    CMutex m_lock;  // the model table and the FTP members
};

extern CInterfaceSetting theSetting;

// The administrator password digest that a fresh install accepts.
extern const char* const DEFAULT_AUTH_DIGEST;
