// CHyperLink: a static text that opens a web address (or the about box) when clicked,
// drawn in link colour with a hand cursor and the address as its tooltip.
#pragma once

#include "platform/ui/DC.h"
#include "platform/ui/Static.h"

constexpr UINT_PTR IDT_LINK_HOVER = 100;

class CHyperLink : public CStatic {
public:
    CHyperLink();
    ~CHyperLink() override;

    void SetLinkUrl(CString strUrl);
    const CString& GetLinkUrl() const { return m_strUrl; }
    void EnableUrlOpening(BOOL bOpen) { m_bOpenUrl = bOpen; }
    BOOL IsHovering() const { return m_bHover; }
    // > 32 on success, else an error code that ShowOpenError explains.
    static int OpenUrl(LPCSTR pszUrl, int nShowCmd);
    // The message ShowOpenError shows for a code.
    static CString OpenErrorText(int nCode);
    void ShowOpenError(int nCode);
    void FitToText();
    BOOL DestroyWindow() override;

protected:
    void PreSubclassWindow() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnLinkClicked();

private:
    COLORREF m_crText = RGB(0, 0, 238);
    BOOL m_bHover = FALSE;
    BOOL m_bOpenUrl = TRUE;
    CString m_strUrl;
    CFont m_fontUnderline;
    CFont m_fontPlain;
    UINT_PTR m_nHoverTimer = IDT_LINK_HOVER;
};
