/*
 * Implements GDI-style drawing objects and device contexts over Qt: CBitmap holds a QImage, CFont
 * a QFont with its LOGFONT, and pens and brushes only record their settings. CDC keeps pointers to
 * the selected objects, at first its own default members, and ApplyState copies pen, brush, font
 * and background to the active QPainter after each change. Without a painter, drawing calls do
 * nothing or return FALSE. A memory DC draws into the selected bitmap by beginning a painter on
 * its image in SelectObject; CPaintDC paints on a widget, and CClientDC only measures with the
 * widget's font.
 */
#include "platform/ui/DC.h"

#include <cstring>

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "platform/ui/QtInterop.h"
#include "platform/ui/Wnd.h"

using namespace platform;

// Takes the red, green and blue bytes of the COLORREF; the result is fully opaque.
static QColor ToColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// CBitmap

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    // Bitmaps come from Qt resources by number: resource 130 loads ":/res/bitmaps/130.png".
    QImage img(QStringLiteral(":/res/bitmaps/%1.png").arg(nIDResource));
    if (img.isNull()) return FALSE;
    // Converted to RGB32, the same format CreateCompatibleBitmap makes.
    m_image = img.convertToFormat(QImage::Format_RGB32);
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight)
{
    // Zero or negative sizes are refused.
    if (nWidth <= 0 || nHeight <= 0) return FALSE;
    m_image = QImage(nWidth, nHeight, QImage::Format_RGB32);
    if (m_image.isNull()) return FALSE;
    // A new QImage's pixels are uninitialised, so they are set to black.
    m_image.fill(Qt::black);
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const
{
    if (!pBitMap || m_image.isNull()) return 0;
    *pBitMap = BITMAP{};
    pBitMap->bmWidth = m_image.width();
    pBitMap->bmHeight = m_image.height();
    pBitMap->bmWidthBytes = LONG(m_image.bytesPerLine());
    return int(sizeof(BITMAP));
}

BOOL CBitmap::DeleteObject()
{
    // Returns whether there was an image to drop.
    bool had = !m_image.isNull();
    m_image = QImage();
    return had;
}

// CFont

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    LOGFONT lf;
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    // Copies at most one byte less than the array; CreateFontIndirect then terminates the last
    // byte.
    if (lpszFacename) std::strncpy(lf.lfFaceName, lpszFacename, sizeof(lf.lfFaceName) - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    if (!lpLogFont) return FALSE;
    m_log = *lpLogFont;
    // Forces a terminator so a full-length face name cannot run past the array.
    m_log.lfFaceName[sizeof(m_log.lfFaceName) - 1] = '\0';
    QFont f = QApplication::font();
    // The named face comes first, with the application font's family as a fallback.
    if (m_log.lfFaceName[0]) f.setFamilies({QString::fromUtf8(m_log.lfFaceName), f.family()});
    // The cell height includes the internal leading; a character height does not. Pixel
    // sizes stand for both here.
    if (m_log.lfHeight != 0) f.setPixelSize(std::max(1, int(std::abs(m_log.lfHeight))));
    // Qt 6 weights use the same 1 to 1000 scale, so 700 gives a bold font; 0 keeps the application
    // font's weight.
    if (m_log.lfWeight > 0) f.setWeight(QFont::Weight(std::clamp(int(m_log.lfWeight), 1, 1000)));
    f.setItalic(m_log.lfItalic);
    f.setUnderline(m_log.lfUnderline);
    f.setStrikeOut(m_log.lfStrikeOut);
    // Only NONANTIALIASED_QUALITY turns smoothing off.
    f.setStyleStrategy(m_log.lfQuality == NONANTIALIASED_QUALITY ? QFont::NoAntialias : QFont::PreferAntialias);
    m_font = f;
    m_valid = true;
    return TRUE;
}

void CFont::SetQFont(const QFont& f)
{
    m_font = f;
    m_log = LOGFONT{};
    // A negative height stands for character height: a 12-pixel font gives -12, and a point-sized
    // font uses its ascent in pixels.
    m_log.lfHeight = f.pixelSize() > 0 ? -f.pixelSize() : -QFontMetrics(f).ascent();
    m_log.lfWeight = f.weight();
    m_log.lfItalic = f.italic();
    m_log.lfUnderline = f.underline();
    m_log.lfStrikeOut = f.strikeOut();
    // LOGFONT{} zeroed the array and at most its size less one byte is copied, so the name stays
    // terminated.
    std::strncpy(m_log.lfFaceName, f.family().toUtf8().constData(), sizeof(m_log.lfFaceName) - 1);
    m_valid = true;
}

int CFont::GetLogFont(LOGFONT* pLogFont) const
{
    // Gives 0 until CreateFont, CreateFontIndirect or SetQFont has run.
    if (!pLogFont || !m_valid) return 0;
    *pLogFont = m_log;
    return int(sizeof(LOGFONT));
}

BOOL CFont::DeleteObject()
{
    bool had = m_valid;
    m_valid = false;
    m_font = QFont();
    return had;
}

// Pens and brushes

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    // Only recorded; ApplyState draws PS_DASH dashed, PS_NULL not at all, and every other style
    // solid.
    m_style = nPenStyle;
    m_width = nWidth;
    m_color = crColor;
    m_valid = true;
    return TRUE;
}

BOOL CPen::DeleteObject()
{
    bool had = m_valid;
    m_valid = false;
    return had;
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    m_color = crColor;
    m_valid = true;
    return TRUE;
}

BOOL CBrush::DeleteObject()
{
    bool had = m_valid;
    m_valid = false;
    return had;
}

// CDC

CDC::CDC()
{
    // The defaults are a black one-pixel pen, a white brush and the empty default bitmap and font,
    // so the selection pointers start out non-null.
    m_defaultPen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_defaultBrush.CreateSolidBrush(RGB(255, 255, 255));
    m_pBitmap = &m_defaultBitmap;
    m_pPen = &m_defaultPen;
    m_pBrush = &m_defaultBrush;
    m_pFont = &m_defaultFont;
    // The fallback font when the selected font is empty; CPaintDC and CClientDC replace it with
    // the widget's font.
    m_baseFont = QApplication::font();
}

CDC::~CDC() { End(); }

bool CDC::Begin(QPaintDevice* pDevice)
{
    // Ends any earlier painter first; if begin fails, m_pPainter stays null and drawing does
    // nothing.
    End();
    m_ownPainter = std::make_unique<QPainter>();
    if (!m_ownPainter->begin(pDevice)) {
        m_ownPainter.reset();
        return false;
    }
    m_pPainter = m_ownPainter.get();
    // m_hDC points to this only while a painter is active.
    m_hDC = this;
    // A freshly begun painter receives the current selection.
    ApplyState();
    return true;
}

void CDC::End()
{
    if (m_ownPainter) {
        if (m_ownPainter->isActive()) m_ownPainter->end();
        m_ownPainter.reset();
    }
    m_pPainter = nullptr;
    m_hDC = nullptr;
}

// Falls back to m_baseFont when no font is selected or the selected one is empty.
QFont CDC::CurrentFont() const { return m_pFont && !m_pFont->IsNull() ? m_pFont->GetQFont() : m_baseFont; }

void CDC::ApplyState()
{
    if (!m_pPainter) return;
    const CPen* p = m_pPen;
    if (!p || p->m_style == PS_NULL) m_pPainter->setPen(Qt::NoPen);
    else {
        // Negative widths are clamped to 0.
        QPen pen(ToColor(p->m_color), std::max(p->m_width, 0));
        pen.setStyle(p->m_style == PS_DASH ? Qt::DashLine : Qt::SolidLine);
        // Widths of 0 or 1 become cosmetic pens, always one device pixel wide.
        pen.setCosmetic(p->m_width <= 1);
        m_pPainter->setPen(pen);
    }
    // A null brush pointer means no fill.
    if (!m_pBrush) m_pPainter->setBrush(Qt::NoBrush);
    else m_pPainter->setBrush(ToColor(m_pBrush->m_color));
    m_pPainter->setFont(CurrentFont());
    m_pPainter->setBackground(ToColor(m_bkColor));
    m_pPainter->setBackgroundMode(m_bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    End();
    // A memory DC starts with the default bitmap and no painter, so nothing is drawn until a real
    // bitmap is selected.
    m_isMemory = true;
    m_pBitmap = &m_defaultBitmap;
    return TRUE;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    // Only memory DCs take bitmaps; otherwise the call returns null and changes nothing.
    if (!m_isMemory || !pBitmap) return nullptr;
    CBitmap* old = m_pBitmap;
    // The painter on the old image ends before switching; the default or an empty bitmap leaves
    // the DC without a painter.
    End();
    m_pBitmap = pBitmap;
    if (pBitmap != &m_defaultBitmap && !pBitmap->IsNull()) Begin(&pBitmap->GetImage());
    return old;
}

CFont* CDC::SelectObject(CFont* pFont)
{
    CFont* old = m_pFont;
    // A null argument keeps the current selection but still returns it.
    if (pFont) m_pFont = pFont;
    ApplyState();
    return old;
}

CPen* CDC::SelectObject(CPen* pPen)
{
    CPen* old = m_pPen;
    if (pPen) m_pPen = pPen;
    ApplyState();
    return old;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    CBrush* old = m_pBrush;
    if (pBrush) m_pBrush = pBrush;
    ApplyState();
    return old;
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    // Not part of ApplyState: only DrawText uses the text colour.
    COLORREF old = m_textColor;
    m_textColor = crColor;
    return old;
}

COLORREF CDC::SetBkColor(COLORREF crColor)
{
    COLORREF old = m_bkColor;
    m_bkColor = crColor;
    ApplyState();
    return old;
}

int CDC::SetBkMode(int nBkMode)
{
    int old = m_bkMode;
    m_bkMode = nBkMode;
    ApplyState();
    return old;
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    if (!lpRect) return 0;
    QFont font = CurrentFont();
    QRect r(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
    // DT_CENTER wins over DT_RIGHT; neither means left.
    int flags = (nFormat & DT_CENTER) ? Qt::AlignHCenter : (nFormat & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical alignment applies only to single lines; multi-line text is top-aligned and wraps
    // only with DT_WORDBREAK.
    if (nFormat & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        flags |= (nFormat & DT_VCENTER) ? Qt::AlignVCenter : (nFormat & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (nFormat & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    }
    QString text = ToQ(str);
    // Measured even without a painter, so the returned height is usable for layout.
    QRect bound = QFontMetrics(font).boundingRect(r, flags, text);
    if (m_pPainter) {
        // save and restore keep the text pen from replacing the selected pen.
        m_pPainter->save();
        m_pPainter->setFont(font);
        m_pPainter->setPen(ToColor(m_textColor));
        // An opaque background fills only the part of the text's bounds inside the rectangle.
        if (m_bkMode == OPAQUE) m_pPainter->fillRect(bound.intersected(r), ToColor(m_bkColor));
        m_pPainter->drawText(r, flags, text);
        m_pPainter->restore();
    }
    return bound.height();
}

CSize CDC::GetTextExtent(const CString& str) const
{
    QFontMetrics fm(CurrentFont());
    // Width is the text's advance and height the font's line height.
    return CSize(fm.horizontalAdvance(ToQ(str)), fm.height());
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // Converts the rectangle's edges to width and height.
    if (lpRect) FillSolidRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    if (m_pPainter) m_pPainter->fillRect(QRect(x, y, cx, cy), ToColor(clr));
}

CPoint CDC::MoveTo(int x, int y)
{
    CPoint old = m_pos;
    m_pos = CPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    if (m_pPainter && m_pPen && m_pPen->m_style != PS_NULL) {
        // The end point is not drawn: stop one pixel short along the line.
        int dx = x - m_pos.x, dy = y - m_pos.y;
        // Stops one pixel short: from (0,0) to (5,0) draws to (4,0), and from (0,0) to (3,-3)
        // draws to (2,-2). A zero-length line draws nothing, but the position still moves.
        int ex = x - (dx > 0) + (dx < 0), ey = y - (dy > 0) + (dy < 0);
        if (dx != 0 || dy != 0) m_pPainter->drawLine(QPoint(m_pos.x, m_pos.y), QPoint(ex, ey));
    }
    m_pos = CPoint(x, y);
    // The position moves even when nothing could be drawn, and the result is then FALSE.
    return m_pPainter != nullptr;
}

static const QImage* SourceImage(CDC* pSrcDC, CBitmap* selected)
{
    // The source needs a non-empty selected bitmap; it does not need a painter of its own.
    if (!pSrcDC || !selected || selected->IsNull()) return nullptr;
    return &selected->GetImage();
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD)
{
    if (!m_pPainter || !pSrcDC) return FALSE;
    const QImage* src = SourceImage(pSrcDC, pSrcDC->m_pBitmap);
    if (!src) return FALSE;
    // The raster operation is ignored: pixels are copied one to one from the source rectangle.
    m_pPainter->drawImage(QPoint(x, y), *src, QRect(xSrc, ySrc, nWidth, nHeight));
    return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD)
{
    if (!m_pPainter || !pSrcDC) return FALSE;
    const QImage* src = SourceImage(pSrcDC, pSrcDC->m_pBitmap);
    if (!src) return FALSE;
    m_pPainter->save();
    // Smoothing is turned off so scaling picks nearest pixels; restore brings back the earlier
    // hint.
    m_pPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_pPainter->drawImage(QRect(x, y, nWidth, nHeight), *src, QRect(xSrc, ySrc, nSrcWidth, nSrcHeight));
    m_pPainter->restore();
    return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    if (!m_pPainter || !hIcon) return FALSE;
    // Icons are always drawn at 32 by 32.
    IconOf(hIcon).paint(m_pPainter, QRect(x, y, 32, 32));
    return TRUE;
}

// CPaintDC, CClientDC

CPaintDC::CPaintDC(CWnd* pWnd)
{
    // QPainter can begin on a widget only inside its paint event, so a CPaintDC made elsewhere has
    // no painter.
    if (pWnd && pWnd->GetWidget()) {
        m_baseFont = pWnd->GetWidget()->font();
        Begin(pWnd->GetWidget());
    }
}

// End may run again in ~CDC; a second call finds nothing to end.
CPaintDC::~CPaintDC() { End(); }

CClientDC::CClientDC(CWnd* pWnd)
{
    // Never begins a painter: it serves for measuring with the widget's font, and its drawing
    // calls do nothing.
    if (pWnd && pWnd->GetWidget()) m_baseFont = pWnd->GetWidget()->font();
}
