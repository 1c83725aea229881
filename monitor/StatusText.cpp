/*
 * Renders the monitor's status text, fitting a band of the window. DrawStatusText first tries the
 * text on one line in the font already selected, then in smaller copies of that font down to
 * kMinStatusFontPixels, and last wraps it with WrapStatusText, measuring with the device context.
 * WrapStatusText and Elide work only through the measure callback, so they depend on no device.
 */
#include "monitor/StatusText.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

const char kEllipsis[] = "...";

// Drops whole characters (UTF-8 sequences) from the end until the text with "..." fits.
std::string Elide(std::string line, int width, const std::function<int(const std::string&)>& measure)
{
    while (!line.empty() && measure(line + kEllipsis) > width) {
        line.pop_back();
        while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
        while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    // Empty when even "..." alone is wider than width.
    return measure(line + kEllipsis) <= width ? line + kEllipsis : std::string();
}

} // namespace

std::vector<std::string> WrapStatusText(const std::string& text, int width, int maxLines,
                                        const std::function<int(const std::string&)>& measure)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<std::string> lines;
    // A zero or negative width or line count gives no lines at all.
    if (maxLines <= 0 || width <= 0) return lines;

    size_t next = 0;
    while (next < words.size() && int(lines.size()) < maxLines) {
        std::string line = words[next++];
        while (next < words.size() && measure(line + ' ' + words[next]) <= width) line += ' ' + words[next++];
        bool last = int(lines.size()) + 1 == maxLines;
        // A single word wider than width is cut on any line. For example, the last of two lines,
        // width 10, one unit per character, holding "gamma" then "delta": it becomes "gamma
        // delta", and Elide trims it to "gamma d...".
        if (measure(line) > width || (last && next < words.size())) {
            // The last line takes what is left, cut to its width.
            if (last)
                while (next < words.size()) line += ' ' + words[next++];
            line = Elide(line, width, measure);
        }
        lines.push_back(line);
    }
    return lines;
}

void DrawStatusText(CDC* pDC, const CString& text, const CRect& band, CFont& statusFont)
{
    const UINT oneLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    CRect rc = band;
    if (text.IsEmpty() || pDC->GetTextExtent(text).cx <= band.Width()) {
        pDC->DrawText(text, &rc, oneLine);
        return;
    }

    LOGFONT lf;
    statusFont.GetLogFont(&lf);
    CFont smaller;
    // Tries each size from one pixel under the status font down to the floor, keeping the first
    // that fits; when none fits, the floor size stays selected.
    for (int h = std::abs(int(lf.lfHeight)) - 1; h >= kMinStatusFontPixels; --h) {
        smaller.DeleteObject();
        lf.lfHeight = h;
        smaller.CreateFontIndirect(&lf);
        pDC->SelectObject(&smaller);
        if (pDC->GetTextExtent(text).cx <= band.Width()) break;
    }
    if (pDC->GetTextExtent(text).cx <= band.Width()) {
        pDC->DrawText(text, &rc, oneLine);
    } else {
        // Still too wide at the floor: the words go onto the lines the band holds.
        auto measure = [pDC](const std::string& s) { return int(pDC->GetTextExtent(CString(s.c_str())).cx); };
        // Line height is taken in the floor font; at least 1, so the division below cannot be by
        // zero.
        int lineHeight = std::max(1, int(pDC->GetTextExtent(text).cy));
        std::vector<std::string> lines =
            WrapStatusText(text.GetString(), band.Width(), std::max(1, band.Height() / lineHeight), measure);
        // Centres the block of lines: a 40-pixel band with three 12-pixel lines starts 2 pixels
        // down.
        int top = band.top + (band.Height() - int(lines.size()) * lineHeight) / 2;
        for (const std::string& line : lines) {
            CRect r(band.left, top, band.right, top + lineHeight);
            pDC->DrawText(CString(line.c_str()), &r, oneLine);
            top += lineHeight;
        }
    }
    // The status font goes back in before `smaller` is destroyed at the end of the function, so
    // the DC is not left holding a deleted font.
    pDC->SelectObject(&statusFont);
}
