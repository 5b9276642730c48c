// platform/Png.cpp
#include "platform/Png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/PngDeflate.h"

// Files are written here, chunk by chunk around our own image data (see PngDeflate.h),
// and read with libpng.
//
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

// The image data goes in chunks of at most this size: a chunk's length must stay below
// 2^31, and readers join any number of chunks.
constexpr size_t kIdatBytes = 1 << 18;

void PutBigEndian(uint32_t n, uint8_t* p) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(n >> (24 - 8 * i));
}

// Length, type, data, and the CRC-32 of type and data.
bool WriteChunk(FILE* pFile, const char (&szType)[5], const uint8_t* pData, size_t nBytes) {
    uint8_t head[8], tail[4];
    PutBigEndian(static_cast<uint32_t>(nBytes), head);
    std::memcpy(head + 4, szType, 4);
    uLong nCrc = crc32(0, head + 4, 4);
    if (nBytes) nCrc = crc32(nCrc, pData, static_cast<uInt>(nBytes));
    PutBigEndian(static_cast<uint32_t>(nCrc), tail);
    return std::fwrite(head, 1, 8, pFile) == 8 &&
           (!nBytes || std::fwrite(pData, 1, nBytes, pFile) == nBytes) &&
           std::fwrite(tail, 1, 4, pFile) == 4;
}

// Signature, header (8-bit RGB, no interlace), the image data, end.
bool WriteChunks(FILE* pFile, const CBitmap& bitmap, const std::vector<uint8_t>& data) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t header[13] = {0, 0, 0, 0, 0, 0, 0, 0, 8, 2, 0, 0, 0};
    PutBigEndian(static_cast<uint32_t>(bitmap.Width()), header);
    PutBigEndian(static_cast<uint32_t>(bitmap.Height()), header + 4);
    if (std::fwrite(kSignature, 1, 8, pFile) != 8 || !WriteChunk(pFile, "IHDR", header, 13))
        return false;
    for (size_t i = 0; i < data.size(); i += kIdatBytes)
        if (!WriteChunk(pFile, "IDAT", data.data() + i, std::min(kIdatBytes, data.size() - i)))
            return false;
    return WriteChunk(pFile, "IEND", nullptr, 0);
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
    try {
        std::vector<uint8_t> data;
        DeflatePngRows(bitmap, &data);
        FilePtr pFile(std::fopen(strPath.c_str(), "wb"));
        if (!pFile) return false;
        const bool bOk = WriteChunks(pFile.get(), bitmap, data);
        const bool bClosed = std::fclose(pFile.release()) == 0;
        return bOk && bClosed;
    } catch (...) {  // no memory for the image data
        return false;
    }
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
