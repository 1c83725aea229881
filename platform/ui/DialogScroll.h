// A dialog larger than the screen's available area, even at its smallest readable
// font, keeps its layout and scrolls inside a window that fits: Qt scroll bars at its
// right and bottom edges move every control of the dialog, as a scrolled window does.
#pragma once

#include <QObject>
#include <QSize>

class QScrollBar;
class QWidget;

namespace platform {

class DialogScroll : public QObject {
public:
    // The window of `dialog` gets the size that fits `limit`; `content` is the size its
    // template lays out. Owned by the dialog's widget.
    DialogScroll(QWidget* dialog, QSize content, QSize limit);

    // The size of the window that holds `content` within `limit`, scroll bars included.
    static QSize WindowSize(QSize content, QSize limit);
    // The scrolling of a dialog's window, nullptr when it does not scroll.
    static DialogScroll* Of(const QWidget* dialog);
    // The part of the window that the scroll bars leave for the controls.
    QSize ViewSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceBars();
    void ScrollTo(int x, int y);
    void ShowWhole(QWidget* w);

    QWidget* m_dialog;
    QSize m_content;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    int m_x = 0; // how far the controls are scrolled
    int m_y = 0;
};

} // namespace platform
