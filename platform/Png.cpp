// platform/Png.cpp
#include "platform/Png.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Bitmap.h"

// libpng reports errors by longjmp to the setjmp in png_jmpbuf. Only plain data (no
// object with a destructor) may be created between that setjmp and the longjmp, so
// the functions below keep their C++ objects outside the jumping frame and the code
// that can jump in small functions of C data only.

namespace {

struct FileCloser {
    void operator()(FILE* p) const { std::fclose(p); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

void SilentWarning(png_structp, png_const_charp) {}
// The result says that it failed; libpng's own message would only go to stderr.
[[noreturn]] void SilentError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Page images are for looking at, not for keeping: zlib's fastest level, no row
// filters, and runs of one byte value only. On a page of black text on a plain
// background that is about five times as fast as libpng's defaults, and the runs of
// background make the file no larger. Row filters would cost a pass over every byte
// and, on bi-level pixels, only make the runs shorter.
void SetFastCompression(png_structp png) {
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
}

// Writes rows (BGR in the bitmap, turned into RGB by png_set_bgr). False on an error.
bool WriteRows(png_structp png, png_infop info, FILE* pFile, const CBitmap& bitmap,
               png_bytep* ppRows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, pFile);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()),
                 static_cast<png_uint_32>(bitmap.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    SetFastCompression(png);
    png_write_info(png, info);
    png_set_bgr(png);
    png_write_image(png, ppRows);
    png_write_end(png, info);
    return true;
}

// Reads the header and sets the transformations that give 8-bit BGR rows.
bool ReadHeader(png_structp png, png_infop info, FILE* pFile, png_uint_32* pWidth,
                png_uint_32* pHeight) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, pFile);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *pWidth = png_get_image_width(png, info);
    *pHeight = png_get_image_height(png, info);
    return png_get_rowbytes(png, info) == 3 * *pWidth;
}

bool ReadRows(png_structp png, png_infop info, png_bytep* ppRows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, ppRows);
    png_read_end(png, info);
    return true;
}

std::vector<png_bytep> RowPointers(CBitmap& bitmap) {
    std::vector<png_bytep> rows(static_cast<size_t>(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y)
        rows[static_cast<size_t>(y)] = bitmap.Bits() + static_cast<size_t>(y) * bitmap.Stride();
    return rows;
}

// Refuses images whose pixels would not fit an int-indexed bitmap.
constexpr png_uint_32 kMaxSide = 1u << 15;

}  // namespace

bool WritePng(const CBitmap& bitmap, const std::string& strPath) {
    if (bitmap.IsEmpty()) return false;
    FilePtr pFile(std::fopen(strPath.c_str(), "wb"));
    if (!pFile) return false;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // png_write_image only reads the rows; libpng's interface is not const-correct.
    std::vector<png_bytep> rows = RowPointers(const_cast<CBitmap&>(bitmap));
    const bool bOk = info && WriteRows(png, info, pFile.get(), bitmap, rows.data());
    png_destroy_write_struct(&png, &info);
    const bool bClosed = std::fclose(pFile.release()) == 0;
    return bOk && bClosed;
}

bool ReadPng(const std::string& strPath, CBitmap* pBitmap) {
    pBitmap->Destroy();
    FilePtr pFile(std::fopen(strPath.c_str(), "rb"));
    if (!pFile) return false;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    png_uint_32 nWidth = 0, nHeight = 0;
    bool bOk = info && ReadHeader(png, info, pFile.get(), &nWidth, &nHeight) &&
               nWidth <= kMaxSide && nHeight <= kMaxSide &&
               pBitmap->Create(static_cast<int>(nWidth), static_cast<int>(nHeight));
    if (bOk) {
        std::vector<png_bytep> rows = RowPointers(*pBitmap);
        bOk = ReadRows(png, info, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!bOk) pBitmap->Destroy();
    return bOk;
}
