// The main window's commands on one camera: add, edit, delete, start and stop, and
// the list's selection, double click and pop-up menu.
#include "ui/QuelmarkDlg.h"

#include "platform/ui/Menu.h"
#include "res/resource.h"
#include "store/InterfaceSetting.h"
#include "ui/Warning.h"
#include "ui/dialogs/DlgAddCam.h"

namespace {

// Clears the main window's pointer to the camera dialog however the dialog ends.
class OpenCameraDialog {
public:
    OpenCameraDialog(CDlgAddCam*& slot, CDlgAddCam& dlg) : m_slot(slot) { m_slot = &dlg; }
    ~OpenCameraDialog() { m_slot = nullptr; }
    OpenCameraDialog(const OpenCameraDialog&) = delete;
    OpenCameraDialog& operator=(const OpenCameraDialog&) = delete;

private:
    CDlgAddCam*& m_slot;
};

int SelectedRow(const CListCtrl& list) { return list.GetNextItem(-1, LVNI_SELECTED); }

// Start Camera and Stop Camera: the selected row's record goes to the cell of its
// table index, which is restarted running or stopped.
void RestartSelectedCamera(CQuelmarkDlg& dlg, BOOL bStart)
{
    int row = SelectedRow(dlg.m_lstCamera);
    if (row < 0 || row >= theSetting.m_arrCamera.GetSize()) return;
    CAMERAINFO info = theSetting.m_arrCamera[row];
    dlg.m_grid.RestartCamera(info, bStart);
}

} // namespace

void CQuelmarkDlg::OnAddCamera()
{
    if (!ConfirmLogin(theSetting.IsCamAuthRequired(), "Add Camera")) return;
    if (theSetting.m_arrCamera.GetSize() >= CAMERA_CELLS) {
        CString text;
        text.Format("It supports %d cameras.", CAMERA_CELLS);
        ShowWarning(GetSafeHwnd(), text, 1);
        return;
    }

    CDlgAddCam dlg(this);
    INT_PTR result;
    {
        OpenCameraDialog open(m_pAddCamDlg, dlg);
        result = dlg.DoModal();
    }
    if (result != IDOK) return;

    int row = m_lstCamera.GetItemCount();
    m_lstCamera.InsertItem(row, "", 0);
    CString number;
    number.Format("Camera (%d)", dlg.m_nCameraNo + 1);
    m_lstCamera.SetItemText(row, 1, number);
    m_lstCamera.SetItemText(row, 2, dlg.m_strCameraName);
    m_lstCamera.SetItemText(row, 3, dlg.m_strHost);
    m_lstCamera.SetItemData(row, DWORD_PTR(dlg.m_nCameraNo));
    theSetting.LoadCameraList();
    m_grid.Assign(row, dlg.m_editedCamera, FieldText(dlg.m_editedCamera.szCameraName));
    // A camera starts as soon as it is added.
    m_grid.Restart(row, TRUE);
}

void CQuelmarkDlg::OnDeleteCamera()
{
    int row = SelectedRow(m_lstCamera);
    if (row < 0) {
        ShowWarning(GetSafeHwnd(), "Please select camera to delete.", 1);
        return;
    }
    if (ShowWarning(GetSafeHwnd(), "Do you want to delete camera?", 2) != IDYES) return;
    if (!ConfirmLogin(theSetting.IsCamAuthRequired(), "Delete Camera")) return;

    // The row's own record: the list's text of a name need not give back its bytes.
    if (row >= theSetting.m_arrCamera.GetSize()) return;
    CAMERAINFO record = theSetting.m_arrCamera[row];
    if (!theSetting.DeleteCamera(record.nCameraNo, FieldText(record.szCameraName))) {
        // The record stays, and so do its row and its cell.
        ShowWarning(GetSafeHwnd(), theSetting.GetFileError(), 1);
        return;
    }
    m_lstCamera.DeleteItem(row);
    // The selection goes with the deleted row; the list must not hand it on to the next
    // camera, which a second Delete would then remove.
    m_lstCamera.SetItemState(-1, 0, LVIS_SELECTED);
    UpdateCameraButtons();
    theSetting.LoadCameraList();
    m_grid.RemoveRow(row);
}

void CQuelmarkDlg::OnEditCamera()
{
    int row = SelectedRow(m_lstCamera);
    if (row < 0) {
        ShowWarning(GetSafeHwnd(), "Please select camera to modify.", 1);
        return;
    }
    if (!ConfirmLogin(theSetting.IsCamAuthRequired(), "Edit Camera")) return;

    if (row >= theSetting.m_arrCamera.GetSize()) return;
    const CAMERAINFO& record = theSetting.m_arrCamera[row];
    CDlgAddCam dlg(this);
    dlg.SetEditCamera(record.nCameraNo, FieldText(record.szCameraName));
    INT_PTR result;
    {
        OpenCameraDialog open(m_pAddCamDlg, dlg);
        result = dlg.DoModal();
    }
    if (result != IDOK) return;

    CAMERAINFO info = dlg.m_editedCamera;
    m_grid.Assign(row, info);
    m_lstCamera.SetItemText(row, 2, dlg.m_strCameraName);
    m_lstCamera.SetItemText(row, 3, dlg.m_strHost);
    theSetting.LoadCameraList();
    // An edited camera runs afterwards, whether or not it ran before.
    m_grid.RestartCamera(info, TRUE);
}

void CQuelmarkDlg::OnStartCamera() { RestartSelectedCamera(*this, TRUE); }

void CQuelmarkDlg::OnStopCamera() { RestartSelectedCamera(*this, FALSE); }

void CQuelmarkDlg::UpdateCameraButtons()
{
    BOOL bSelected = SelectedRow(m_lstCamera) >= 0;
    if (CWnd* pEdit = GetDlgItem(IDC_BTN_EDIT_CAMERA)) pEdit->EnableWindow(bSelected);
    if (CWnd* pDelete = GetDlgItem(IDC_BTN_DELETE_CAMERA)) pDelete->EnableWindow(bSelected);
}

void CQuelmarkDlg::OnListSelChange(NMHDR*, LRESULT* pResult)
{
    UpdateCameraButtons();
    if (pResult) *pResult = 0;
}

void CQuelmarkDlg::OnListDblClk(NMHDR*, LRESULT* pResult)
{
    OnEditCamera();
    if (pResult) *pResult = 0;
}

void CQuelmarkDlg::OnListRClick(NMHDR*, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
    if (SelectedRow(m_lstCamera) < 0) return;
    CMenu menu;
    if (!menu.LoadMenu(IDR_LIST_MENU)) return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup) return;
    CPoint pt;
    GetCursorPos(&pt);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}
