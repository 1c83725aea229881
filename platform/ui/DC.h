// A thin device context (CDC) over QPainter, with bitmaps (QImage), fonts (QFont),
// pens and brushes. Platform code may draw through GetPainter() directly.
//
// Kinds of context:
//  - CPaintDC, made inside OnPaint: draws on the window.
//  - A memory context (CreateCompatibleDC): draws into the CBitmap selected into it.
//    Select the previous bitmap back (or end the context) before the bitmap is destroyed.
//  - CClientDC: measures text with the window's font; it cannot draw outside a paint.
#pragma once

#include <memory>

#include <QFont>
#include <QImage>

#include "platform/core/CString.h"
#include "platform/ui/WinDefs.h"

class QPainter;
class CDC;

class CGdiObject {
public:
    virtual ~CGdiObject() = default;
    virtual BOOL DeleteObject() = 0;
};

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 32;
    void* bmBits = nullptr;
};

class CBitmap : public CGdiObject {
public:
    // Bitmap resource nID (":/res/bitmaps/<id>.png").
    BOOL LoadBitmap(UINT nIDResource);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const;
    BOOL DeleteObject() override;
    bool IsNull() const { return m_image.isNull(); }
    QImage& GetImage() { return m_image; }
    const QImage& GetImage() const { return m_image; }

private:
    QImage m_image;
};

constexpr int FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FF_DONTCARE = 0;

struct LOGFONT {
    LONG lfHeight = 0; // > 0: cell height, < 0: character height, in pixels
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

class CFont : public CGdiObject {
public:
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality,
                    BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    int GetLogFont(LOGFONT* pLogFont) const;
    BOOL DeleteObject() override;
    bool IsNull() const { return !m_valid; }
    const QFont& GetQFont() const { return m_font; }
    void SetQFont(const QFont& f);

private:
    QFont m_font;
    LOGFONT m_log;
    bool m_valid = false;
};

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_NULL = 5;

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL DeleteObject() override;
    int m_style = PS_SOLID;
    int m_width = 1;
    COLORREF m_color = 0;
    bool m_valid = false;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL DeleteObject() override;
    COLORREF m_color = 0;
    bool m_valid = false;
};

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr DWORD SRCCOPY = 0x00CC0020;

constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;

class CWnd;

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context; it draws once a bitmap is selected into it.
    BOOL CreateCompatibleDC(CDC* pDC);
    // Non-null while the context can draw.
    HDC GetSafeHdc() const { return m_hDC; }
    QPainter* GetPainter() const { return m_pPainter; }

    // Each returns the object selected before (the context's own default at first).
    CBitmap* SelectObject(CBitmap* pBitmap);
    CFont* SelectObject(CFont* pFont);
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);

    COLORREF SetTextColor(COLORREF crColor);
    COLORREF SetBkColor(COLORREF crColor);
    int SetBkMode(int nBkMode);

    // DT_CENTER/RIGHT (else left), DT_VCENTER/BOTTOM (else top), DT_SINGLELINE, DT_WORDBREAK. Returns
    // the height of the text.
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    CSize GetTextExtent(const CString& str) const;

    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    CPoint MoveTo(int x, int y);
    // Draws with the selected pen up to, not including, (x, y).
    BOOL LineTo(int x, int y);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                    int nSrcWidth, int nSrcHeight, DWORD dwRop);
    BOOL DrawIcon(int x, int y, HICON hIcon);

    HDC m_hDC = nullptr;

protected:
    // Starts drawing on a device (a widget during its paint, or an image).
    bool Begin(class QPaintDevice* pDevice);
    void End();
    void ApplyState();
    QFont CurrentFont() const;

    QPainter* m_pPainter = nullptr;
    std::unique_ptr<QPainter> m_ownPainter;
    CBitmap m_defaultBitmap;
    CFont m_defaultFont;
    CPen m_defaultPen;
    CBrush m_defaultBrush;
    CBitmap* m_pBitmap = nullptr;
    CFont* m_pFont = nullptr;
    CPen* m_pPen = nullptr;
    CBrush* m_pBrush = nullptr;
    QFont m_baseFont;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    CPoint m_pos;
    bool m_isMemory = false;
};

// The context of OnPaint: draws on the window being painted.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
};

// Measures with the window's font; drawing needs a paint context.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
};
