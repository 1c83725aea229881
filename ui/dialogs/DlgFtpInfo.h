// The FTP settings dialog: server, port, login, the transfer switch and a connection
// test. "OK" checks and stores the settings; "Test Connection" logs in with the typed
// values and stores nothing.
#pragma once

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
    CInternetSession m_session;
    CFtpConnection* m_pFtpConnection = nullptr;

    void OnTestConnection();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void CloseConnection();
};

// The number at the start of a port text as the dialog reads it: blanks, then an
// optional sign and decimal digits; 0 when there is none. Saturates instead of
// overflowing.
long long FtpPortNumber(const CString& strPort);
