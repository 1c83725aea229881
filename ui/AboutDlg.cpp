#include "ui/AboutDlg.h"

#include "res/resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX, nullptr) {}
CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

void CAboutDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The picture covers the whole box and passes its clicks on to it.
    OnOK();
    CDialog::OnLButtonDown(nFlags, point);
}
