/*
 * A dialog that adds or modifies one camera record in theSetting. OnInitDialog fills the combos
 * and, for a camera number given through SetEditCamera, loads the stored record into the fields;
 * OnSelchangeModel then shows only the fields the chosen model's address templates use. OnOK
 * checks every field, makes the image folder tree and stores the record that BuildRecord makes.
 * OnTestCamera streams the same record in the preview. The search button runs the ONVIF finder and
 * takes its address, its login and, if needed, a newly added model. m_storedCamera keeps the
 * loaded record, so unchanged texts keep their stored bytes and escape the length limits.
 */
#include "ui/dialogs/DlgAddCam.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "monitor/StreamAddress.h"
#include "monitor/UrlTemplate.h"
#include "platform/core/CArray.h"
#include "platform/core/Charset.h"
#include "platform/ui/Shell.h"
#include "res/dlg_129_addcam.h"
#include "store/InterfaceSetting.h"
#include "ui/Warning.h"
#include "ui/dialogs/DlgFindOnvif.h"

namespace {

// A typed name that shows like a stored one names that camera, whichever bytes it has.
BOOL CameraExists(int nCameraNo, const CString& strName)
{
    // The first form stored for that number makes it a clash.
    for (const std::string& form : platform::TypedForms(strName.str()))
        if (theSetting.IsCameraExist(nCameraNo, form)) return TRUE;
    return FALSE;
}

// The offered numbers are 0 to 8, shown as "Camera (1)" to "Camera (9)".
constexpr int kCameraCount = 9;
constexpr int kDefaultPort = 554;
// This is a slider position; the stored sensitivity is 101 minus it, so 40 stores 61.
constexpr int kDefaultSliderPos = 40;
constexpr int kMaxBrowsedFolder = 250;
// CreateFolderTree makes folders only within the first 255 bytes of a path.
constexpr int kFolderTreeLimit = 255;
// The room in the records, without the terminating NUL.
constexpr int kHostMax = int(sizeof(CAMERAINFO::szHost)) - 1;
constexpr int kCameraModelMax = int(sizeof(CAMERAINFO::szModel)) - 1;
constexpr int kTemplateMax = int(sizeof(CAMERAMODEL::szUrl)) - 1;

// Each address-template token and the label and field it brings up.
struct TokenFields {
    const char* token;
    int label;
    int field;
};
// The port is listed too, so OnSelchangeModel shows it by its token, while ShowExtraFields skips
// it and leaves it to ShowPortFields.
constexpr TokenFields kTokenFields[] = {
    {"{%port}", IDC_PORT_LABEL, IDC_PORT},
    {"{%ch}", IDC_CHANNEL_LABEL, IDC_CHANNEL},
    {"{%st}", IDC_STREAM_LABEL, IDC_STREAM},
    {"{%cust}", IDC_CUSTOM_LABEL, IDC_CUSTOM},
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A text that is still the stored record's fits however it fills its field: a file of
// another program may hold one without a NUL.
template <size_t N>
bool Fits(const CString& text, const char (&stored)[N])
{
    // For N of 32, a 31-byte text fits; a 40-byte one fits only when it equals the text of the
    // loaded field.
    return text.GetLength() < int(N) || text == FieldText(stored);
}

// An unchanged text keeps its field's bytes; another is stored with its NUL.
template <size_t N>
void PutText(char (&field)[N], const CString& text, const char (&stored)[N])
{
    // BuildRecord zeroes the record first, so the copied bytes, or the new text, are all the field
    // holds.
    if (text == FieldText(stored)) std::memcpy(field, stored, N);
    else StoreFieldText(field, text);
}

bool HasLoginToken(const CString& strTemplate)
{
    // Either token means the template puts a login into the address, and FindFoundModel matches
    // this against whether a login is known.
    return HasUrlToken(strTemplate, "{%name}") || HasUrlToken(strTemplate, "{%password}");
}

// Whether a model has the name, without regard to case, as the store looks models up.
bool ModelNameTaken(const CString& strName)
{
    // m_arrModel holds one entry per template, so a model with several templates is compared more
    // than once; the first match ends the search.
    for (const CAMERAMODEL& m : theSetting.m_arrModel)
        for (const std::string& form : platform::TypedForms(strName.str()))
            if (FieldText(m.szModel).CompareNoCase(form.c_str()) == 0) return true;
    return false;
}

// At most nMax bytes of the text, not cutting a UTF-8 character, without blanks at its end.
CString Shortened(const CString& strText, int nMax)
{
    std::string text = strText.str();
    // For nMax 5 and "abcdé", which is 6 bytes, text[5] is é's continuation byte, so cut falls to
    // 4 and "abcd" remains.
    if (int(text.size()) > nMax) {
        size_t cut = size_t(nMax);
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    CString shortened(text);
    // Trimming after the cut keeps a text cut just after a blank from ending in one.
    shortened.TrimRight();
    return shortened;
}

// The name for a model made from a found camera: its maker and model, in one line
// without "|" (the model file's separator), unique and short enough for a camera's
// record to name it.
CString FoundModelName(const CString& strManufacturer, const CString& strModel)
{
    const CString both = strManufacturer + " " + strModel;
    std::string words;
    for (char c : both.str()) {
        // Control characters, DEL, "|" and spaces all become breaks, and runs of them collapse to
        // one space. For example, "Acme|" and " Cam\t1" give "Acme Cam 1".
        const bool blank = static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '|' || c == ' ';
        if (!blank) words += c;
        else if (!words.empty() && words.back() != ' ') words += ' ';
    }
    CString base(words);
    base.Trim();
    // Empty or all-blank maker and model texts give the fixed fallback name.
    if (base.IsEmpty()) base = "ONVIF camera";
    CString name = Shortened(base, kCameraModelMax);
    // When "Acme Cam" is taken, " (2)", " (3)" and so on are tried; each time the base is first
    // cut by the suffix's length, so the name stays within kCameraModelMax bytes.
    for (int n = 2; ModelNameTaken(name); ++n) {
        CString suffix;
        suffix.Format(" (%d)", n);
        name = Shortened(base, kCameraModelMax - suffix.GetLength()) + suffix;
    }
    return name;
}

} // namespace

CDlgAddCam::CDlgAddCam(CWnd* pParent) : CDialog(IDD_ADD_CAM, pParent) {}

CDlgAddCam::~CDlgAddCam() = default;

// Only stores the key; OnInitDialog loads the record by it, and a negative number opens the dialog
// in add mode.
void CDlgAddCam::SetEditCamera(int nCameraNo, const CString& strCameraName)
{
    m_nCameraNo = nCameraNo;
    m_strCameraName = strCameraName;
}

void CDlgAddCam::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CAMERA_NO, m_cboCameraNo);
    DDX_Control(pDX, IDC_RESOLUTION, m_cboResolution);
    DDX_Control(pDX, IDC_MODEL, m_cboModel);
    DDX_Control(pDX, IDC_SENSITIVITY, m_sliderSensitivity);
    DDX_Text(pDX, IDC_CAMERA_NAME, m_strCameraName);
    DDX_Text(pDX, IDC_HOST, m_strHost);
    DDX_Text(pDX, IDC_LOGIN_ID, m_strLoginId);
    DDX_Text(pDX, IDC_LOGIN_PASSWORD, m_strLoginPassword);
    DDX_Text(pDX, IDC_IMAGE_FOLDER, m_strImageFolder);
    DDX_Text(pDX, IDC_CHANNEL, m_nChannel);
    DDX_Text(pDX, IDC_STREAM, m_nStream);
    DDX_Text(pDX, IDC_CUSTOM, m_nCustom);
    DDX_Text(pDX, IDC_PORT, m_nPort);
    DDX_Text(pDX, IDC_FPS, m_nFps);
    DDX_Text(pDX, IDC_IMAGES_PER_SEC, m_nImagesPerSec);
    DDX_Text(pDX, IDC_DELETE_DAYS, m_nDeleteDays);
    // The radio group maps to a 0-based index; -1 means none is checked, which OnOK refuses.
    DDX_Radio(pDX, IDC_SAVE_ON_MOTION, m_nSaveMode);
}

BOOL CDlgAddCam::OnInitDialog()
{
    // The key of the edited record, before the data exchange overwrites the name.
    m_nEditCameraNo = m_nCameraNo;
    m_strEditCameraName = m_strCameraName;

    CDialog::OnInitDialog();

    // The item index is the stored nResolution: 0 for 720p and 1 for 1080p.
    m_cboResolution.InsertString(0, "720p (1280x720)");
    m_cboResolution.InsertString(1, "1080p (1920x1080)");

    // A model with several templates is listed once.
    for (int i = 0; i < theSetting.m_arrModel.GetSize(); ++i) {
        const char* name = theSetting.m_arrModel[i].szModel;
        bool listed = false;
        for (int k = 0; k < m_cboModel.GetCount() && !listed; ++k) {
            CString item;
            m_cboModel.GetLBText(k, item);
            // This is an exact, case-sensitive comparison with the listed text.
            listed = item == name;
        }
        // Appending keeps the first-appearance order, so a record's nModelIndex is a position in
        // this de-duplicated list, not in m_arrModel.
        if (!listed) m_cboModel.InsertString(m_cboModel.GetCount(), name);
    }

    m_sliderSensitivity.SetRange(1, 100, FALSE);
    m_sliderSensitivity.SetPos(kDefaultSliderPos);
    // The callback shows each new position while dragging; the preview gets the value only on
    // release.
    m_sliderSensitivity.SetPosCallback(SensitivityCallback, this, IDC_SENSITIVITY);

    for (int i = 0; i < kCameraCount; ++i) {
        CString item;
        item.Format("Camera (%d)", i + 1);
        m_cboCameraNo.InsertString(i, item);
    }

    // In add mode any number may be picked; OnSelchangeCameraNo checks the typed name against it
    // at once.
    if (m_nCameraNo < 0) {
        m_sliderSensitivity.SetPos(kDefaultSliderPos);
        m_cboCameraNo.EnableWindow(TRUE);
        m_cboCameraNo.SetCurSel(-1);
        SetWindowText("Add Camera");
    } else {
        // A number outside 0 to 8 leaves no selection, which OnOK then refuses, and the disabled
        // combo keeps the number from being changed.
        m_cboCameraNo.SetCurSel(m_nCameraNo < kCameraCount ? m_nCameraNo : -1);
        m_cboCameraNo.EnableWindow(FALSE);
        SetWindowText("Modify Camera");
        CAMERAINFO info{};
        // The record is found by number and name. When it is missing, the fields keep their member
        // defaults and m_storedCamera is not filled.
        if (theSetting.GetCameraInfo(m_nCameraNo, m_strCameraName, info)) {
            // Fits and PutText compare the edited texts with this copy.
            m_storedCamera = info;
            m_strHost = FieldText(info.szHost);
            m_strLoginId = FieldText(info.szLoginId);
            m_strLoginPassword = FieldText(info.szPassword);
            m_strImageFolder = FieldText(info.szImageFolder);
            // A port of 0 or less shows 554, and negative channel, stream or custom values keep
            // the member defaults.
            m_nPort = info.nPort > 0 ? info.nPort : kDefaultPort;
            if (info.nChannel >= 0) m_nChannel = info.nChannel;
            if (info.nStream >= 0) m_nStream = info.nStream;
            if (info.nCustom >= 0) m_nCustom = info.nCustom;
            m_nFps = info.nFps;
            m_nImagesPerSec = info.nImagesPerSec;
            m_nSaveMode = info.nSaveMode;
            m_nDeleteDays = info.nDeleteDays;
            int model = -1;
            // No matching item leaves the model unselected, at -1.
            for (int k = 0; k < m_cboModel.GetCount() && model < 0; ++k) {
                CString item;
                m_cboModel.GetLBText(k, item);
                if (item == FieldText(info.szModel)) model = k;
            }
            m_cboModel.SetCurSel(model);
            // A stored sensitivity of 61 shows at position 40; BuildRecord reverses this with the
            // same formula.
            m_sliderSensitivity.SetPos(101 - info.nSensitivity);
            m_cboResolution.SetCurSel(info.nResolution == 1 ? 1 : 0);
        }
    }

    // The preview covers the frame of the template.
    if (CWnd* frame = GetDlgItem(IDC_PREVIEW)) {
        CRect rc;
        frame->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // On a screen too small for the dialog at a readable size the dialog scrolls; the
        // frame then shrinks, keeping its shape, so that it can be seen whole with its label.
        CRect client;
        GetClientRect(&client);
        // For a client area of 600x500 and a frame of 400x250 at top 300, the height ratio is
        // 200/250 = 0.8 and the width ratio (600-8)/400 = 1.48, so fit is 0.8 and the frame
        // becomes 320x200.
        double fit = std::min({1.0, double(client.Height() - rc.top) / rc.Height(),
                               double(client.Width() - 8) / rc.Width()});
        if (fit < 1.0) {
            rc.right = rc.left + LONG(rc.Width() * fit);
            rc.bottom = rc.top + LONG(rc.Height() * fit);
            frame->MoveWindow(&rc);
        }
        // The preview is created over the frame, shrunk or not, with the frame's id.
        m_wndPreview.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this, IDC_PREVIEW);
    }
    m_wndPreview.SetPreview(TRUE);

    CString value;
    // Starts as the bare number; ShowSensitivity later writes "sensitivity: n".
    value.Format("%d", m_sliderSensitivity.GetPos());
    SetDlgItemText(IDC_SENSITIVITY_VALUE, value);

    // The loaded members must reach the controls first, because OnSelchangeModel begins with
    // UpdateData(TRUE) and would otherwise read the empty controls back into them.
    UpdateData(FALSE);
    OnSelchangeModel();
    return TRUE;
}

// Button clicks and combo changes are dispatched here; everything else, OK and Cancel included,
// goes to CDialog.
BOOL CDlgAddCam::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    WORD code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_SEARCH_CAMERA: OnSearchCamera(); return TRUE;
        case IDC_TEST_CAMERA: OnTestCamera(); return TRUE;
        case IDC_BROWSE_FOLDER: OnBrowseFolder(); return TRUE;
        default: break;
        }
    }
    if (code == CBN_SELCHANGE && id == IDC_CAMERA_NO) {
        OnSelchangeCameraNo();
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == IDC_MODEL) {
        OnSelchangeModel();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgAddCam::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Only the slider's NM_RELEASEDCAPTURE is handled, which the slider sends when a press on it
    // ends.
    if (hdr && hdr->idFrom == IDC_SENSITIVITY && hdr->code == NM_RELEASEDCAPTURE) {
        OnReleasedCaptureSensitivity(hdr, pResult);
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CDlgAddCam::ShowControl(int nID, BOOL bShow)
{
    // Ids with no control are skipped without notice.
    if (CWnd* c = GetDlgItem(nID)) c->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CDlgAddCam::ShowSearchButton(BOOL bShow)
{
    ShowControl(IDC_SEARCH_CAMERA, bShow);
    // The button is disabled whenever it is hidden and enabled whenever it is shown.
    if (CWnd* c = GetDlgItem(IDC_SEARCH_CAMERA)) c->EnableWindow(bShow);
}

void CDlgAddCam::ShowPortFields(BOOL bShow)
{
    ShowControl(IDC_PORT_LABEL, bShow);
    ShowControl(IDC_PORT, bShow);
}

void CDlgAddCam::ShowExtraFields(BOOL bShow)
{
    for (const TokenFields& t : kTokenFields) {
        if (t.field == IDC_PORT) continue;
        ShowControl(t.label, bShow);
        ShowControl(t.field, bShow);
    }
}

// This is static so it matches PosCallback. The owner is the dialog given to SetPosCallback, and
// the value and button state go unused.
void CDlgAddCam::SensitivityCallback(CWnd* pOwner, UINT_PTR, int nPos, BOOL)
{
    if (pOwner) static_cast<CDlgAddCam*>(pOwner)->ShowSensitivity(nPos);
}

void CDlgAddCam::ShowSensitivity(int nPos)
{
    CString text;
    text.Format("sensitivity: %d", nPos);
    SetDlgItemText(IDC_SENSITIVITY_VALUE, text);
}

void CDlgAddCam::OnReleasedCaptureSensitivity(NMHDR*, LRESULT* pResult)
{
    int pos = m_sliderSensitivity.GetPos();
    ShowSensitivity(pos);
    // On release the preview gets the value to be stored, 101 minus the position.
    m_wndPreview.SetPreviewSensitivity(101 - pos);
    if (pResult) *pResult = 0;
}

void CDlgAddCam::OnSelchangeModel()
{
    UpdateData(TRUE);
    int sel = m_cboModel.GetCurSel();
    // With no model chosen, field visibility stays as it was.
    if (sel < 0) return;
    CString model;
    m_cboModel.GetLBText(sel, model);
    CStringArray urls;
    theSetting.GetModelUrls(model, urls);
    // Each token's label and field are shown when any template of the model contains the token,
    // and hidden otherwise, the port included.
    for (const TokenFields& t : kTokenFields) {
        BOOL used = FALSE;
        for (int i = 0; i < urls.GetSize() && !used; ++i) used = HasUrlToken(urls[i], t.token);
        ShowControl(t.label, used);
        ShowControl(t.field, used);
    }
}

void CDlgAddCam::OnSelchangeCameraNo()
{
    UpdateData(TRUE);
    int sel = m_cboCameraNo.GetCurSel();
    if (sel < 0) return;
    // An empty name only warns and leaves the number selected, while a clash also clears the
    // selection.
    if (m_strCameraName.IsEmpty()) {
        Refuse("Please type camera name.");
    } else if (CameraExists(sel, m_strCameraName)) {
        Refuse("This port/location is already in use.");
        m_cboCameraNo.SetCurSel(-1);
    }
}

void CDlgAddCam::OnBrowseFolder()
{
    UpdateData(TRUE);
    CString path;
    // A cancelled browse or an empty path changes nothing.
    if (!platform::BrowseForFolder(this, "Please select folder to save images.", path) || path.IsEmpty()) return;
    // A path over 250 bytes clears the folder field instead of keeping the previous folder.
    if (path.GetLength() > kMaxBrowsedFolder) {
        m_strImageFolder.Empty();
        UpdateData(FALSE);
        Refuse("The string length of image location can't exceed 250 up.");
        return;
    }
    m_strImageFolder = path;
    UpdateData(FALSE);
}

BOOL CDlgAddCam::Refuse(const char* pszText)
{
    ShowWarning(GetSafeHwnd(), pszText, 0);
    // Always FALSE, so a check can end with "return Refuse(...)".
    return FALSE;
}

// A refused add or modify: the store's file failure when there was one, the clash
// otherwise. The dialog stays open; nothing was stored.
BOOL CDlgAddCam::RefuseSave(const char* pszClash)
{
    CString problem = theSetting.GetFileError();
    return Refuse(problem.IsEmpty() ? pszClash : problem.GetString());
}

// OnTestCamera passes FALSE, so only OnOK checks the folder length.
BOOL CDlgAddCam::CheckTextLengths(BOOL bFolder)
{
    // Cut texts would store another camera than the one typed.
    const CAMERAINFO& s = m_storedCamera;
    if (!Fits(m_strCameraName, s.szCameraName)) return Refuse("The camera name can't exceed 31 characters.");
    if (!Fits(m_strHost, s.szHost)) return Refuse("The IP or host name can't exceed 31 characters.");
    if (!Fits(m_strLoginId, s.szLoginId)) return Refuse("The login id can't exceed 31 characters.");
    if (!Fits(m_strLoginPassword, s.szPassword)) return Refuse("The password can't exceed 63 characters.");
    CString model;
    if (m_cboModel.GetCurSel() >= 0) m_cboModel.GetLBText(m_cboModel.GetCurSel(), model);
    // With no model chosen, the text is empty and always fits.
    if (!Fits(model, s.szModel)) return Refuse("The model name can't exceed 31 characters.");
    if (bFolder && !Fits(m_strImageFolder, s.szImageFolder))
        return Refuse("The image location can't exceed 251 characters.");
    return TRUE;
}

void CDlgAddCam::BuildRecord(CAMERAINFO& info)
{
    // Zeroing first leaves every field that is not set below, and every byte after a text's NUL,
    // at zero.
    memset(&info, 0, sizeof info);
    // The number is the 0-based combo index.
    info.nCameraNo = m_cboCameraNo.GetCurSel();
    info.nFps = m_nFps;
    info.nImagesPerSec = m_nImagesPerSec;
    info.nDeleteDays = m_nDeleteDays;
    info.nSaveMode = m_nSaveMode;
    const CAMERAINFO& s = m_storedCamera;
    PutText(info.szHost, m_strHost, s.szHost);
    info.nChannel = m_nChannel;
    info.nStream = m_nStream;
    info.nCustom = m_nCustom;
    info.nPort = m_nPort;
    CString model;
    int modelIndex = m_cboModel.GetCurSel();
    if (modelIndex >= 0) m_cboModel.GetLBText(modelIndex, model);
    PutText(info.szModel, model, s.szModel);
    info.nModelIndex = modelIndex;
    PutText(info.szCameraName, m_strCameraName, s.szCameraName);
    PutText(info.szLoginId, m_strLoginId, s.szLoginId);
    PutText(info.szPassword, m_strLoginPassword, s.szPassword);
    PutText(info.szImageFolder, m_strImageFolder, s.szImageFolder);
    // This is the inverse of OnInitDialog's mapping: position 40 stores 61.
    info.nSensitivity = 101 - m_sliderSensitivity.GetPos();
    // The index is -1 when no resolution is chosen; OnOK refuses that, and OnTestCamera replaces
    // it with 0.
    info.nResolution = m_cboResolution.GetCurSel();
}

void CDlgAddCam::CreateFolderTree(const CString& strPath)
{
    std::string path(strPath.GetString(), static_cast<size_t>(strPath.GetLength()));
    // Longer paths are cut, so no folders are made beyond byte 255.
    if (path.size() > static_cast<size_t>(kFolderTreeLimit)) path.resize(kFolderTreeLimit);
    // Starting at 1 skips a leading "/", which names the root. A separator right after ':' is
    // skipped too. For "/data/cam/1" this makes "/data" and "/data/cam", then the full path below,
    // and a failing mkdir, such as for an existing folder, is ignored.
    for (size_t i = 1; i < path.size(); ++i) {
        if (IsSeparator(path[i]) && path[i - 1] != ':') ::mkdir(path.substr(0, i).c_str(), 0777);
    }
    // A trailing separator named the last folder already; making it again would give
    // a folder whose name ends in a backslash here.
    if (!path.empty() && !IsSeparator(path.back())) ::mkdir(path.c_str(), 0777);
}

void CDlgAddCam::OnOK()
{
    // A field the exchange refused has shown its message; nothing may be stored then.
    if (!UpdateData(TRUE)) return;
    // Edit mode follows the record the dialog opened with, not the combo.
    bool editMode = m_nEditCameraNo >= 0;
    int number = m_cboCameraNo.GetCurSel();
    if (m_strCameraName.IsEmpty()) { Refuse("Please type camera name."); return; }
    if (number < 0) { Refuse("Please select camera no."); return; }
    // In edit mode no clash is checked here; a refused ModifyCamera reports one below.
    if (!editMode && CameraExists(number, m_strCameraName)) {
        Refuse("This port/location is already in use.");
        return;
    }
    if (m_cboModel.GetCurSel() < 0) { Refuse("Please confirm onvif model."); return; }
    if (m_cboResolution.GetCurSel() < 0) { Refuse("Please confirm image resolution."); return; }
    if (m_strHost.IsEmpty()) { Refuse("Please type camera url."); return; }
    if (m_strLoginId.IsEmpty()) { Refuse("Please type login id."); return; }
    if (m_strLoginPassword.IsEmpty()) { Refuse("Please type password."); return; }
    if (m_nFps < 0) { Refuse("Please confirm frame rate per second."); return; }
    if (m_nImagesPerSec < 0) { Refuse("Please confirm number images per second."); return; }
    // A relative folder would be made wherever the program happened to start.
    if (m_strImageFolder.IsEmpty() || m_strImageFolder[0] != '/') {
        Refuse("Please input correct full path of saved folder.");
        return;
    }
    // Lengths are checked before any folder is made.
    if (!CheckTextLengths(TRUE)) return;
    CreateFolderTree(m_strImageFolder);
    if (m_nSaveMode < 0) { Refuse("Please choose mode to save images."); return; }

    CAMERAINFO info;
    BuildRecord(info);
    if (!editMode) {
        // The store also refuses a name that differs only in case: its lookups could
        // never reach the second record.
        if (!theSetting.AddCamera(info)) {
            RefuseSave("This port/location is already in use.");
            return;
        }
    } else if (theSetting.FindCameraIndex(m_nEditCameraNo, m_strEditCameraName) < 0) {
        Refuse("This camera is no longer stored.");
        return;
    } else if (!theSetting.ModifyCamera(info, m_nEditCameraNo, m_strEditCameraName)) {
        RefuseSave("This port/location is already in use.");
        return;
    }
    // Set only on success, just before the dialog ends with IDOK.
    m_editedCamera = info;
    m_nCameraNo = number;
    EndDialog(IDOK);
}

void CDlgAddCam::OnCancel() { CDialog::OnCancel(); }

void CDlgAddCam::OnTestCamera()
{
    if (!UpdateData(TRUE)) return;
    if (m_strCameraName.IsEmpty()) { Refuse("Please type camera name."); return; }
    if (m_cboCameraNo.GetCurSel() < 0) { Refuse("Please select camera no."); return; }
    if (m_cboModel.GetCurSel() < 0) { Refuse("Please confirm onvif model."); return; }
    if (m_strHost.IsEmpty()) { Refuse("Please type camera ip address or hostname."); return; }
    if (m_strLoginId.IsEmpty()) { Refuse("Please type login id."); return; }
    if (m_strLoginPassword.IsEmpty()) { Refuse("Please type password."); return; }
    if (!CheckTextLengths(FALSE)) return;
    // Negative rates become 30 and 4 for the test, and the members keep these values.
    if (m_nFps < 0) m_nFps = 30;
    if (m_nImagesPerSec < 0) m_nImagesPerSec = 4;

    CAMERAINFO info;
    BuildRecord(info);
    // The test always streams at resolution 0, the 720p item.
    info.nResolution = 0;
    // A running stream stops before the new record is handed over and started.
    if (m_wndPreview.IsStreaming()) m_wndPreview.Stop();
    m_wndPreview.SetPreview(TRUE);
    m_wndPreview.SetCameraInfo(info);
    m_wndPreview.Start();
}

void CDlgAddCam::TakeFoundText(int nID, CString& strMember, const CString& strFound)
{
    if (strFound.IsEmpty()) return;
    strMember = strFound;
    // The field is set directly, because an UpdateData(FALSE) would also rewrite every other field
    // from members that may be stale.
    SetDlgItemText(nID, strMember);
}

void CDlgAddCam::OnSearchCamera()
{
    // The dialog hides while the finder runs modally, then returns to the front.
    ShowWindow(SW_HIDE);
    CDlgFindOnvif dlg(nullptr);
    const bool found = dlg.DoModal() == IDOK;
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
    if (found) TakeFoundCamera(dlg);
}

void CDlgAddCam::TakeFoundCamera(const CDlgFindOnvif& dlg)
{
    // Only what the search has: an empty text never replaces a field's, and the other
    // fields keep what the user typed meanwhile.
    CStreamAddress found;
    // A URL that fails CheckFoundAddress has already shown why, and nothing is taken.
    if (!dlg.m_strCameraUrl.IsEmpty() && !CheckFoundAddress(dlg.m_strCameraUrl, found)) return;
    // With no URL, only the login is taken.
    if (dlg.m_strCameraUrl.IsEmpty()) {
        TakeFoundText(IDC_LOGIN_ID, m_strLoginId, dlg.m_strUserId);
        TakeFoundText(IDC_LOGIN_PASSWORD, m_strLoginPassword, dlg.m_strUserPassword);
        return;
    }

    // The record the camera would have: the found host and port, and the login the
    // camera will use, the search's or the dialog's own when the search handed none
    // over (none typed there, or one the device refused).
    auto field = [this](int nID) {
        // Reads the controls themselves, since the members were not updated from them.
        CString text;
        if (CWnd* c = GetDlgItem(nID)) c->GetWindowText(text);
        return text;
    };
    CAMERAINFO info{};
    StoreFieldText(info.szHost, found.m_strHost);
    StoreFieldText(info.szLoginId, dlg.m_strUserId.IsEmpty() ? field(IDC_LOGIN_ID) : dlg.m_strUserId);
    StoreFieldText(info.szPassword, dlg.m_strUserPassword.IsEmpty() ? field(IDC_LOGIN_PASSWORD) : dlg.m_strUserPassword);
    info.nPort = found.m_nPort;
    // atoi gives 0 for an empty or non-numeric field.
    info.nChannel = std::atoi(field(IDC_CHANNEL));
    info.nStream = std::atoi(field(IDC_STREAM));
    info.nCustom = std::atoi(field(IDC_CUSTOM));
    // A login counts as given when the record has a login id or the found URL carries user info.
    const BOOL login = info.szLoginId[0] != '\0' || !found.m_strUserInfo.IsEmpty();

    int model = FindFoundModel(found, info, login);
    // Without a model that gives the address, one is made of it: it must fit the
    // model table, else nothing is taken.
    const CString url = found.MakeTemplate(login);
    // This is checked before any field changes, so a refusal leaves every field as it was.
    if (model < 0 && url.GetLength() > kTemplateMax) {
        CString text;
        text.Format("No camera model gives the camera URL found, and its RTSP URL %s would have more than %d "
                    "characters. Choose a model, or add a shorter one in the model table. The camera's fields are "
                    "left as they were.",
                    url.GetString(), kTemplateMax);
        Refuse(text);
        return;
    }

    TakeFoundText(IDC_LOGIN_ID, m_strLoginId, dlg.m_strUserId);
    TakeFoundText(IDC_LOGIN_PASSWORD, m_strLoginPassword, dlg.m_strUserPassword);
    TakeFoundText(IDC_HOST, m_strHost, found.m_strHost);
    m_nPort = found.m_nPort;
    CString port;
    port.Format("%d", m_nPort);
    SetDlgItemText(IDC_PORT, port);

    // The user is asked only after the host, port and login are filled; declining keeps them and
    // leaves the model as it was.
    if (model < 0) model = AddFoundModel(url, dlg.m_strManufacturer, dlg.m_strModelName);
    if (model < 0) return;
    m_cboModel.SetCurSel(model);
    // Shows the fields that the chosen model's templates need.
    OnSelchangeModel();
}

BOOL CDlgAddCam::CheckFoundAddress(const CString& strUrl, CStreamAddress& found)
{
    const char* const keep = " The camera's fields are left as they were.";
    CString problem;
    // Checks run in order and only the first failure is reported: URL length, then an rtsp scheme
    // with a host, then host length.
    if (strUrl.GetLength() > kTemplateMax)
        problem.Format("The camera URL found has %d characters; a camera model holds at most %d.", strUrl.GetLength(),
                       kTemplateMax);
    else if (!found.Parse(strUrl) || found.m_strScheme.CompareNoCase("rtsp") != 0)
        problem = "The camera URL found is no rtsp:// address with a host, which a camera model needs.";
    else if (found.m_strHost.GetLength() > kHostMax)
        problem.Format("The host name of the camera URL found, %s, has more than %d characters, more than the IP or "
                       "host name field holds.",
                       found.m_strHost.GetString(), kHostMax);
    if (problem.IsEmpty()) return TRUE;
    Refuse(problem + keep);
    return FALSE;
}

int CDlgAddCam::FindFoundModel(const CStreamAddress& found, const CAMERAINFO& info, BOOL bLogin)
{
    // A login given prefers a model that uses one; none, a model without.
    int other = -1;
    for (int k = 0; k < m_cboModel.GetCount(); ++k) {
        CString name;
        m_cboModel.GetLBText(k, name);
        CStringArray urls;
        theSetting.GetModelUrls(name, urls);
        for (int i = 0; i < urls.GetSize(); ++i) {
            CStreamAddress gives;
            // Each template is filled with the candidate record and parsed, and SameStream against
            // the found address decides whether it matches.
            if (!gives.Parse(FillUrlTemplate(urls[i], info)) || !gives.SameStream(found)) continue;
            // With a login known, if model A matches without login tokens and a later model B
            // matches with them, A is remembered and B returned. Without a preferred match, the
            // first matching model is returned, or -1 when none matches.
            if (HasLoginToken(urls[i]) == (bLogin != FALSE)) return k;
            if (other < 0) other = k;
        }
    }
    return other;
}

int CDlgAddCam::AddFoundModel(const CString& url, const CString& strManufacturer, const CString& strModel)
{
    const CString name = FoundModelName(strManufacturer, strModel);
    CString question;
    question.Format("No camera model gives the camera URL found. Add the camera model \"%s\" with the RTSP URL "
                    "%s, and choose it?",
                    name.GetString(), url.GetString());
    // Any answer but Yes adds nothing.
    if (ShowWarning(GetSafeHwnd(), question, 2) != IDYES) return -1;

    CAMERAMODEL model{};
    StoreFieldText(model.szModel, name);
    StoreFieldText(model.szUrl, url);
    if (!theSetting.AddModel(model)) {
        CString problem = theSetting.GetFileError();
        // The store's file error is shown when it has one.
        Refuse(problem.IsEmpty() ? "The camera model could not be added." : problem.GetString());
        return -1;
    }
    // Returns the new item's combo index for TakeFoundCamera to select.
    return m_cboModel.InsertString(m_cboModel.GetCount(), name);
}
