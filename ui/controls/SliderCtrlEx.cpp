/*
 * Reports slider positions from custom draw. Each prepaint notification reflected from the parent
 * compares the current position with the last one reported. When a callback is set and the two
 * differ, it calls the callback with its owner, the caller's value, the position and the button
 * state kept by the button handlers.
 */
#include "ui/controls/SliderCtrlEx.h"

CSliderCtrlEx::CSliderCtrlEx() = default;
CSliderCtrlEx::~CSliderCtrlEx() = default;

void CSliderCtrlEx::SetRange(int nMin, int nMax, BOOL bRedraw) { CSliderCtrl::SetRange(nMin, nMax, bRedraw); }

void CSliderCtrlEx::SetPosCallback(PosCallback pfn, CWnd* pWnd, UINT_PTR nValue)
{
    m_pfnPosCallback = pfn;
    m_pCallbackWnd = pWnd;
    m_nCallbackValue = nValue;
}

BOOL CSliderCtrlEx::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (message != WM_NOTIFY || !hdr || hdr->code != NM_CUSTOMDRAW)
        return CSliderCtrl::OnChildNotify(message, wParam, lParam, pResult);
    auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(lParam);
    if (cd->dwDrawStage == CDDS_PREPAINT) {
        int pos = GetPos();
        // m_nLastPos starts at kNoPos, so the first prepaint after a callback is set reports; with
        // no callback, nothing is recorded.
        if (m_pfnPosCallback && pos != m_nLastPos) {
            m_nLastPos = pos;
            m_pfnPosCallback(m_pCallbackWnd, m_nCallbackValue, pos, m_bLButtonDown);
        }
    }
    // Every custom-draw stage is answered here and drawing is left to the default.
    if (pResult) *pResult = CDRF_DODEFAULT;
    return TRUE;
}

void CSliderCtrlEx::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The flag is set before the base handler, which may move the thumb and repaint during the
    // press.
    m_bLButtonDown = TRUE;
    CSliderCtrl::OnLButtonDown(nFlags, point);
}

void CSliderCtrlEx::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_bLButtonDown = FALSE;
    CSliderCtrl::OnLButtonUp(nFlags, point);
}
