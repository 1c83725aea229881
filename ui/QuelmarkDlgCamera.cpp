// The main window's commands on one camera: add, edit, delete, start and stop, and
// the list's selection, double click and pop-up menu.
#include "ui/QuelmarkDlg.h"

void CQuelmarkDlg::OnAddCamera() {}

void CQuelmarkDlg::OnDeleteCamera() {}

void CQuelmarkDlg::OnEditCamera() {}

void CQuelmarkDlg::OnStartCamera() {}

void CQuelmarkDlg::OnStopCamera() {}

void CQuelmarkDlg::UpdateCameraButtons() {}

void CQuelmarkDlg::OnListSelChange(NMHDR*, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
}

void CQuelmarkDlg::OnListDblClk(NMHDR*, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
}

void CQuelmarkDlg::OnListRClick(NMHDR*, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
}
