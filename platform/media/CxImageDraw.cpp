// Drawing of the picture class: a nearest-pixel stretch rendered into a reused buffer
// and painted through the device context's QPainter.
#include <algorithm>
#include <vector>

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include "platform/media/CxImage.h"
#include "platform/ui/DC.h"

bool CxImage::Draw(CDC* pDC, const RECT& rect)
{
    QPainter* painter = pDC ? pDC->GetPainter() : nullptr;
    if (!painter || !painter->isActive() || !IsValid()) return false;
    const qint64 dw = qint64(rect.right) - rect.left;
    const qint64 dh = qint64(rect.bottom) - rect.top;
    if (dw <= 0 || dh <= 0 || dw > 0x7FFFFFFF || dh > 0x7FFFFFFF) return false;

    // Only the part of the rectangle that lands on the device is rendered, so a huge
    // rectangle costs no more than the device's size.
    QRect visible(rect.left, rect.top, int(dw), int(dh));
    if (QPaintDevice* dev = painter->device()) {
        bool invertible = false;
        const QTransform toLogical = painter->worldTransform().inverted(&invertible);
        if (invertible) visible &= toLogical.mapRect(QRect(0, 0, dev->width(), dev->height()));
    }
    if (visible.isEmpty()) return true;

    const int vw = visible.width(), vh = visible.height();
    try {
        m_stretch.resize(size_t(vw) * size_t(vh));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Each target pixel takes the source pixel under its centre.
    std::vector<DWORD> srcX(static_cast<size_t>(vw));
    for (int x = 0; x < vw; ++x) {
        const qint64 dx = qint64(visible.left()) - rect.left + x;
        srcX[size_t(x)] = DWORD((2 * dx + 1) * m_width / (2 * dw)) * 3;
    }
    uint32_t* out = m_stretch.data();
    for (int y = 0; y < vh; ++y) {
        const qint64 dy = qint64(visible.top()) - rect.top + y;
        const DWORD fromTop = DWORD((2 * dy + 1) * m_height / (2 * dh));
        const BYTE* row = m_bits.data() + size_t(m_height - 1 - fromTop) * m_stride;
        for (int x = 0; x < vw; ++x) {
            const BYTE* p = row + srcX[size_t(x)];
            *out++ = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    const QImage image(reinterpret_cast<const uchar*>(m_stretch.data()), vw, vh, qsizetype(vw) * 4,
                       QImage::Format_RGB32);
    painter->drawImage(visible.topLeft(), image);
    return true;
}
