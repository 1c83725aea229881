// The picture class of the camera monitor: a 24-bit bottom-up device-independent
// bitmap in memory, drawn stretched into a device context and saved as JPEG (libjpeg).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/core/Types.h"

class CDC;
namespace platform {
struct FileIdentity;
}

enum {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_JPG = 3,
};

class CxImage {
public:
    explicit CxImage(DWORD imagetype = CXIMAGE_FORMAT_UNKNOWN);
    ~CxImage();
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;

    // Replaces the picture with a copy of a raw array of 24-bit pixels in blue, green,
    // red order, dwBytesperline bytes a row. With bFlipImage set, the array's first row
    // is the picture's top row; otherwise its bottom row. Only 24 bits per pixel are
    // taken. False, with the picture emptied, on bad arguments or when memory runs out.
    // A picture of the same size reuses its memory.
    bool CreateFromArray(const BYTE* pArray, DWORD dwWidth, DWORD dwHeight, DWORD dwBitsperpixel,
                         DWORD dwBytesperline, bool bFlipImage);

    // Stretches the whole picture into rect of the device context, sampling the nearest
    // source pixel; the aspect ratio is not kept. False when there is nothing to draw.
    bool Draw(CDC* pDC, const RECT& rect);

    // Writes the picture as a baseline JFIF file (quality 90, 4:2:0, 96 dpi), replacing
    // a file of that name at once: the name only ever shows a whole picture. A symbolic
    // link at the name is replaced itself, never followed. Only CXIMAGE_FORMAT_JPG is
    // written. False on any failure, with nothing changed on disk. pWritten, when
    // given, gets the identity of the file written.
    bool Save(const char* filename, DWORD imagetype, platform::FileIdentity* pWritten = nullptr);

    bool IsValid() const { return m_width > 0; }
    void Destroy();

private:
    bool EncodeJpeg();

    DWORD m_width = 0;
    DWORD m_height = 0;
    DWORD m_stride = 0;
    std::vector<BYTE> m_bits;        // bottom-up rows
    std::vector<BYTE> m_jpeg;        // reused encoder output
    size_t m_jpegSize = 0;
    std::vector<const BYTE*> m_rows; // reused top-down row pointers for the encoder
    std::vector<uint32_t> m_stretch; // reused stretched picture for drawing
};
