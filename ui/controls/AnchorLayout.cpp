/*
 * Keeps each registered control's rectangle, in dialog client coordinates, and moves or stretches
 * the controls when the dialog's client area changes size. AddAnchor registers ids and flags, Init
 * reads their starting rectangles and the starting area, and each Relayout applies the change in
 * client size since the previous call. A control anchored to one side keeps its distance to that
 * side, one anchored to both sides stretches, and one anchored to neither side moves by half the
 * change. Controls must be added before Init, and Init must run before Relayout.
 */
#include "ui/controls/AnchorLayout.h"

#include <algorithm>

CAnchorLayout::CAnchorLayout() = default;

BOOL CAnchorLayout::AddAnchor(int nId, UINT nFlags)
{
    // The table has a fixed size: once kMaxEntries is reached the control is not registered and
    // FALSE is returned.
    if (m_nCount >= kMaxEntries) return FALSE;
    ANCHORENTRY& e = m_arrEntry[m_nCount++];
    e = ANCHORENTRY{};
    e.nId = nId;
    e.nFlags = nFlags;
    return TRUE;
}

void CAnchorLayout::Init(HWND hDlg, UINT nInitFlags)
{
    // A null dialog forgets every registered control.
    if (!hDlg) {
        m_nCount = 0;
        return;
    }
    m_hDlg = hDlg;
    hDlg->GetWindowRect(&m_rcLast);
    m_rcNew = m_rcLast;
    hDlg->GetClientRect(&m_rcArea);
    for (int i = 0; i < m_nCount; ++i) {
        ANCHORENTRY& e = m_arrEntry[i];
        CWnd* child = hDlg->GetDlgItem(e.nId);
        e.hWnd = child;
        // A control the dialog lacks keeps a null handle, and Relayout skips it.
        if (!child) continue;
        CRect r;
        child->GetWindowRect(&r);
        hDlg->ScreenToClient(&r);
        e.dLeft = r.left;
        e.dTop = r.top;
        e.dRight = r.right;
        e.dBottom = r.bottom;
    }
    // Shrinks the starting area to the furthest right and bottom edges of the found controls, so
    // the first Relayout measures growth from that extent. For example, controls reaching 300 by
    // 200 give a 300 by 200 area.
    if (nInitFlags & LAYOUT_MINSIZE) {
        int maxRight = 0, maxBottom = 0;
        for (int i = 0; i < m_nCount; ++i) {
            if (!m_arrEntry[i].hWnd) continue;
            maxRight = std::max(maxRight, int(m_arrEntry[i].dRight));
            maxBottom = std::max(maxBottom, int(m_arrEntry[i].dBottom));
        }
        CRect r(m_rcLast.left, m_rcLast.top, m_rcLast.left + maxRight, m_rcLast.top + maxBottom);
        hDlg->CalcWindowRect(&r);
        m_rcLast = r;
        m_rcArea.right = m_rcArea.left + maxRight;
        m_rcArea.bottom = m_rcArea.top + maxBottom;
    }
}

CSize CAnchorLayout::ClientSizeOf(const RECT& rcWindow) const
{
    // The frame is what the window has around its client area right now: none before
    // a window manager maps it, a title bar and borders after. Only the client area
    // holds controls, so the size changes are measured on it.
    CRect win, client;
    m_hDlg->GetWindowRect(&win);
    m_hDlg->GetClientRect(&client);
    return CSize((rcWindow.right - rcWindow.left) - (win.Width() - client.Width()),
                 (rcWindow.bottom - rcWindow.top) - (win.Height() - client.Height()));
}

void CAnchorLayout::Relayout(const RECT* pNewWindowRect)
{
    if (!m_hDlg) return;
    CRect R;
    if (pNewWindowRect) R = *pNewWindowRect;
    else m_hDlg->GetWindowRect(&R);
    m_rcNew = R;
    CSize client = ClientSizeOf(R);
    // The area grows by the same amount, so the next call measures from here. Example: area 400
    // wide, new client 460, dx 60; a right-anchored control at 300..380 goes to 360..440, and an
    // unanchored one moves by 30.
    int dx = client.cx - (m_rcArea.right - m_rcArea.left);
    int dy = client.cy - (m_rcArea.bottom - m_rcArea.top);
    m_nDeltaX = dx;
    m_nDeltaY = dy;
    m_rcArea.right += dx;
    m_rcArea.bottom += dy;

    // One batch: the dialog stops painting at the first move and repaints once after
    // the last, so no control shows half-moved; nothing is allocated.
    bool batch = false;
    for (int i = 0; i < m_nCount; ++i) {
        ANCHORENTRY& e = m_arrEntry[i];
        if (!e.hWnd) continue;
        // Edges are doubles so half-steps add up: two changes of 1 move a centred control by 1,
        // not 0.
        double w = e.dRight - e.dLeft, h = e.dBottom - e.dTop;
        bool moved = false;
        if (dx != 0) {
            switch (e.nFlags & 0xC0) {
            case ANCHOR_LEFT:
                break;
            case ANCHOR_RIGHT:
                e.dLeft += dx;
                e.dRight = e.dLeft + w;
                moved = true;
                break;
            case ANCHOR_LEFT | ANCHOR_RIGHT:
                e.dRight += dx;
                moved = true;
                break;
            default:
                e.dLeft += dx / 2.0;
                e.dRight = e.dLeft + w;
                moved = true;
                break;
            }
        }
        if (dy != 0) {
            switch (e.nFlags & 0x30) {
            case ANCHOR_TOP:
                break;
            case ANCHOR_BOTTOM:
                e.dTop += dy;
                e.dBottom = e.dTop + h;
                moved = true;
                break;
            case ANCHOR_TOP | ANCHOR_BOTTOM:
                e.dBottom += dy;
                moved = true;
                break;
            default:
                e.dTop += dy / 2.0;
                e.dBottom = e.dTop + h;
                moved = true;
                break;
            }
        }
        if (!moved || !IsWindow(e.hWnd)) continue;
        if (!batch) m_hDlg->SetRedraw(FALSE);
        batch = true;
        e.hWnd->MoveWindow(int(e.dLeft), int(e.dTop), int(e.dRight - e.dLeft), int(e.dBottom - e.dTop), FALSE);
    }
    if (batch) {
        m_hDlg->SetRedraw(TRUE);
        m_hDlg->Invalidate(FALSE);
    }
    m_rcLast = m_rcNew;
}
