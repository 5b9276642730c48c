// render/ColorStrip.cpp
#include "render/ColorStrip.h"

#include "platform/Bitmap.h"
#include "platform/Types.h"

namespace {

// Paints the colour strip pixel by pixel: the bitmap is first filled with white, then the ramp and
// fade columns are written over it, so the columns to their right need no further work.
constexpr int kRampWidth = 24, kRamps = 6, kFadeColumns = 2;

int LowComponent(int y) {
    return y < 12 ? 0x4C : y == 12 ? 0x84 : 0xA6;
}

// x must stay below 144, as larger values fall into the last ramp. At (36, 0), s = 1, t = 12 and
// lo = 76, so d = 255 - 89 = 166 and the pixel is RGB(166, 255, 76).
COLORREF RampColour(int x, int y) {
    const int s = x / kRampWidth, t = x % kRampWidth, lo = LowComponent(y);
    const int u = lo + (255 - lo) * t / kRampWidth;
    const int d = 255 - (255 - lo) * t / kRampWidth;
    switch (s) {
        case 0:
            return RGB(255, u, lo);
        case 1:
            return RGB(d, 255, lo);
        case 2:
            return RGB(lo, 255, u);
        case 3:
            return RGB(lo, d, 255);
        case 4:
            return RGB(u, lo, 255);
        default:
            return RGB(255, lo, d);
    }
}

// Dividing by one more than the column count keeps the last fade column short of white: 76 becomes
// 135, then 195.
int Fade(int c, int j) {
    return c + (255 - c) * j / (kFadeColumns + 1);
}

}  // namespace

bool DrawColorStrip(CBitmap& bitmap) {
    if (!bitmap.Create(kColorStripWidth, kColorStripHeight)) return false;
    constexpr int nRampEnd = kRampWidth * kRamps;
    bitmap.Fill(bitmap.Rect(), RGB(255, 255, 255));
    for (int y = 0; y < kColorStripHeight; ++y) {
        for (int x = 0; x < nRampEnd; ++x)
            bitmap.SetPixel(x, y, RampColour(x, y));
        const COLORREF cr = RampColour(nRampEnd - 1, y);
        for (int j = 1; j <= kFadeColumns; ++j)
            bitmap.SetPixel(
                nRampEnd - 1 + j, y,
                RGB(Fade(GetRValue(cr), j), Fade(GetGValue(cr), j), Fade(GetBValue(cr), j)));
    }
    return true;
}
