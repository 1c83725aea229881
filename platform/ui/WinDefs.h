// Window-system numbers and records the user-interface code uses (messages, styles,
// notifications, key codes); plain values, backed by nothing.
#pragma once

#include "platform/core/Geometry.h"
#include "platform/core/Types.h"

// Declared only by name, so HWND can be a CWnd pointer without this header pulling in the window
// class.
class CWnd;
// A window is named by its object: HWND is the CWnd itself (nullptr: none).
typedef CWnd* HWND;
typedef void* HDC;
typedef uintptr_t UINT_PTR;
typedef uintptr_t DWORD_PTR;
typedef DWORD COLORREF;
// Each handle kind is a pointer to its own incomplete struct, so an HICON, an HACCEL and a
// POSITION can't be passed one for another without a cast.
typedef struct HICON__* HICON; // see platform/ui/Resource.h
typedef struct HACCEL__* HACCEL;
typedef struct POSITION__* POSITION;

// Red goes in bits 0-7, green in bits 8-15 and blue in bits 16-23, each masked to 8 bits first;
// RGB(255, 128, 0) is 0x000080FF, and RGB(256, 0, 0) is 0 because 256 & 0xFF is 0.
constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
// Each getter reverses RGB's packing for one channel: for 0x000080FF, GetRValue gives 255,
// GetGValue 128 and GetBValue 0.
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

// Only bits 0-31 count, so any upper half of a 64-bit value is dropped by both.
constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
// The control id goes in the low half and the notification code in the high half, each cut to 16
// bits: MAKEWPARAM(1001, EN_CHANGE) is 0x030003E9.
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return WPARAM((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)); }
// The value passes through uint32_t, so a negative coordinate does not sign-extend into the upper
// half of a 64-bit LPARAM: MAKELPARAM(-1, 2) is 0x0002FFFF.
constexpr LPARAM MAKELPARAM(int lo, int hi) { return LPARAM(uint32_t((lo & 0xFFFF) | ((hi & 0xFFFF) << 16))); }
// The 16-bit halves are read as signed, so from 0x0002FFFF x is -1 and y is 2; coordinates range
// from -32768 to 32767.
constexpr int GET_X_LPARAM(LPARAM l) { return int(int16_t(l & 0xFFFF)); }
constexpr int GET_Y_LPARAM(LPARAM l) { return int(int16_t((l >> 16) & 0xFFFF)); }

// Messages
constexpr UINT WM_NULL = 0x0000;
// WindowProc's default hands the messages from WM_CREATE to WM_MOUSEMOVE to their On... handlers;
// any other number, including the WM_USER and WM_APP ranges, goes to DefWindowProc.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_SIZE types
constexpr UINT SIZE_RESTORED = 0;
// The wParam of WM_SIZE; the bridge picks it from the widget's minimised or maximised state at the
// moment of the resize.
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// System commands
constexpr UINT SC_MINIMIZE = 0xF020;
// OnSysCommand compares nID & 0xFFF0 with these values, so the low four bits of a command are
// free: 0xF061 still counts as SC_CLOSE.
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;

// Mouse key flags (the nFlags of the mouse handlers)
constexpr UINT MK_LBUTTON = 0x0001;
// The bridge builds these from the buttons held and the modifiers at the time of the event, so on
// a left-button release MK_LBUTTON is already clear.
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

// Window styles
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// WS_TABSTOP has the same value as WS_MAXIMIZEBOX, and WS_GROUP the same as WS_MINIMIZEBOX, so a
// style test can't tell the two of a pair apart.
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
// GetStyle reports these two bits from the widget's live state, not from the stored style.
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;
// The OR of its parts is 0x00CF0000.
constexpr DWORD WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
                                      | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Dialog styles
constexpr DWORD DS_MODALFRAME = 0x80;

// Buttons
constexpr DWORD BS_PUSHBUTTON = 0x0;
// These are values, not bits, to be compared after style & BS_TYPEMASK: BS_AUTORADIOBUTTON (9)
// contains the bit of BS_DEFPUSHBUTTON (1), so a test with & alone would match both.
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

// Edits
constexpr DWORD ES_CENTER = 0x1;
constexpr DWORD ES_RIGHT = 0x2;
constexpr DWORD ES_PASSWORD = 0x20;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_NUMBER = 0x2000;

// Statics
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_BITMAP = 0xE;
constexpr DWORD SS_ETCHEDHORZ = 0x10;
constexpr DWORD SS_ETCHEDFRAME = 0x12;
// The static's kind is style & SS_TYPEMASK, compared by value; SS_NOTIFY and SS_CENTERIMAGE lie
// outside the mask and combine with any kind.
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOTIFY = 0x100;
constexpr DWORD SS_CENTERIMAGE = 0x200;

// Combo boxes and list boxes
constexpr DWORD CBS_DROPDOWN = 0x2;
// CBS_DROPDOWNLIST (3) holds the bit of CBS_DROPDOWN (2), so the two are told apart by comparing
// the low bits by value.
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_SORT = 0x100;
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;
constexpr int CB_ERR = -1;
constexpr int LB_ERR = -1;

// List view
constexpr DWORD LVS_REPORT = 0x1;
// LVS_ bits go in the window style, while LVS_EX_ bits form a separate set and may share values
// with window style bits.
constexpr DWORD LVS_SINGLESEL = 0x4;
constexpr DWORD LVS_SHOWSELALWAYS = 0x8;
constexpr DWORD LVS_EX_GRIDLINES = 0x1;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;
constexpr DWORD LVS_EX_ONECLICKACTIVATE = 0x40;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr UINT LVIS_FOCUSED = 0x1;
constexpr UINT LVIS_SELECTED = 0x2;
constexpr UINT LVNI_SELECTED = 0x2;
constexpr UINT LVIF_STATE = 0x8;
constexpr int LVSIL_SMALL = 1;

// Trackbar
constexpr DWORD TBS_AUTOTICKS = 0x1;

// Notification codes (WM_COMMAND high word)
constexpr WORD BN_CLICKED = 0;
// Equal codes come from different control kinds (BN_CLICKED and STN_CLICKED are both 0,
// CBN_SELCHANGE and LBN_SELCHANGE both 1), so a handler tells the sources apart by the control id
// in LOWORD(wParam).
constexpr WORD STN_CLICKED = 0;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD EN_CHANGE = 0x300;

// Notification codes (WM_NOTIFY)
constexpr UINT NM_CLICK = UINT(-2);
// Negative numbers cast to UINT: NM_DBLCLK is 0xFFFFFFFD, so compare a code with these constants
// rather than with small literals.
constexpr UINT NM_DBLCLK = UINT(-3);
constexpr UINT NM_RCLICK = UINT(-5);
constexpr UINT NM_CUSTOMDRAW = UINT(-12);
constexpr UINT NM_RELEASEDCAPTURE = UINT(-16);
constexpr UINT LVN_ITEMCHANGED = UINT(-101);

constexpr DWORD CDDS_PREPAINT = 0x1;
constexpr LRESULT CDRF_DODEFAULT = 0x0;

// ShowWindow
constexpr int SW_HIDE = 0;
// ShowWindow applies the minimise commands only to top-level windows; any value not listed just
// shows the window.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// SetWindowPos
constexpr UINT SWP_NOSIZE = 0x1;
// Bit flags that combine, e.g. SWP_NOSIZE | SWP_NOZORDER is 0x5.
constexpr UINT SWP_NOMOVE = 0x2;
constexpr UINT SWP_NOZORDER = 0x4;
constexpr UINT SWP_SHOWWINDOW = 0x40;
constexpr UINT SWP_HIDEWINDOW = 0x80;

// Key codes (letters and digits are their upper-case characters)
constexpr UINT VK_BACK = 0x08;
// A letter or digit key needs no constant: the key for A is 'A' (0x41).
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;

// An id for controls that are never looked up; GetDlgItem returns the first child with the id, so
// several of them can't be told apart.
constexpr int IDC_STATIC = -1;
constexpr UINT MB_ICONEXCLAMATION = 0x30;

// The record that key filters receive; hwnd is the CWnd itself, since HWND is a CWnd pointer.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

// Each WM_NOTIFY record starts with this header, so a handler may read lParam as an NMHDR first
// and check code before casting further.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

// An NMHDR comes first, so the record's address is also a valid NMHDR pointer; iItem starts at -1,
// meaning no item.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};

// For NM_CUSTOMDRAW; a handler that returns CDRF_DODEFAULT at the CDDS_PREPAINT stage leaves the
// drawing as it is.
struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage = 0;
    HDC hdc = nullptr;
    RECT rc;
    DWORD_PTR dwItemSpec = 0;
    UINT uItemState = 0;
    LPARAM lItemlParam = 0;
};

// The record that OnGetMinMaxInfo receives; the default handler changes none of its fields.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// Create fills this and passes it to OnCreate through WM_CREATE's lParam; it sets neither
// lpszClass nor dwExStyle, so both stay at their defaults there.
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    CWnd* hwndParent = nullptr;
    UINT_PTR hMenu = 0; // the control id of a child
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
typedef CREATESTRUCT* LPCREATESTRUCT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef POINT* LPPOINT;

// Accelerator tables: fVirt bits of an entry.
constexpr BYTE FVIRTKEY = 0x01;
// Bits that combine: Ctrl with a virtual key is FCONTROL | FVIRTKEY, 0x09.
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// One accelerator entry: fVirt holds the F... bits, key the key code and cmd the command id.
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

