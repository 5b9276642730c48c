// platform/DC.h
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Types.h"

// Drawing on bitmaps: a drawing context (CDC) with a selected bitmap, font, pen and
// brush, and the operations the reader draws with. Coordinates are pixels of the
// selected bitmap; everything is clipped to it. Text is rasterised bi-level (no
// anti-aliasing). Objects are owned by whoever created them; a context only points at
// what is selected into it, and SelectObject returns what it replaced so the caller
// can select it back before deleting its own. Selecting null changes nothing and
// returns null. An object must outlive its selection.
// A context and its objects belong to one thread at a time; different contexts may be
// used on different threads at once (the font cache behind them is shared and locked).

enum { TRANSPARENT = 1, OPAQUE = 2 };  // background modes
enum : unsigned { DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_SINGLELINE = 0x20 };
enum { PS_SOLID = 0 };
enum : uint32_t { SRCCOPY = 0x00CC0020 };

class CFontFace;  // platform/Font.cpp: a resolved face at one pixel size

class CFont {
public:
    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // A font of nPointSize tenths of a point (96 dpi: em in whole pixels = tenths x 96 /
    // 720, rounded to the nearest) in the face whose name fontconfig maps, with Japanese
    // as the language; characters the face lacks come from the best Japanese font.
    // False, and empty, for a size that is not positive or when no font can be had.
    // Fonts made again with the same name and size share one cached face.
    bool CreatePointFont(int nPointSize, std::u16string_view face);
    bool IsEmpty() const { return !m_pFace; }
    // A font of nPointSize tenths of a point in the font fontconfig offers for the
    // character ch; false, and empty, when no font has it.
    bool CreateFontForChar(char32_t ch, int nPointSize);
    // The font (or its Japanese fallback) has a glyph of its own for ch.
    bool HasGlyph(char32_t ch) const;
    const std::shared_ptr<CFontFace>& Face() const { return m_pFace; }

private:
    std::shared_ptr<CFontFace> m_pFace;
};

class CPen {
public:
    // Only PS_SOLID (false otherwise); every width draws one pixel wide.
    bool CreatePen(int nStyle, int nWidth, COLORREF cr);
    COLORREF Color() const { return m_cr; }

private:
    COLORREF m_cr = RGB(0, 0, 0);
};

class CBrush {
public:
    bool CreateSolidBrush(COLORREF cr);
    COLORREF Color() const { return m_cr; }

private:
    COLORREF m_cr = RGB(255, 255, 255);
};

class CDC {
public:
    CDC();
    ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context (pDC may be null, meaning the screen). It starts with a 1 x 1
    // stock bitmap, black text on white, OPAQUE, the default font ("System", 90 tenths
    // of a point), a black pen and a white brush.
    bool CreateCompatibleDC(CDC* pDC);

    CBitmap* SelectObject(CBitmap* pBitmap);
    CFont* SelectObject(CFont* pFont);
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CBitmap* GetSelectedBitmap() const { return m_pBitmap; }
    CFont* GetSelectedFont() const;

    int SetBkMode(int nMode);            // returns the previous mode
    COLORREF SetTextColor(COLORREF cr);  // returns the previous colour
    COLORREF SetBkColor(COLORREF cr);    // returns the previous colour

    // Text is drawn in the selected font and the text colour; with OPAQUE its box (the
    // sum of the advances by the line height) is first filled with the background
    // colour. Nothing is drawn, and text calls return 0 or false, without a font.

    // Single-line layout: the text's advance box is placed in the rectangle by the
    // format (left by default, DT_CENTER, DT_RIGHT; top by default, DT_VCENTER with
    // DT_SINGLELINE; the odd pixel of a centring stays right of or below the text),
    // and drawing is clipped to the rectangle. Returns the text height.
    int DrawText(std::u16string_view text, const CRect& rc, unsigned nFormat);
    // The text with the top-left of its line box at (x, y), clipped to pClip when given.
    // nOptions is ignored.
    bool ExtTextOutW(int x, int y, unsigned nOptions, const CRect* pClip, std::u16string_view text);
    // cx: the sum of the advances in whole pixels; cy: the line height of the face.
    bool GetTextExtentExPointW(std::u16string_view text, CSize* pSize) const;

    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF cr);

    // Plain copy of a w x h block from (xs, ys) of pSrc's bitmap to (x, y) of this one,
    // clipped at the edges of both; pSrc may be this context, and the blocks may
    // overlap. False for another rop, a negative size or a missing bitmap.
    bool BitBlt(int x, int y, int w, int h, const CDC* pSrc, int xs, int ys, uint32_t rop);
    // The source block stretched into the destination block; pixels of the key colour
    // are skipped. Each destination pixel takes the source pixel under its centre:
    // column i of wd maps to xs + (2i + 1) ws / (2 wd), rows alike. False for sizes
    // that are not positive or a missing bitmap.
    bool TransparentImage(int xd, int yd, int wd, int hd, const CDC* pSrc, int xs, int ys, int ws,
                          int hs, COLORREF crKey);

    CPoint MoveTo(int x, int y);  // returns the previous current point
    // A one-pixel line (Bresenham) in the pen's colour from the current point up to, not
    // including, (x, y), which becomes the current point. Pens are always one pixel wide.
    bool LineTo(int x, int y);
    // The rectangle (right and bottom exclusive) in the brush's colour, or the selected
    // brush's when pBrush is null.
    void FillRect(const CRect& rc, const CBrush* pBrush);

private:
    struct State;
    std::unique_ptr<State> m_pState;
    CBitmap* m_pBitmap = nullptr;
};

// A w x h bitmap for drawing with pDC (which may be null: the screen), all black.
// False, and the bitmap empty, as CBitmap::Create fails.
[[nodiscard]] bool CreateCompatibleBitmap(CBitmap* pBitmap, const CDC* pDC, int nWidth,
                                          int nHeight);

// The installed font families, each once, sorted: the families fc-list gives, each
// by its first name ("DejaVu Sans,DejaVu Sans Condensed" counts as "DejaVu Sans").
std::vector<std::u16string> EnumFontFamilies();

// What CFont::CreatePointFont(nPointSize, face) draws with, for a toolkit that loads
// the same font itself: the file of fontconfig's match with Japanese as the language
// (or of the Japanese font standing in) and the em in whole pixels. None when
// CreatePointFont would fail.
struct CFontFileInfo {
    std::string strPath;
    int nIndex = 0;  // the face within the file
    int nEmPixels = 0;
};
std::optional<CFontFileInfo> MatchPointFont(int nPointSize, std::u16string_view face);

// Forgets every rendered glyph (font matches and faces stay), so that the next text
// rasterises afresh. For benchmarks and tests; safe at any time from any thread.
void ClearGlyphCache();
