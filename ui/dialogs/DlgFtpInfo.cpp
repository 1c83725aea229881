#include "ui/dialogs/DlgFtpInfo.h"

#include <cctype>
#include <mutex>
#include <system_error>
#include <thread>

#include <QEventLoop>
#include <QMetaObject>

#include "platform/core/DiagLog.h"
#include "platform/ui/Edit.h"
#include "res/dlg_154_ftpinfo.h"
#include "store/InterfaceSetting.h"
#include "ui/QuelmarkApp.h"
#include "ui/Warning.h"
#include "ui/dialogs/WaitCursor.h"

// One connection test, shared by the dialog and the thread that runs it. Cancel or the
// close box may end the dialog while the test still runs: the test is then dropped, and
// whichever side comes last closes the connection it made.
struct FtpTestRun {
    CString server, port, user, password;
    std::mutex lock;
    QEventLoop* waiter = nullptr; // the dialog's wait, while it waits
    bool done = false;
    bool dropped = false;
    CFtpConnection* connection = nullptr;
    bool ok = false;
};

namespace {

void RunFtpTest(FtpTestRun& run, CInternetSession& session)
{
    CFtpConnection* connection = nullptr;
    bool ok = false;
    try {
        CString address = theApp.ResolveHostAddress(run.server);
        // Port 0 (an empty field) makes the client use 21.
        auto port = static_cast<INTERNET_PORT>(FtpPortNumber(run.port) & 0xFFFF);
        connection = session.GetFtpConnection(address, run.user, run.password, port, FALSE);
        ok = connection && connection->SetCurrentDirectory("/");
        if (!ok) DiagLog("ftp", "connection test: cannot change to the folder / on %s", run.server.GetString());
    } catch (...) {
        DiagLogException("ftp", "connection test: cannot connect to the FTP server %s port %s",
                         run.server.GetString(), run.port.GetString());
        ok = false;
    }
    std::unique_lock<std::mutex> l(run.lock);
    run.done = true;
    if (run.dropped) {
        l.unlock();
        if (connection) {
            connection->Close();
            delete connection;
        }
        return;
    }
    run.connection = connection;
    run.ok = ok;
    if (run.waiter) QMetaObject::invokeMethod(run.waiter, &QEventLoop::quit, Qt::QueuedConnection);
}

} // namespace

long long FtpPortNumber(const CString& strPort)
{
    const char* p = strPort.GetString();
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        if (value < 1000000000000LL) value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

CDlgFtpInfo::CDlgFtpInfo(CWnd* pParent)
    : CDialog(IDD_FTP_INFO, pParent), m_session(std::make_shared<CInternetSession>(nullptr, 1))
{
}

CDlgFtpInfo::~CDlgFtpInfo()
{
    CloseConnection();
    m_session->Close();
}

void CDlgFtpInfo::CloseConnection()
{
    if (!m_pFtpConnection) return;
    m_pFtpConnection->Close();
    delete m_pFtpConnection;
    m_pFtpConnection = nullptr;
}

void CDlgFtpInfo::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_FTP_TRANSFER, m_nTransfer);
    DDX_Text(pDX, IDC_FTP_SERVER, m_strServer);
    DDX_Text(pDX, IDC_FTP_PORT, m_strPort);
    DDX_Text(pDX, IDC_FTP_USER, m_strUserId);
    DDX_Text(pDX, IDC_FTP_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_FTP_FOLDER, m_strFolder);
}

BOOL CDlgFtpInfo::OnInitDialog()
{
    CDialog::OnInitDialog();
    theSetting.LoadFtpInfo();
    // One consistent copy: a capture thread may be reloading the members right now.
    FTPINFO ftp = theSetting.GetFtpInfo();
    m_strServer = ftp.strServer;
    m_strPort = ftp.strPort;
    m_strUserId = ftp.strUser;
    m_strPassword = ftp.strPassword;
    m_strFolder = ftp.strFolder;
    m_nTransfer = ftp.nTransfer != 0 ? 1 : 0;
    // The settings file holds each text up to this length; the fields take no more.
    for (int id : {IDC_FTP_SERVER, IDC_FTP_PORT, IDC_FTP_USER, IDC_FTP_PASSWORD, IDC_FTP_FOLDER})
        if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->SetLimitText(FTP_TEXT_MAX);
    UpdateData(FALSE);
    m_session->SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 3000);
    return TRUE;
}

BOOL CDlgFtpInfo::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // While a test runs only Cancel (also Escape and the close box) is taken.
    if (m_pTest && LOWORD(wParam) != IDCANCEL) return TRUE;
    if (LOWORD(wParam) == IDC_FTP_TEST && HIWORD(wParam) == BN_CLICKED) {
        OnTestConnection();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDlgFtpInfo::OnOK()
{
    UpdateData(TRUE);
    if (m_strServer.IsEmpty()) {
        ShowWarning(this, "Please type correct server ip address.", 1);
        return;
    }
    long long port = FtpPortNumber(m_strPort);
    if (port < 1 || port > 65535) {
        ShowWarning(this, "You can set port within 1~65535.", 1);
        return;
    }
    if (m_strUserId.IsEmpty()) {
        ShowWarning(this, "Please type user name.", 1);
        return;
    }
    if (m_strFolder.IsEmpty()) m_strFolder += '/';
    // The fields are limited in characters; a text of many-byte characters can still
    // be longer than the file holds, and is refused rather than cut.
    if (!theSetting.SaveFtpInfo(m_strServer, m_strPort, m_strUserId, m_strPassword, m_strFolder, m_nTransfer)) {
        CString text = theSetting.GetFileError();
        if (text.IsEmpty()) text.Format("FTP settings can have at most %d characters each.", FTP_TEXT_MAX);
        ShowWarning(this, text, 1);
        return;
    }
    EndDialog(IDOK);
}

void CDlgFtpInfo::OnCancel()
{
    if (m_pTest) {
        // The test's result is dropped; its thread finishes on its own, sooner for the abort.
        std::lock_guard<std::mutex> l(m_pTest->lock);
        m_pTest->dropped = true;
        if (m_pTest->waiter) m_pTest->waiter->quit();
        m_session->Abort();
    }
    CDialog::OnCancel();
}

void CDlgFtpInfo::ShowTesting(bool bTesting)
{
    for (int id : {IDC_FTP_SERVER, IDC_FTP_PORT, IDC_FTP_USER, IDC_FTP_PASSWORD, IDC_FTP_TRANSFER, IDC_FTP_TEST, IDOK})
        if (CWnd* c = GetDlgItem(id)) c->EnableWindow(!bTesting);
    SetDlgItemText(IDC_FTP_TEST, bTesting ? "Testing..." : "Test Connection");
}

void CDlgFtpInfo::OnTestConnection()
{
    UpdateData(TRUE);
    // Only the newest test's connection is kept; an older one is closed first.
    CloseConnection();
    auto run = std::make_shared<FtpTestRun>();
    run->server = m_strServer;
    run->port = m_strPort;
    run->user = m_strUserId;
    run->password = m_strPassword;
    // Reaching the server and logging in may take the connect time-out and the login's
    // own bound, and the folder change the server's answer: the test runs on a thread of
    // its own, which owns what it uses, while the dialog says that it tests and takes
    // nothing but Cancel and the close box.
    QEventLoop loop;
    {
        CWaitCursor wait(Qt::BusyCursor);
        ShowTesting(true);
        m_pTest = run;
        run->waiter = &loop;
        try {
            std::thread([run, session = m_session] { RunFtpTest(*run, *session); }).detach();
        } catch (const std::system_error&) {
            RunFtpTest(*run, *m_session); // no thread to be had: the test blocks the dialog as it runs
        }
        for (;;) {
            {
                std::lock_guard<std::mutex> l(run->lock);
                if (run->done || run->dropped) {
                    run->waiter = nullptr;
                    break;
                }
            }
            if (!platform::RunModalWait(loop)) {
                // The program ends (a signal): the test is dropped as by Cancel.
                std::lock_guard<std::mutex> l(run->lock);
                run->dropped = true;
                run->waiter = nullptr;
                m_session->Abort();
                break;
            }
        }
        m_pTest.reset();
    }
    bool ok = false;
    {
        std::lock_guard<std::mutex> l(run->lock);
        // A test that ended just as it was dropped leaves its connection to the dialog.
        m_pFtpConnection = run->done ? run->connection : nullptr;
        if (run->dropped) return;
        ok = run->ok;
    }
    ShowTesting(false);
    ShowWarning(this, ok ? "Connected OK!" : "Failed to connect to ftp server.", 1);
}
