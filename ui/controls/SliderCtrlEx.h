// CSliderCtrlEx: a trackbar that reports each position it paints with and has not
// reported yet, with whether the left button is held on it.
#pragma once

#include "platform/ui/SliderCtrl.h"

typedef void (*PosCallback)(CWnd* pWnd, UINT_PTR nValue, int nPos, BOOL bLButtonDown);

class CSliderCtrlEx : public CSliderCtrl {
public:
    static constexpr int kNoPos = -99999999;

    CSliderCtrlEx();
    ~CSliderCtrlEx() override;

    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void SetPosCallback(PosCallback pfn, CWnd* pWnd, UINT_PTR nValue);
    int GetLastReportedPos() const { return m_nLastPos; }

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;

private:
    PosCallback m_pfnPosCallback = nullptr;
    CWnd* m_pCallbackWnd = nullptr;
    UINT_PTR m_nCallbackValue = 0;
    int m_nLastPos = kNoPos;
    BOOL m_bLButtonDown = FALSE;
};
