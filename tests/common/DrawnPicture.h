// A picture as the program shows it: drawn through a memory device context.
#pragma once

#include <QImage>

#include "platform/core/Geometry.h"
#include "platform/media/CxImage.h"
#include "platform/ui/DC.h"

// Draws the picture into rect of a w x h bitmap that starts black; *drawn gets Draw's answer.
inline QImage DrawnPicture(CxImage& img, int w, int h, const CRect& rect, bool* drawn = nullptr)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&dc, w, h);
    CBitmap* old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, w, h, RGB(0, 0, 0));
    const bool ok = img.Draw(&dc, rect);
    if (drawn) *drawn = ok;
    dc.SelectObject(old);
    return bmp.GetImage().convertToFormat(QImage::Format_RGB32);
}

// The whole picture drawn at w x h.
inline QImage DrawnPicture(CxImage& img, int w, int h, bool* drawn = nullptr)
{
    return DrawnPicture(img, w, h, CRect(0, 0, w, h), drawn);
}
