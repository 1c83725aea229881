// The monitor's status text in its band above the bottom of the window: one line in the
// status font when it fits; in a narrower window the font shrinks down to a floor, and
// then the words wrap onto the lines the band holds, the last one ending in "..." when
// the rest still does not fit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/DC.h"

// The smallest status font, in pixels: the size of the dialogs' text.
constexpr int kMinStatusFontPixels = 11;

// Draws `text` into `band` with `statusFont`, which is selected in pDC; leaves it
// selected.
void DrawStatusText(CDC* pDC, const CString& text, const CRect& band, CFont& statusFont);

// Breaks text at blanks into at most maxLines lines no wider than width as `measure`
// gives it; a word too long for a line, or words beyond the last line, end that line
// in "...".
std::vector<std::string> WrapStatusText(const std::string& text, int width, int maxLines,
                                        const std::function<int(const std::string&)>& measure);
