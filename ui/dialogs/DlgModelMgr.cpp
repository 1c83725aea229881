/*
 * Shows the camera model table held by the settings store as a list of icon, model name and RTSP
 * URL, and changes it one entry at a time. Add, modify and delete each open the CDlgRegModel
 * editor or a confirmation, pass a record to the store, warn with the store's error text when the
 * call fails, and then rebuild the whole list from the store through RefreshModelList. List
 * notifications track the selection and enable or disable the row buttons, and a double-click acts
 * like "Modify...".
 */
#include "ui/dialogs/DlgModelMgr.h"

#include <QGuiApplication>
#include <QPalette>

#include "platform/ui/Resource.h"
#include "res/dlg_156_modelmgr.h"
#include "res/resource.h"
#include "store/InterfaceSetting.h"
#include "ui/Warning.h"
#include "ui/dialogs/DlgRegModel.h"

namespace {

// The row's texts as a record for the store, which finds the entry by both.
CAMERAMODEL RowModel(const CString& strModel, const CString& strUrl)
{
    // Value-initialised, so every byte of the record starts at zero before the two texts are
    // written into it.
    CAMERAMODEL model{};
    StoreFieldText(model.szModel, strModel);
    StoreFieldText(model.szUrl, strUrl);
    return model;
}

} // namespace

CDlgModelMgr::CDlgModelMgr(CWnd* pParent) : CDialog(IDD_MODEL_MGR, pParent) {}

void CDlgModelMgr::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MODEL_LIST, m_listModel);
}

BOOL CDlgModelMgr::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_hIcon = LoadIconResource(IDR_MAINFRAME);
    // 24 by 24 images with a mask; the single icon added below sits at index 0, which every row's
    // InsertItem uses.
    m_imageList.Create(24, 24, ILC_COLOR32 | ILC_MASK, 0, 0);
    QColor window = QGuiApplication::palette().color(QPalette::Base);
    // The image list background matches the palette's base colour, the colour the list rows are
    // drawn on.
    m_imageList.SetBkColor(RGB(window.red(), window.green(), window.blue()));
    m_imageList.Add(m_hIcon);

    m_listModel.InsertColumn(0, "", LVCFMT_LEFT, 30);
    m_listModel.InsertColumn(1, "Camera Model", LVCFMT_LEFT, 250);
    m_listModel.InsertColumn(2, "RTSP URL", LVCFMT_LEFT, 550);
    m_listModel.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
    m_listModel.SetImageList(&m_imageList, LVSIL_SMALL);
    // The list still shows whatever rows were read, and the warning follows.
    if (!RefreshModelList()) ShowWarning(this, theSetting.GetFileError(), 1);
    return TRUE;
}

BOOL CDlgModelMgr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only button clicks are handled here; every other command goes to the base class.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_MODEL_ADD: OnAddModel(); return TRUE;
        case IDC_MODEL_MODIFY: OnModifyModel(); return TRUE;
        case IDC_MODEL_DELETE: OnDeleteModel(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgModelMgr::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == UINT_PTR(IDC_MODEL_LIST)) {
        // Both a change and a plain click re-read the selection, so the row buttons follow it,
        // including a click on empty space that clears it.
        if (hdr->code == LVN_ITEMCHANGED || hdr->code == NM_CLICK) {
            GetSelectedModel();
            *pResult = 0;
            return TRUE;
        }
        // OnModifyModel checks the selection itself and warns when there is none.
        if (hdr->code == NM_DBLCLK) {
            OnModifyModel();
            *pResult = 0;
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CDlgModelMgr::EnableRowButtons(BOOL bEnable)
{
    if (CWnd* w = GetDlgItem(IDC_MODEL_MODIFY)) w->EnableWindow(bEnable);
    if (CWnd* w = GetDlgItem(IDC_MODEL_DELETE)) w->EnableWindow(bEnable);
}

BOOL CDlgModelMgr::RefreshModelList()
{
    BOOL bRead = theSetting.LoadModelList();
    // The list is cleared and refilled whether or not the read succeeded.
    m_listModel.DeleteAllItems();
    for (int i = 0; i < theSetting.m_arrModel.GetSize(); ++i) {
        const CAMERAMODEL& model = theSetting.m_arrModel[i];
        m_listModel.InsertItem(i, "", 0);
        m_listModel.SetItemText(i, 1, model.szModel);
        m_listModel.SetItemText(i, 2, model.szUrl);
        // Item data is the 1-based table index, so row 0 gets 1 and a positive value marks a row
        // filled here.
        m_listModel.SetItemData(i, DWORD_PTR(i + 1));
    }
    return bRead;
}

int CDlgModelMgr::GetSelectedModel()
{
    POSITION pos = m_listModel.GetFirstSelectedItemPosition();
    if (!pos) {
        EnableRowButtons(FALSE);
        return -1;
    }
    int row = m_listModel.GetNextSelectedItem(pos);
    // Such a row gives -1 without touching the buttons.
    if (static_cast<intptr_t>(m_listModel.GetItemData(row)) <= 0) return -1;
    EnableRowButtons(TRUE);
    return row;
}

void CDlgModelMgr::OnAddModel()
{
    CDlgRegModel dlg;
    dlg.m_bModify = 0;
    if (dlg.DoModal() != IDOK) return;
    CAMERAMODEL model = RowModel(dlg.m_strModel, dlg.m_strUrl);
    if (!theSetting.AddModel(model)) ShowWarning(this, theSetting.GetFileError(), 1);
    // Rebuilt even after a failed add, so the list shows what the store holds.
    RefreshModelList();
}

void CDlgModelMgr::OnModifyModel()
{
    int row = GetSelectedModel();
    if (row < 0) {
        ShowWarning(this, "Please select model you want to modify.", 1);
        return;
    }
    // The URL before editing is kept, because ModifyModel is given it next to the edited record.
    CString strOldUrl = m_listModel.GetItemText(row, 2);
    CDlgRegModel dlg;
    dlg.m_bModify = 1;
    dlg.m_strModel = m_listModel.GetItemText(row, 1);
    dlg.m_strUrl = strOldUrl;
    if (dlg.DoModal() != IDOK) return;
    CAMERAMODEL model = RowModel(dlg.m_strModel, dlg.m_strUrl);
    // A false result with no error text raises no warning.
    if (!theSetting.ModifyModel(model, strOldUrl) && !theSetting.GetFileError().IsEmpty())
        ShowWarning(this, theSetting.GetFileError(), 1);
    RefreshModelList();
}

void CDlgModelMgr::OnDeleteModel()
{
    int row = GetSelectedModel();
    if (row < 0) {
        ShowWarning(this, "Please select model you want to delete.", 1);
        return;
    }
    // Style 2 asks a yes/no question; anything but IDYES leaves the entry alone.
    if (ShowWarning(this, "Do you want to delete model?", 2) != IDYES) return;
    CAMERAMODEL model = RowModel(m_listModel.GetItemText(row, 1), m_listModel.GetItemText(row, 2));
    if (!theSetting.DeleteModel(model) && !theSetting.GetFileError().IsEmpty())
        ShowWarning(this, theSetting.GetFileError(), 1);
    RefreshModelList();
}
