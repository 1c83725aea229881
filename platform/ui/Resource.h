// The program's resources: dialog templates, menus, accelerator tables and strings as
// C++ tables in res/, bitmaps and icons as PNG files in res/ through Qt's resource
// system (":/res/bitmaps/<id>.png", ":/res/icons/<id>.png").
//
// A dialog template is a table of controls in dialog units, in its own file
// res/dlg_<id>_<name>.cpp with its control ids in res/dlg_<id>_<name>.h. Horizontal
// units are a quarter and vertical units an eighth of the dialog font's average
// character width and height. Controls are visible unless their style has NOT_VISIBLE;
// WS_GROUP starts a radio group; the id of a BS_DEFPUSHBUTTON is the dialog's default
// button. The about box:
//
//     #include "platform/ui/Resource.h"
//     const DialogTemplate kAbout{
//         100, "", 597, 322, WS_POPUP | WS_BORDER | WS_SYSMENU, 0, "MS Shell Dlg", 8,
//         {
//             // kind, id, text, x, y, cx, cy, style, image
//             {DLG_STATIC, IDC_STATIC, "", 0, 0, 600, 323, SS_BITMAP, 139},
//         }};
//     platform::RegisterDialogTemplate(kAbout);
//
// Nothing registers itself: the program's main (and each test program) calls
// RegisterResources() of res/ once before it makes a window.
#pragma once

#include <initializer_list>
#include <map>
#include <vector>

#include "platform/core/CString.h"
#include "platform/ui/WinDefs.h"

enum DLGCTL : int {
    DLG_BUTTON,   // BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON, BS_GROUPBOX
    DLG_EDIT,     // ES_PASSWORD, ES_NUMBER (digits only), ES_READONLY
    DLG_STATIC,   // SS_LEFT, SS_CENTER, SS_RIGHT, SS_BITMAP, SS_ICON, SS_ETCHEDFRAME, SS_ETCHEDHORZ, SS_NOTIFY
    DLG_COMBOBOX, // CBS_DROPDOWN (editable), CBS_DROPDOWNLIST, CBS_SORT
    DLG_LISTBOX,  // LBS_SORT, LBS_NOTIFY
    DLG_LISTVIEW, // LVS_REPORT, LVS_SINGLESEL, LVS_SHOWSELALWAYS
    DLG_TRACKBAR, // TBS_AUTOTICKS
};

// A control that starts hidden (a style bit the window styles leave unused).
constexpr DWORD NOT_VISIBLE = 0x00100000;

struct DialogItem {
    DLGCTL kind;
    int id;
    const char* text;
    int x, y, cx, cy; // dialog units
    DWORD style = 0;
    UINT image = 0; // bitmap (SS_BITMAP) or icon (SS_ICON) resource id
};

struct DialogTemplate {
    UINT id;
    const char* caption;
    int cx, cy;       // dialog units
    DWORD style;      // WS_POPUP or WS_CHILD, WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, ...
    DWORD exStyle;
    const char* font; // the shell dialog font maps to the system's user-interface font
    int pointSize;
    std::vector<DialogItem> items;
};

struct MenuTemplate {
    UINT nFlags; // MF_STRING, MF_SEPARATOR or MF_POPUP
    UINT nId;
    const char* text;
    std::vector<MenuTemplate> sub;
};

namespace platform {

inline std::map<UINT, const DialogTemplate*>& DialogTemplates()
{
    static std::map<UINT, const DialogTemplate*> table;
    return table;
}
inline std::map<UINT, std::vector<MenuTemplate>>& MenuTemplates()
{
    static std::map<UINT, std::vector<MenuTemplate>> table;
    return table;
}
inline std::map<UINT, std::vector<ACCEL>>& AccelTemplates()
{
    static std::map<UINT, std::vector<ACCEL>> table;
    return table;
}
inline std::map<UINT, const char*>& StringTable()
{
    static std::map<UINT, const char*> table;
    return table;
}
inline const DialogTemplate* FindDialogTemplate(UINT id)
{
    auto it = DialogTemplates().find(id);
    return it == DialogTemplates().end() ? nullptr : it->second;
}

// Registering an id again replaces what it named. A template is kept by address: it
// must outlive its use.
void RegisterDialogTemplate(const DialogTemplate& t);
void RegisterMenu(UINT id, std::vector<MenuTemplate> items);
void RegisterAccelerators(UINT id, std::vector<ACCEL> entries);
void RegisterStrings(std::initializer_list<std::pair<UINT, const char*>> strings);

} // namespace platform

// String resource nID; FALSE (and rString empty) when there is none.
BOOL AfxLoadString(UINT nID, CString& rString);
// Icon resource nID (shared, never freed); nullptr when there is none.
HICON LoadIconResource(UINT nID);
