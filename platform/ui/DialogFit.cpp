/*
 * Turns a dialog template into pixels on the screen it opens on. The font comes from the
 * template's face and point size, its measured base units set the pixels per dialog unit, and
 * FitDialog shrinks units and font by one factor when the window would exceed a limit. The frame
 * expected from the window manager and the screen's available area then decide where the framed
 * window goes. The functions share no state; each reads the application font, the screens and the
 * top-level windows at the time it is called.
 */
#include "platform/ui/DialogFit.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/ui/QtInterop.h"
#include "platform/ui/Resource.h"

namespace platform {

namespace {

// Its letters average 6 pixels at 11 pixels, and its height is 13: the original's.
const char kShellFace[] = "DejaVu Sans Condensed";

bool IsShellFace(const QString& face)
{
    // An empty face counts as the shell face too, so a template that names no font gets the
    // substitute face.
    return face.isEmpty() || face.startsWith(QStringLiteral("MS Shell Dlg")) ||
           face == QStringLiteral("MS Sans Serif") || face == QStringLiteral("Microsoft Sans Serif");
}

// A title bar and thin borders: less than most window managers draw is never assumed.
const QMargins kLeastFrame(4, 28, 4, 6);

QMargins Max(const QMargins& a, const QMargins& b)
{
    return QMargins(std::max(a.left(), b.left()), std::max(a.top(), b.top()), std::max(a.right(), b.right()),
                    std::max(a.bottom(), b.bottom()));
}

QMargins FrameOf(const QWidget* w)
{
    // A hidden, unmapped or frameless window reports no margins, which callers treat as an unknown
    // frame.
    if (!w || !w->isVisible() || !w->windowHandle() || (w->windowFlags() & Qt::FramelessWindowHint)) return {};
    return w->windowHandle()->frameMargins();
}

} // namespace

QFont DialogFont(const DialogTemplate& t)
{
    QFont f = QApplication::font();
    QString face = ToQ(t.font);
    if (!IsShellFace(face)) {
        f.setFamily(face);
    } else {
        QFont shell(QString::fromLatin1(kShellFace));
        // QFontInfo gives the family actually matched, so the substitute face is only set when it
        // is installed; otherwise the application font's family stays.
        if (QFontInfo(shell).family() == shell.family()) f.setFamily(shell.family());
    }
    if (t.pointSize > 0) {
        QScreen* screen = QApplication::primaryScreen();
        double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        // For example, 8 points at 96 dpi give 8 * 96 / 72 = 10.67, rounded to 11 pixels; the size
        // is never below 1.
        f.setPixelSize(std::max(1, int(std::lround(t.pointSize * dpi / 72.0))));
    }
    return f;
}

QSize DialogBaseUnits(const QFont& font)
{
    QFontMetrics fm(font);
    int w = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing the advance of the 52 letters by 26 gives twice the average width, and adding one
    // before halving rounds halves up: 312 pixels give 12, then (12 + 1) / 2 = 6.
    return QSize(std::max((w / 26 + 1) / 2, 1), std::max(fm.height(), 1));
}

DialogScale FitDialog(int cx, int cy, const QFont& font, QSize limit, bool bScrolls)
{
    QSize base = DialogBaseUnits(font);
    DialogScale d;
    // A dialog unit is a quarter of the average width and an eighth of the height, so base units
    // of 6 x 13 give the struct's defaults, 1.5 and 1.625.
    d.unitX = base.width() / 4.0;
    d.unitY = base.height() / 8.0;
    d.fontPixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    double w = cx * d.unitX, h = cy * d.unitY;
    if (limit.isEmpty() || cx <= 0 || cy <= 0 || (std::lround(w) <= limit.width() && std::lround(h) <= limit.height()))
        return d;
    // One pixel to spare for the rounding of the edges.
    double s = std::min((limit.width() - 1) / w, (limit.height() - 1) / h);
    // The factor may not go below the one that brings the font to kMinDialogFontPixels: an
    // 11-pixel font and a factor of 0.5 give max(0.5, 8 / 11) = 0.727.
    if (bScrolls) s = std::max(s, std::min(1.0, double(kMinDialogFontPixels) / d.fontPixels));
    // With bScrolls and a font already at or below the minimum, the factor is 1, so the dialog
    // keeps its units and scrolls.
    if (s >= 1.0) return d;
    d.unitX *= s;
    d.unitY *= s;
    // The font shrinks with the units, rounded down so that texts keep their room.
    d.fontPixels = std::max(kMinDialogFontPixels, int(std::floor(d.fontPixels * s + 0.05)));
    d.scaled = true;
    return d;
}

QMargins ExpectedFrameMargins(const QWidget* owner)
{
    QMargins known = FrameOf(owner ? owner->window() : nullptr);
    if (known.isNull())
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!(known = FrameOf(w)).isNull()) break;
    // Each side takes the larger of the frame found and the least frame, so a frame found on a
    // window without a title bar still gets one.
    return Max(known, kLeastFrame);
}

QRect AvailableArea(const QWidget* owner)
{
    // The owner's screen is used only while its window is shown; otherwise the primary screen.
    QScreen* screen = owner && owner->window()->isVisible() ? owner->window()->screen() : nullptr;
    if (!screen) screen = QApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint PlaceFrame(QSize frame, QRect over, QRect area)
{
    QPoint p = over.center() - QPoint(frame.width() / 2, frame.height() / 2);
    if (!area.isValid()) return p;
    // The upper bound is applied before the lower one, so a frame wider than the area starts at
    // the area's left edge: area 0 to 1000 and a 1200-pixel frame give min(p, -200), then max(0,
    // ...) = 0.
    p.setX(std::max(area.left(), std::min(p.x(), area.left() + area.width() - frame.width())));
    p.setY(std::max(area.top(), std::min(p.y(), area.top() + area.height() - frame.height())));
    return p;
}

} // namespace platform
