// platform/Font.h
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Fonts behind CFont, private to platform/. Face names go through fontconfig with
// Japanese as the language; FreeType rasterises bi-level with the auto-hinter (it keeps
// the strokes of small kanji apart where the fonts' own hinting or none merges them).
//
// Sizes: em in whole pixels = tenths of a point x 96 / 720, rounded to the nearest.
// Metrics in whole pixels, from the font's units scaled to that em and rounded to the
// nearest: the advance of each glyph, the ascender, and the descender; the line height
// is ascender + descender, and text is placed with its baseline at the line box's top
// + ascender. The same numbers result whatever the hinting does to the outlines.
//
// Everything here is shared by the whole process and safe to use from any thread: one
// cache holds fontconfig's answer per face name, one FreeType face per font file and
// em size (each used under its own lock), the resolved faces and their glyphs.

// A glyph image: one byte per pixel, 1 for ink, rows top to bottom.
struct CGlyphImage {
    int nLeft = 0;  // from the pen position right to the first column
    int nTop = 0;   // from the baseline up to the first row
    int nWidth = 0, nHeight = 0;
    int nAdvance = 0;  // pen movement in whole pixels
    std::vector<uint8_t> ink;
};

class CSizedFace;  // one FreeType face at one em size

// A face name resolved at one em size: the matched font and the Japanese fallback for
// what it lacks. Immutable but for its glyph cache; shared by every CFont that asks for
// the same fonts at the same size, whatever name they used.
class CFontFace {
public:
    CFontFace(std::shared_ptr<CSizedFace> pMain, std::shared_ptr<CSizedFace> pFallback);
    ~CFontFace();
    CFontFace(const CFontFace&) = delete;
    CFontFace& operator=(const CFontFace&) = delete;

    int EmPixels() const;
    int Ascender() const;    // of the matched font, whole pixels above the baseline
    int LineHeight() const;  // ascender + descender of the matched font

    // The glyph of a code point: from the matched font, else from the fallback, else the
    // matched font's missing-glyph shape. Never null; stays valid while held.
    std::shared_ptr<const CGlyphImage> Glyph(char32_t ch);
    // The matched font or the fallback has a glyph of its own for ch.
    bool HasGlyph(char32_t ch) const;
    void ClearGlyphs();

private:
    std::shared_ptr<const CGlyphImage> Rasterise(char32_t ch) const;

    std::shared_ptr<CSizedFace> m_pMain, m_pFallback;  // fallback may be null
    std::mutex m_mutex;                                // guards m_glyphs
    std::unordered_map<char32_t, std::shared_ptr<const CGlyphImage>> m_glyphs;
};

// Whole pixels per em for a size in tenths of a point; 0 for sizes that are not positive.
int EmPixelsForPointSize(int nTenths);

// The face for that name and em size; null when fontconfig offers no usable font.
std::shared_ptr<CFontFace> FindFontFace(std::u16string_view strName, int nEmPixels);

// The file (path, face index) fontconfig matches for the name, else the Japanese font
// that stands in; none when there is neither.
std::optional<std::pair<std::string, int>> FontFileForName(std::u16string_view strName);
// A face at that em size of the font fontconfig offers for the character ch (Japanese
// preferred), without a fallback; null when no font has it. Answers are cached.
std::shared_ptr<CFontFace> FindFontFaceForChar(char32_t ch, int nEmPixels);

// The first name of every font family fontconfig lists, each once, sorted.
std::vector<std::u16string> ListFontFamilies();
