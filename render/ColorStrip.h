// render/ColorStrip.h
#pragma once

class CBitmap;

// Bitmap 139, the colour strip of the display settings: 160 x 24 pixels. Columns 0 to
// 143 run through six hue ramps of 24 columns each (s = x / 24, t = x % 24): red to
// yellow, yellow to green, green to cyan, cyan to blue, blue to magenta, magenta to red.
// The smallest component lo is 0x4C in rows 0 to 11, 0x84 in row 12 and 0xA6 in rows
// 13 to 23; a rising component is u = lo + (255 - lo) * t / 24, a falling one
// d = 255 - (255 - lo) * t / 24. Columns 144 and 145 fade column 143 into white by a
// third and two thirds (each channel c + (255 - c) * j / 3); columns 146 to 159 are
// white. All divisions truncate. False, and the bitmap empty, when it cannot be had.
[[nodiscard]] bool DrawColorStrip(CBitmap& bitmap);

inline constexpr int kColorStripWidth = 160, kColorStripHeight = 24;
