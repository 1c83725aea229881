// CAnchorLayout: keeps a resizable dialog's controls anchored to its edges, in exact
// double-precision arithmetic, with a fixed table of 256 entries.
#pragma once

#include "platform/ui/Wnd.h"

constexpr UINT ANCHOR_TOP = 0x10;
constexpr UINT ANCHOR_BOTTOM = 0x20;
constexpr UINT ANCHOR_LEFT = 0x40;
constexpr UINT ANCHOR_RIGHT = 0x80;
constexpr UINT LAYOUT_MINSIZE = 1;

struct ANCHORENTRY {
    int nId = 0;
    UINT nFlags = 0;
    double dTop = 0, dLeft = 0, dRight = 0, dBottom = 0; // in the dialog's client coordinates
    HWND hWnd = nullptr;
};

class CAnchorLayout {
public:
    static constexpr int kMaxEntries = 256;

    CAnchorLayout();
    // FALSE (and nothing stored) when the table is full. Comes before Init.
    BOOL AddAnchor(int nId, UINT nFlags);
    void Init(HWND hDlg, UINT nInitFlags);
    // Places every entry for the window rectangle given (screen coordinates); nullptr
    // takes the dialog's current one. The change is measured on the client area that
    // this rectangle holds with the dialog's current frame, so a frame that appears or
    // changes (mapping, maximising) moves no control. All moves of one call go out as
    // one batch.
    void Relayout(const RECT* pNewWindowRect = nullptr);

    int GetCount() const { return m_nCount; }
    const ANCHORENTRY& GetEntry(int i) const { return m_arrEntry[i]; }
    const RECT& GetArea() const { return m_rcArea; }
    const RECT& GetLastRect() const { return m_rcLast; }

private:
    CSize ClientSizeOf(const RECT& rcWindow) const;

    RECT m_rcLast{};
    RECT m_rcNew{};
    RECT m_rcArea{}; // the client area at the last layout (the reference after Init)
    int m_nDeltaX = 0;
    int m_nDeltaY = 0;
    HWND m_hDlg = nullptr;
    int m_nCount = 0;
    ANCHORENTRY m_arrEntry[kMaxEntries];
};
