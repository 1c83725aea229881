// How a dialog template becomes pixels on this screen (Qt): the dialog font, its base
// units, and the one scale that brings a window too large for the screen's available
// area inside it, both axes and the font alike.
#pragma once

#include <QFont>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;
struct DialogTemplate;

namespace platform {

// The shell dialog font stands for a face whose base units match the original 8-point
// dialog font (6 x 13 pixels at 96 dpi); other faces are asked for by name. The size is
// in whole pixels, as the original system rounds it.
QFont DialogFont(const DialogTemplate& t);

// The average width of the letters (rounded as the original system does) and the font
// height, in pixels.
QSize DialogBaseUnits(const QFont& font);

// The smallest dialog font a scaled dialog gets; below it texts would not read.
constexpr int kMinDialogFontPixels = 8;

struct DialogScale {
    double unitX = 1.5;   // pixels per horizontal dialog unit
    double unitY = 1.625; // pixels per vertical dialog unit
    int fontPixels = 11;
    bool scaled = false;
};

// The units of a cx x cy dialog-unit window drawn with `font` (which has a pixel size).
// When it is larger than `limit`, units and font shrink by one factor, so the template
// keeps its proportions and its texts keep their room; the font stops at
// kMinDialogFontPixels. With bScrolls the units stop there too, so that the texts
// still fit, and the window scrolls what is left over (DialogScroll); without it only
// the font stops. An empty limit means no screen is known.
DialogScale FitDialog(int cx, int cy, const QFont& font, QSize limit, bool bScrolls = false);

// The frame that the window manager is expected to put around a new dialog: what it put
// around the owner's window or another window of the program, and at least a title bar
// and thin borders, since no frame is known before the window is mapped.
QMargins ExpectedFrameMargins(const QWidget* owner);

// The available area of the screen a dialog of this owner opens on.
QRect AvailableArea(const QWidget* owner);

// The top left corner of a frame of the given size centred over `over`, then moved
// inside `area` (its top left corner kept visible when it is larger).
QPoint PlaceFrame(QSize frame, QRect over, QRect area);

} // namespace platform
