// platform/Png.h
#pragma once
#include <string>

class CBitmap;

// PNG files for page images and golden tests. Paths are native (bytes). Both return
// false on any failure (unreadable or malformed file, write error, empty bitmap), with
// nothing thrown; a failed read leaves the bitmap empty.

// Writes the bitmap as an 8-bit RGB PNG, replacing the file.
bool WritePng(const CBitmap& bitmap, const std::string& strPath);
// Reads any PNG (palette, grey, 16-bit and alpha are reduced to 8-bit RGB; alpha is
// dropped, not composed) into the bitmap, replacing its contents.
bool ReadPng(const std::string& strPath, CBitmap* pBitmap);
