// The FTP settings dialog: server, port, login, the transfer switch and a connection
// test. "OK" checks and stores the settings; "Test Connection" logs in with the typed
// values and stores nothing.
#pragma once

#include <memory>

#include "platform/media/InternetSession.h"
#include "platform/ui/Dialog.h"

class CDlgFtpInfo : public CDialog {
public:
    explicit CDlgFtpInfo(CWnd* pParent = nullptr);
    ~CDlgFtpInfo() override;

    CString m_strServer;
    CString m_strPort;
    CString m_strUserId;
    CString m_strPassword;
    CString m_strFolder; // carried through: its field is hidden and disabled
    int m_nTransfer = 0;
    // Shared with a test that still runs after the dialog has closed.
    std::shared_ptr<CInternetSession> m_session;
    CFtpConnection* m_pFtpConnection = nullptr;

    void OnTestConnection();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void CloseConnection();
    void ShowTesting(bool bTesting);

    std::shared_ptr<struct FtpTestRun> m_pTest; // the test running now, if any
};

// The number at the start of a port text as the dialog reads it: blanks, then an
// optional sign and decimal digits; 0 when there is none. Saturates instead of
// overflowing.
long long FtpPortNumber(const CString& strPort);
