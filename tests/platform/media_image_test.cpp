// The picture class: raw-array conversion into a bottom-up DIB and the JPEG file form.
#include "platform/media/CxImage.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "tests/common/DrawnPicture.h"
#include "tests/common/TempDir.h"

namespace {

// Reads the whole file as bytes; a path that cannot be opened yields an empty vector rather than
// an error.
std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(f), {});
}

// A raw BGR frame of w x h pixels with `extra` unused bytes after each row, four
// coloured quadrants: top-left red, top-right green, bottom-left blue, bottom-right white.
struct Frame {
    // stride is the distance in bytes from one row's start to the next; data holds h rows of it.
    int w, h, stride;
    std::vector<BYTE> data;
    Frame(int width, int height, int extra = 0) : w(width), h(height), stride(width * 3 + extra)
    {
        // Filling with 0xAB first leaves a non-zero value in the padding bytes after each row, so
        // a conversion that treated padding as pixels would show a wrong colour.
        data.assign(size_t(stride) * h, 0xAB);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = &data[size_t(y) * stride + size_t(x) * 3];
                // The split falls at w / 2 and h / 2, so odd sizes give the right and bottom parts
                // the extra column or row: width 5 puts x 2..4 on the right, and width 1 puts its
                // single column on the right, so it is all green or white.
                const bool right = x >= w / 2, bottom = y >= h / 2;
                const BYTE b = bottom ? 255 : 0;
                // Green is on for the whole right half; red is on when right equals bottom; blue
                // is on for the bottom half. Bottom-right gets all three, giving white.
                const BYTE g = (right && !bottom) || (right && bottom) ? 255 : 0;
                const BYTE r = (!right && !bottom) || (right && bottom) ? 255 : 0;
                p[0] = b, p[1] = g, p[2] = r;
            }
    }
};

// The JPEG file's segments, by marker, in file order.
struct Segment {
    BYTE marker;
    std::vector<BYTE> body;
};

// Returns nothing unless the file starts with FF D8. Each segment is FF, a marker byte and a
// big-endian length that counts itself but not the marker. For example, FF E0 00 10 gives a
// 14-byte body, and the next segment starts 18 bytes further on. The walk stops at a byte that is
// not FF, at a length under 2 or one running past the end, and after the scan header.
std::vector<Segment> Segments(const std::vector<BYTE>& f)
{
    std::vector<Segment> out;
    if (f.size() < 4 || f[0] != 0xFF || f[1] != 0xD8) return out;
    size_t i = 2;
    while (i + 4 <= f.size() && f[i] == 0xFF) {
        const BYTE m = f[i + 1];
        const size_t len = size_t(f[i + 2]) << 8 | f[i + 3];
        if (len < 2 || i + 2 + len > f.size()) break;
        out.push_back({m, std::vector<BYTE>(f.begin() + long(i) + 4, f.begin() + long(i + 2 + len))});
        i += 2 + len;
        if (m == 0xDA) break; // entropy-coded data follows
    }
    return out;
}

// The standard tables of the JPEG standard's annex K scaled for quality 90 (factor 20 %),
// in the zigzag order of the file.
std::vector<int> Quality90(const int (&base)[64])
{
    static const int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    std::vector<int> q(64);
    for (int k = 0; k < 64; ++k) {
        // The rounding and the floor of 1 follow the usual libjpeg scaling, where quality 90 gives
        // a factor of 200 - 2 * 90 = 20 %. Position k of the file reads base[zigzag[k]]: k = 2
        // reads base[8] = 12, giving (240 + 50) / 100 = 2.
        int v = (base[zigzag[k]] * 20 + 50) / 100;
        q[size_t(k)] = v < 1 ? 1 : v;
    }
    return q;
}

// Both tables are in natural row-by-row order; Quality90 reorders them.
const int kLuma[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                       14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                       18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                       49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const int kChroma[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                         24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                         99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                         99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Decodes a JPEG file into top-down RGB.
std::vector<BYTE> DecodeRgb(const std::string& path, int& w, int& h)
{
    std::vector<BYTE> file = ReadFile(path);
    jpeg_decompress_struct d;
    jpeg_error_mgr e;
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    // Set after jpeg_read_header, which fills in the defaults this overrides.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    w = int(d.output_width);
    h = int(d.output_height);
    std::vector<BYTE> rgb(size_t(w) * h * 3);
    while (d.output_scanline < d.output_height) {
        // Each scanline is decoded straight into its own place in the top-down buffer, one row per
        // call.
        JSAMPROW row = &rgb[size_t(d.output_scanline) * w * 3];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return rgb;
}

} // namespace

// Each pixel of the drawn picture against the frame; with the flag the frame's first
// row is the top, otherwise its bottom.
void ExpectShows(CxImage& img, const Frame& f, bool flip)
{
    // Each source pixel is found through the stride, so padding is skipped. Its blue-green-red
    // bytes are compared as red, green, blue against the drawn bitmap.
    const QImage shown = DrawnPicture(img, f.w, f.h);
    for (int y = 0; y < f.h; ++y) {
        const int src = flip ? y : f.h - 1 - y;
        for (int x = 0; x < f.w; ++x) {
            const BYTE* p = &f.data[size_t(src) * f.stride + size_t(x) * 3];
            EXPECT_EQ(shown.pixel(x, y), qRgb(p[2], p[1], p[0])) << x << "," << y;
        }
    }
}

TEST(CxImageConvert, KeepsEveryRowOfAnyStrideInOrder)
{
    struct Case {
        int w, h, extra;
        bool flip;
    };
    // Extras 5 and 1 give strides of 14 and 16 bytes; false flips read the frame bottom-up; width
    // 1 and height 3 test the odd splits.
    const Case cases[] = {
        {1, 3, 0, true}, {2, 2, 0, true}, {3, 2, 5, true}, {4, 4, 0, false}, {5, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " extra " << c.extra << " flip " << c.flip);
        Frame f(c.w, c.h, c.extra);
        CxImage img;
        ASSERT_TRUE(img.CreateFromArray(f.data.data(), DWORD(c.w), DWORD(c.h), 24, DWORD(f.stride), c.flip));
        ASSERT_TRUE(img.IsValid());
        ExpectShows(img, f, c.flip);
    }
}

TEST(CxImageConvert, AFrameOfAnotherSizeReplacesThePictureWhole)
{
    CxImage img;
    Frame big(4, 4), small(3, 2);
    ASSERT_TRUE(img.CreateFromArray(big.data.data(), 4, 4, 24, DWORD(big.stride), true));
    ASSERT_TRUE(img.CreateFromArray(big.data.data(), 4, 4, 24, DWORD(big.stride), true));
    ExpectShows(img, big, true);
    // 3 pixels a row: where the larger picture had pixel data, nothing of it shows.
    ASSERT_TRUE(img.CreateFromArray(small.data.data(), 3, 2, 24, DWORD(small.stride), true));
    ExpectShows(img, small, true);
}

TEST(CxImageConvert, RefusesBadArgumentsAndLeavesNoPicture)
{
    Frame f(4, 4);
    struct Case {
        const BYTE* data;
        DWORD w, h, bpp, stride;
    };
    // The cases are null data, zero width, zero height, 32 and 8 bits per pixel (with strides that
    // would fit them), and a stride of 11 that is shorter than 4 * 3 bytes.
    const Case cases[] = {
        {nullptr, 4, 4, 24, 12}, {f.data.data(), 0, 4, 24, 12}, {f.data.data(), 4, 0, 24, 12},
        {f.data.data(), 4, 4, 32, 16}, {f.data.data(), 4, 4, 8, 4}, {f.data.data(), 4, 4, 24, 11},
    };
    for (const Case& c : cases) {
        CxImage img;
        // Each case starts from a valid picture, so the refusal is shown to drop the previous
        // picture as well, not just to leave it alone.
        ASSERT_TRUE(img.CreateFromArray(f.data.data(), 4, 4, 24, 12, true));
        EXPECT_FALSE(img.CreateFromArray(c.data, c.w, c.h, c.bpp, c.stride, true));
        EXPECT_FALSE(img.IsValid());
        bool drawn = true;
        DrawnPicture(img, 4, 4, &drawn);
        EXPECT_FALSE(drawn) << "nothing left to draw";
    }
}

TEST(CxImageJpeg, WritesBaselineJfifAtQuality90With420And96Dpi)
{
    TempDir dir;
    const std::string path = dir.file("snap.jpg");
    Frame f(1280, 720);
    CxImage img;
    ASSERT_TRUE(img.CreateFromArray(f.data.data(), 1280, 720, 24, DWORD(f.stride), true));
    ASSERT_TRUE(img.Save(path.c_str(), CXIMAGE_FORMAT_JPG));

    const std::vector<BYTE> file = ReadFile(path);
    ASSERT_GE(file.size(), 4u);
    // A complete file ends with the end-of-image marker FF D9.
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
    const std::vector<Segment> segs = Segments(file);
    ASSERT_FALSE(segs.empty());

    // JFIF comes first: version 1.01, dots per inch, 96 x 96, no thumbnail.
    ASSERT_EQ(segs[0].marker, 0xE0);
    // The body is the JFIF tag and its zero byte, version 1.01, unit 1 (dots per inch), densities
    // 0x0060 = 96 across and down, and a thumbnail of 0 x 0.
    EXPECT_EQ(std::vector<BYTE>(segs[0].body.begin(), segs[0].body.end()),
              (std::vector<BYTE>{'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 96, 0, 96, 0, 0}));

    std::map<int, std::vector<int>> tables;
    std::vector<BYTE> sofs;
    int dhtCount = 0;
    for (const Segment& s : segs) {
        EXPECT_NE(s.marker, 0xE1) << "EXIF";
        EXPECT_NE(s.marker, 0xFE) << "comment";
        // Counts every frame-header marker from C0 to CF except C4 (Huffman tables), C8 (reserved)
        // and CC (arithmetic conditioning), so any progressive, lossless or arithmetic frame would
        // show up here.
        if (s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8 && s.marker != 0xCC)
            sofs.push_back(s.marker);
        if (s.marker == 0xDB)
            for (size_t i = 0; i + 65 <= s.body.size(); i += 65) {
                ASSERT_EQ(s.body[i] >> 4, 0) << "8-bit table";
                tables[s.body[i] & 15] = std::vector<int>(s.body.begin() + long(i) + 1, s.body.begin() + long(i) + 65);
            }
        if (s.marker == 0xC4) ++dhtCount;
        if (s.marker == 0xC0) {
            // precision 8, height, width, 3 components: Y 2x2 table 0, Cb and Cr 1x1 table 1
            EXPECT_EQ(s.body, (std::vector<BYTE>{8, 720 >> 8, 720 & 255, 1280 >> 8, 1280 & 255, 3, 1, 0x22, 0,
                                                 2, 0x11, 1, 3, 0x11, 1}));
        }
    }
    EXPECT_EQ(sofs, std::vector<BYTE>{0xC0}) << "baseline sequential, Huffman";
    EXPECT_EQ(tables[0], Quality90(kLuma));
    EXPECT_EQ(tables[1], Quality90(kChroma));
    EXPECT_GE(dhtCount, 1);

    // Standard (not optimised) Huffman tables: the luminance DC table's code counts.
    bool stdDc = false;
    for (const Segment& s : segs)
        if (s.marker == 0xC4 && s.body.size() >= 17 && s.body[0] == 0x00)
            stdDc = std::vector<BYTE>(s.body.begin() + 1, s.body.begin() + 17) ==
                    std::vector<BYTE>{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(stdDc);
}

TEST(CxImageJpeg, KeepsColoursAndOrientation)
{
    TempDir dir;
    const std::string path = dir.file("q.jpg");
    Frame f(64, 48, 7);
    CxImage img;
    ASSERT_TRUE(img.CreateFromArray(f.data.data(), 64, 48, 24, DWORD(f.stride), true));
    ASSERT_TRUE(img.Save(path.c_str(), CXIMAGE_FORMAT_JPG));
    int w = 0, h = 0;
    std::vector<BYTE> rgb = DecodeRgb(path, w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    // A tolerance of 12 allows for JPEG loss. Every sample point is 14 or more pixels from the
    // quadrant borders at x 32 and y 24, so blur from chroma subsampling along those borders does
    // not reach it. The decoder gives RGB, so p[0] is red.
    auto near = [&](int x, int y, int r, int g, int b) {
        const BYTE* p = &rgb[(size_t(y) * w + x) * 3];
        EXPECT_NEAR(p[0], r, 12) << x << "," << y;
        EXPECT_NEAR(p[1], g, 12) << x << "," << y;
        EXPECT_NEAR(p[2], b, 12) << x << "," << y;
    };
    near(10, 10, 255, 0, 0);    // top-left red
    near(50, 10, 0, 255, 0);    // top-right green
    near(10, 38, 0, 0, 255);    // bottom-left blue
    near(50, 38, 255, 255, 255);
}

TEST(CxImageJpeg, ReplacesAnExistingFileAndReportsFailures)
{
    TempDir dir;
    const std::string path = dir.file("old.jpg");
    { std::ofstream(path, std::ios::binary) << std::string(2'000'000, 'x'); }
    Frame f(32, 16);
    CxImage img;
    EXPECT_FALSE(img.Save(path.c_str(), CXIMAGE_FORMAT_JPG)) << "no picture yet";
    ASSERT_TRUE(img.CreateFromArray(f.data.data(), 32, 16, 24, DWORD(f.stride), true));
    ASSERT_TRUE(img.Save(path.c_str(), CXIMAGE_FORMAT_JPG));
    std::vector<BYTE> file = ReadFile(path);
    ASSERT_LT(file.size(), 100000u);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);

    EXPECT_FALSE(img.Save(dir.file("missing/dir/a.jpg").c_str(), CXIMAGE_FORMAT_JPG));
    EXPECT_FALSE(img.Save(dir.file("b.jpg").c_str(), CXIMAGE_FORMAT_UNKNOWN));
    // A refused format must not leave even an empty file behind.
    EXPECT_FALSE(std::ifstream(dir.file("b.jpg")).good());
    EXPECT_FALSE(img.Save(dir.path().c_str(), CXIMAGE_FORMAT_JPG)) << "a folder";
}

// A write cut short (a full disk, here a file-size limit) must leave no broken
// picture under the name and must not spoil the file it was to replace.
TEST(CxImageJpeg, AWriteCutShortLeavesTheFolderAsItWas)
{
    TempDir dir;
    const std::string old = dir.file("old.jpg");
    { std::ofstream(old, std::ios::binary) << "previous"; }
    Frame f(640, 480);
    CxImage img;
    ASSERT_TRUE(img.CreateFromArray(f.data.data(), 640, 480, 24, DWORD(f.stride), true));
    ASSERT_TRUE(img.Save(dir.file("whole.jpg").c_str(), CXIMAGE_FORMAT_JPG));
    // The first save, made before the limit is set, shows the picture is larger than 1024 bytes,
    // so the limit surely cuts the later saves short.
    const rlim_t limit = 1024;
    ASSERT_GT(ReadFile(dir.file("whole.jpg")).size(), limit);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored because its default action ends the process; ignored, a write past the
    // limit fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cut = saved;
    cut.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &cut), 0);
    const bool savedNew = img.Save(dir.file("new.jpg").c_str(), CXIMAGE_FORMAT_JPG);
    const bool replaced = img.Save(old.c_str(), CXIMAGE_FORMAT_JPG);
    // The limit and the handler are restored before any expectation, so the reads and checks below
    // and the temporary folder's removal run without the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(savedNew);
    EXPECT_FALSE(replaced);
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // Only the two earlier files remain: no new.jpg and no partial file under any other name.
    EXPECT_EQ(names, (std::vector<std::string>{"old.jpg", "whole.jpg"}));
    const std::vector<BYTE> kept = ReadFile(old);
    EXPECT_TRUE(std::string(kept.begin(), kept.end()) == "previous") << kept.size() << " bytes";
}

// Anyone who can write a shared image folder can foresee the names of coming snapshots
// and put links there, to a file or to a missing one elsewhere: a save replaces the link
// itself, and nothing outside the folder is created or changed. The hidden copy's names
// are foreseeable too. The image folder itself may be a link.
TEST(CxImageJpeg, ALinkAtTheNameIsReplacedNeverFollowed)
{
    namespace fs = std::filesystem;
    TempDir dir;
    const fs::path other = dir.path() / "other", real = dir.path() / "real", images = dir.path() / "images";
    fs::create_directories(other);
    fs::create_directories(real);
    // The images folder is a relative link to real, so a save through images must land in real.
    fs::create_directory_symlink("real", images);
    { std::ofstream(other / "kept.jpg") << "user's"; }
    Frame f(32, 16);
    CxImage img;
    ASSERT_TRUE(img.CreateFromArray(f.data.data(), 32, 16, 24, DWORD(f.stride), true));

    const std::pair<const char*, fs::path> links[] = {
        {"to-file.jpg", other / "kept.jpg"},
        {"to-missing.jpg", other / "made.jpg"},
        {"relative.jpg", "../other/kept.jpg"},
    };
    for (const auto& [name, target] : links) {
        fs::create_symlink(target, images / name);
        EXPECT_TRUE(img.Save((images / name).c_str(), CXIMAGE_FORMAT_JPG)) << name;
        // symlink_status does not follow links, so this holds only if the link itself was replaced
        // by a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real / name))) << name << " replaced by the picture";
        EXPECT_EQ(ReadFile(real / name).at(0), 0xFF) << name;
    }
    // Plants links to missing files in other at the names .hidden.jpg.<this process id>-1.part
    // through -1000.part, so any use of such a name through a link would create a copyN file in
    // other.
    for (int n = 1; n <= 1000; ++n)
        fs::create_symlink(other / ("copy" + std::to_string(n)),
                           images / (".hidden.jpg." + std::to_string(getpid()) + "-" + std::to_string(n) + ".part"));
    img.Save((images / "hidden.jpg").c_str(), CXIMAGE_FORMAT_JPG);  // saved or refused, never through a link

    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(other)) names.push_back(e.path().filename().string());
    // Nothing new in other: neither made.jpg from the link to a missing file nor any copyN from
    // the planted names.
    EXPECT_EQ(names, std::vector<std::string>{"kept.jpg"});
    const std::vector<BYTE> kept = ReadFile(other / "kept.jpg");
    EXPECT_TRUE(std::string(kept.begin(), kept.end()) == "user's") << kept.size() << " bytes";
}
