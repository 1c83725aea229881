// The picture class: conversion from raw BGR arrays and JPEG saving over libjpeg.
#include "platform/media/CxImage.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/core/DiagLog.h"
#include "platform/core/FileUtil.h"

namespace {

constexpr int kJpegQuality = 90;
constexpr UINT16 kDotsPerInch = 96;

// libjpeg's own error exit ends the process; ours returns to the save instead.
struct JpegErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

void JpegQuiet(j_common_ptr) {}

// Compresses into a growing vector that outlives the save, so that repeated saves of
// one size never allocate.
struct JpegVectorDest {
    jpeg_destination_mgr pub;
    std::vector<BYTE>* out;
    size_t size;
};

void DestInit(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<JpegVectorDest*>(cinfo->dest);
    d->pub.next_output_byte = d->out->data();
    d->pub.free_in_buffer = d->out->size();
}

boolean DestGrow(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<JpegVectorDest*>(cinfo->dest);
    const size_t used = d->out->size();
    try {
        d->out->resize(used * 2);
    } catch (const std::bad_alloc&) {
        cinfo->err->msg_code = JERR_OUT_OF_MEMORY;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    d->pub.next_output_byte = d->out->data() + used;
    d->pub.free_in_buffer = d->out->size() - used;
    return TRUE;
}

void DestTerm(j_compress_ptr cinfo)
{
    auto* d = reinterpret_cast<JpegVectorDest*>(cinfo->dest);
    d->size = d->out->size() - d->pub.free_in_buffer;
}

} // namespace

CxImage::CxImage(DWORD) {}

CxImage::~CxImage() = default;

void CxImage::Destroy()
{
    m_width = m_height = m_stride = 0;
    m_bits.clear();
}

bool CxImage::CreateFromArray(const BYTE* pArray, DWORD dwWidth, DWORD dwHeight, DWORD dwBitsperpixel,
                              DWORD dwBytesperline, bool bFlipImage)
{
    // The size limits keep every row and offset computation inside size_t and int.
    if (!pArray || dwBitsperpixel != 24 || dwWidth == 0 || dwHeight == 0 || dwWidth > 65535 ||
        dwHeight > 65535 || size_t(dwBytesperline) < size_t(dwWidth) * 3) {
        Destroy();
        return false;
    }
    const size_t rowBytes = size_t(dwWidth) * 3;
    const size_t stride = (rowBytes + 3) & ~size_t(3);
    if (dwWidth != m_width || dwHeight != m_height) {
        try {
            // Zeroed, so the padding at each row's end stays zero for later frames.
            m_bits.assign(stride * dwHeight, 0);
        } catch (const std::bad_alloc&) {
            Destroy();
            m_bits.shrink_to_fit();
            return false;
        }
        m_width = dwWidth;
        m_height = dwHeight;
        m_stride = DWORD(stride);
    }
    for (size_t r = 0; r < dwHeight; ++r) {
        const size_t src = bFlipImage ? dwHeight - 1 - r : r;
        std::memcpy(m_bits.data() + r * stride, pArray + src * dwBytesperline, rowBytes);
    }
    return true;
}

bool CxImage::EncodeJpeg()
{
    // Nothing with a destructor may live in this frame: an encoder error jumps back here.
    try {
        const size_t guess = size_t(m_width) * m_height + 65536;
        if (m_jpeg.size() < guess) m_jpeg.resize(guess);
        m_rows.resize(m_height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Rows top-down for the encoder: the picture's top row is the last in memory.
    for (DWORD i = 0; i < m_height; ++i) m_rows[i] = m_bits.data() + size_t(m_height - 1 - i) * m_stride;

    jpeg_compress_struct cinfo;
    JpegErrors err;
    JpegVectorDest dest;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.pub.output_message = JpegQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);

    dest.pub.init_destination = DestInit;
    dest.pub.empty_output_buffer = DestGrow;
    dest.pub.term_destination = DestTerm;
    dest.out = &m_jpeg;
    dest.size = 0;
    cinfo.dest = &dest.pub;

    cinfo.image_width = m_width;
    cinfo.image_height = m_height;
    cinfo.input_components = 3;
    // The encoder takes the stored blue-green-red order itself, which yields the same
    // YCbCr data as handing it red, green, blue, without a copy of the picture.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kJpegQuality, FALSE);
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
    cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1;
    cinfo.X_density = kDotsPerInch;
    cinfo.Y_density = kDotsPerInch;
    cinfo.optimize_coding = FALSE;
    cinfo.smoothing_factor = 0;
    cinfo.dct_method = JDCT_ISLOW;

    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPARRAY rows = const_cast<JSAMPARRAY>(reinterpret_cast<const JSAMPLE* const*>(m_rows.data())) +
                          cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, rows, cinfo.image_height - cinfo.next_scanline);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    m_jpegSize = dest.size;
    return true;
}

bool CxImage::Save(const char* filename, DWORD imagetype, platform::FileIdentity* pWritten)
{
    if (!filename || !*filename || imagetype != CXIMAGE_FORMAT_JPG || !IsValid()) {
        DiagLog("snapshot", "%s not saved: no picture or no JPEG file name", filename ? filename : "(no name)");
        return false;
    }
    if (!EncodeJpeg()) {
        DiagLog("snapshot", "%s not saved: the JPEG encoding of the %ux%u picture failed", filename,
                unsigned(m_width), unsigned(m_height));
        return false;
    }
    // Written under a hidden name and renamed into place: whoever reads the folder (an
    // uploader, a viewer, the user's sync) never sees a partly written picture, and a
    // failed write leaves no broken one behind nor spoils the file it was to replace.
    // Pictures come many a second, so they are not synced, nor is the folder searched
    // for leftovers at each one: a camera removes its own when its stream opens. Names
    // are foreseeable and the folder may be shared: a link at the name is replaced,
    // never written through.
    const platform::WholeFileWrite snapshot{.mode = platform::kUmaskMode,
                                            .durable = false,
                                            .hidden = true,
                                            .removeLeftovers = false,
                                            .followLinks = false,
                                            .onlyOverFiles = false};
    if (platform::WriteFileAtomic(filename, m_jpeg.data(), m_jpegSize, snapshot, pWritten)) return true;
    const int err = errno; // the caller may say why too
    DiagLog("snapshot", "%s not saved: %s", filename, DiagErrnoText(err).c_str());
    errno = err;
    return false;
}
