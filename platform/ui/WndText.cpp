// Window text over the widgets' own texts, keeping the bytes the program gave
// (Windows-1252 or UTF-8) beside them, and window fonts over QFont.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "platform/core/Charset.h"
#include "platform/ui/DC.h"
#include "platform/ui/QtInterop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndBridge.h"

namespace platform {

// A null pointer is read as an empty string, so callers may pass null text.
QString ToQ(const char* s) { return QString::fromStdString(ShownUtf8(s ? s : "")); }
CString FromQ(const QString& s) { return CString(s.toUtf8().toStdString()); }

// The kept bytes count only while they are a byte array that, converted as on setting, still gives
// the text the widget shows; once the user edits the text they stop matching.
bool KeptMatches(const QVariant& kept, const QString& shown)
{
    return kept.typeId() == QMetaType::QByteArray && ToQ(kept.toByteArray().constData()) == shown;
}

// While the bytes match, the program gets back exactly the bytes it gave, in its own encoding;
// otherwise it gets the shown text as UTF-8.
CString TextBack(const QString& shown, const QVariant& kept)
{
    return KeptMatches(kept, shown) ? CString(kept.toByteArray().toStdString()) : FromQ(shown);
}

CString WidgetText(const QWidget* w)
{
    if (!w) return CString();
    QVariant kept = w->property(kTextBytesProperty);
    QString shown;
    // A top-level window is read by its title, whatever its kind.
    if (w->isWindow()) shown = w->windowTitle();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w)) shown = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w)) shown = l->text();
    else if (auto* e = qobject_cast<const QLineEdit*>(w)) shown = e->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w)) shown = g->title();
    else if (auto* c = qobject_cast<const QComboBox*>(w)) {
        shown = c->currentText();
        int i = c->currentIndex();
        // For a combo box whose own kept bytes don't match, the current item's bytes are used, but
        // only when that item's text is what the box shows.
        if (!KeptMatches(kept, shown) && i >= 0 && c->itemText(i) == shown) kept = c->itemData(i, kTextBytesRole);
    } else shown = w->windowTitle();
    return TextBack(shown, kept);
}

void SetWidgetText(QWidget* w, const CString& text)
{
    if (!w) return;
    QString q = ToQ(text);
    // The bytes are kept on the widget so that WidgetText can return them unchanged while the text
    // stays as set.
    w->setProperty(kTextBytesProperty, KeptBytes(text));
    if (w->isWindow()) w->setWindowTitle(q);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(q);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(q);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(q);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(q);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // Only an editable combo box shows the given text; for any other, just the bytes are kept.
        if (c->isEditable()) c->setEditText(q);
    } else w->setWindowTitle(q);
}

} // namespace platform

using namespace platform;

// Text and font

void CWnd::SetWindowText(LPCTSTR lpszString) { SetWidgetText(m_pWidget, lpszString); }
void CWnd::GetWindowText(CString& rString) const { rString = WidgetText(m_pWidget); }

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    if (!m_pWidget || !pFont) return;
    m_pWidget->setFont(pFont->GetQFont());
    if (bRedraw) m_pWidget->update();
}

CFont* CWnd::GetFont() const
{
    if (!m_pWidget) return nullptr;
    // The CFont is made once and owned by the window, then refreshed from the widget's font on
    // each call, so callers always get the same pointer.
    if (!m_pFont) m_pFont = std::make_unique<CFont>();
    m_pFont->SetQFont(m_pWidget->font());
    return m_pFont.get();
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    // With no item of that id, nothing happens.
    if (CWnd* c = GetDlgItem(nID)) c->SetWindowText(lpszString);
}
