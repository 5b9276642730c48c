// typeset/Typesetter.h
#pragma once
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DC.h"
#include "platform/Types.h"
#include "render/DibSurface.h"
#include "typeset/CellRules.h"
#include "typeset/GlyphPainter.h"

class CTatebonDoc;

// A cell of a page as rich typesetting keeps it until the walk has ended: a body
// character (placed or hung), a 縦中横 group, or a gaiji's character.
struct PlacedCell {
    enum Kind : uint8_t { kBody, kGroup, kGaiji };
    Kind kind = kBody;
    int nColumn = 0, nRow = 0;
    char16_t chars[3] = {};  // the character, or the group's; a gaiji's ※
    int nCount = 1;
    char32_t codePoints[2] = {};  // a gaiji's
    int nCodePoints = 0;
    bool bHeading = false;  // drawn in the heading face
    // The text the cell stands for: the character, the group's, or the gaiji's ※ with
    // its annotation. A quoted heading names whole cells by it.
    int32_t nTextOffset = 0, nTextLength = 1;
};

// The view's settings that typesetting reads; the view copies its members in.
struct TypesetSettings {
    bool bShowRuby = true, bLargeRuby = false, bBlackRuby = false, bWideLineSpacing = false;
    bool bKeepLastLine = false, bHideAnnotations = false;
    bool bRich = false;  // "AOZORA"/"RICH": typeset the annotations of real books
};

// Vertical typesetting of one page: the page grid and the two fonts, the body glyphs
// (upright, turned or shifted), ruby through a cache of reduced glyphs, emphasis marks
// and notes, and the layout of a whole page through the shared cell-rule walk.
//
// The grid, in pixels of the page surface: a cell is w x h (the extent of 亀 in the body
// font), a ruby glyph at double size rx x ry; g = rx / 2 + 1 (+ 3 with wide line
// spacing) is the strip right of each column that holds its ruby and marks. Columns c
// count from the right edge R of the text area, column c starting at x = R - (c + 1) *
// (w + g); row k starts at y = k * h, glyphs 3 pixels lower. There are C columns of N
// ordinary cells and one hanging cell, row N. Every division drops the fraction.
//
// Threads: ComputeLayoutMetrics, ClearRubyCache and SetBlackRuby run on the
// user-interface thread while the paginator and the renderer are idle (SetBlackRuby
// and m_bRubyCacheStale excepted, see there); every drawing operation and LayoutPage
// run on the page renderer's thread, one call at a time. The members are public under
// the names the view has always used for them; only the typesetter writes them, but
// for the two atomics below.
class CTypesetter {
public:
    // nullptr: paint with DrawText in the selected fonts.
    explicit CTypesetter(std::unique_ptr<IGlyphPainter> pPainter = nullptr);
    ~CTypesetter();
    CTypesetter(const CTypesetter&) = delete;
    CTypesetter& operator=(const CTypesetter&) = delete;

    // Reads "FONT"/"BODY", "RUBY" and "NAME", makes both fonts, measures them and
    // computes the grid for the text area rcText (width W, height H, right edge R):
    // C = W / (w + g), N = H / h - 1 (0 when h is 0). Values below 1 are kept, but such
    // a grid holds no text and LayoutPage draws nothing. The body image kept between
    // glyphs is dropped; the ruby cache is resized and emptied when the ruby metrics
    // change. Clears m_bRubySeen.
    void ComputeLayoutMetrics(const TypesetSettings& s, const CRect& rcText);
    // C, N and the two walk settings, for StartPagination.
    WalkGrid Grid() const;

    // Draws ch into cell (c, k) of the page behind dc; k may be N (the hanging cell).
    // ー and - are drawn as ｜; spaces draw nothing. Characters below U+3041 (but
    // 、。’”々) and （）［］ are turned 90 degrees clockwise; small hiragana and 、。 are
    // moved toward the top-right corner of the cell.
    void DrawBodyGlyph(CDC& dc, int c, int k, char16_t ch);
    // Rich typesetting: draws a 縦中横 group (1 to 3 letters or digits, full-width ones
    // as half-width) upright and side by side, centred in the h x h box of cell (c, k),
    // in the body face (or the heading face) at the largest pixel size up to the
    // body's whose advances in that face together fit the cell's width w.
    void DrawGroup(CDC& dc, int c, int k, std::u16string_view chars, bool bHeadingFace = false);
    // Rich typesetting: draws the character of a gaiji (one or two code points) into
    // cell (c, k): one in the BMP that the body font or its fallback has by the body
    // glyph rules, any other upright in the cell, from the body font or else the font
    // fontconfig offers for it. In the heading face the heading font and its fallback
    // take the body font's place (the body glyph rules then run in the heading font the
    // caller selected into the body's work surface), and the body font comes last.
    // False, with nothing drawn, when no font has it.
    bool DrawGaiji(CDC& dc, int c, int k, const char32_t* pCodePoints, int nCount,
                   bool bHeadingFace = false);
    // Rich typesetting: 返り点 as ruby glyphs left of cell (c, k), the last at the cell's
    // bottom, those before it above; nothing while ruby is hidden.
    void DrawKaeriten(CDC& dc, int c, int k, std::u16string_view marks);
    // Rich typesetting: a font has the gaiji's first code point (DrawGaiji would draw).
    bool CanDrawGaiji(char32_t ch);
    // Rich typesetting: one kept cell, in the heading face when it is a heading's:
    // "IPAexGothic" at the body size by the same glyph rules, and where that is the
    // body font's own file, its ink doubled one pixel to the right within the cell.
    void DrawPlacedCell(CDC& dc, const PlacedCell& cell);
    // Draws text as ruby beside the base starting in cell (c, k), flowing into the next
    // column past the column's end. (c, k) = (-1, -1), no base: the glyphs are made and
    // cached but nothing is drawn. Nothing at all while ruby is not shown.
    void DrawRuby(CDC& dc, int c, int k, std::u16string_view text);
    // Acts on a hidden annotation whose following character would take cell (c, k):
    // emphasis marks beside the quoted characters, a reading note drawn as ruby, or a
    // marker cross beside the previous character (and, when longer than two characters,
    // the annotation without its ＃ as m_strPageNote).
    void DrawAnnotation(CDC& dc, int c, int k, std::u16string_view text);

    // Lays out page nPage of doc into dc, through the document's cursor. notes receives
    // the page's （※…） keys (at most 10). Unless bPrefetch: *pRenderProgress (may be
    // null) gets c * 100 / C at each column, and the start of page nPage + 1 (when it is
    // at most 4999) is recorded with StorePageStart: after the page, or with
    // keep-last-line before its last column. A grid that would never advance (C = 1
    // with keep-last-line) is drawn but records nothing; a grid without columns or rows,
    // or a page outside the page-start table, draws nothing. m_strPageNote and notes
    // are emptied first in every case. A ※［＃…］ in parentheses describes a character
    // and is not a note.
    void LayoutPage(CDC& dc, CTatebonDoc& doc, int nPage, std::vector<std::u16string>& notes,
                    bool bPrefetch, std::atomic<int>* pRenderProgress);

    // Empties the ruby glyph cache.
    void ClearRubyCache() { m_nRubyCacheCount = 0; }
    // The black-ruby command: glyphs made from now on follow it, cached ones keep their
    // colours. Safe while the renderer runs.
    void SetBlackRuby(bool bBlack) { m_bBlackRuby.store(bBlack, std::memory_order_relaxed); }

    static constexpr int kWorkSize = 100;  // the work surfaces are kWorkSize squared
    static constexpr int kRubySlots = 400;
    static constexpr int kNoteLimit = 10;

    // ---- State, under the view's names ------------------------------------------------
    // Fonts: made by ComputeLayoutMetrics, selected into the work surfaces' contexts.
    // Declared before the surfaces, so the contexts go first.
    std::unique_ptr<CFont> m_pBodyFont, m_pRubyFont;
    CFont* m_pOldBodyFont = nullptr;  // what the first selection replaced (not owned)
    CFont* m_pOldRubyFont = nullptr;
    int m_nBodySize = 0, m_nRubySize = 0;  // tenths of a point
    CSize m_sizeBody;                      // (w, h)
    CSize m_sizeRuby;                      // (rx, ry); rx is 8 while ruby is hidden
    int m_nColumnGap = 0;                  // g
    int m_nColumnsPerPage = 0;             // C
    int m_nCharsPerColumn = 0;             // N
    CRect m_rcText;                        // the text area of the last re-layout

    CDibSurface m_bodyWork;  // 100 x 100, body font selected
    CDibSurface m_rubyWork;  // 100 x 100, ruby font selected
    // The reduced ruby glyphs: slot i at ((i mod 10) * rx / 2, (i div 10) * ry / 2),
    // rx / 2 by ry / 2. 160 x 400, or larger when 400 slots of the ruby size need more.
    CDibSurface m_rubyCache;
    std::array<char16_t, kRubySlots> m_rubyCacheCodes{};  // the character in each slot
    int m_nRubyCacheCount = 0;                            // slots in use
    // Set by the font-size commands on the user-interface thread at any time; the next
    // DrawRuby empties the cache and clears it.
    std::atomic<bool> m_bRubyCacheStale{false};
    // The status line's text in place of the page number: the last plain annotation of
    // the page laid out last. Renderer thread only.
    std::u16string m_strPageNote;
    // Set by LayoutPage when it meets a 《, cleared by ComputeLayoutMetrics.
    std::atomic<bool> m_bRubySeen{false};
    // The row each column of the page laid out last starts at (an indent moves it with
    // rich typesetting); marks and crosses step back over a column's top from there.
    // Renderer thread only; sized by ComputeLayoutMetrics.
    std::vector<int> m_columnStartRows;
    // The cells of the page being laid out with rich typesetting. Renderer thread only.
    std::vector<PlacedCell> m_placedCells;
    // Quoted headings whose cells took the heading face on the page laid out last,
    // before its end (with keep-last-line, the kept column's count for the next page).
    int m_nHeadingsFaced = 0;

private:
    struct LayoutSink;

    // Metrics.
    void MakeFont(std::unique_ptr<CFont>& pFont, CFont*& pOld, CDibSurface& work, int nSize,
                  std::u16string_view face);
    void ResizeRubyCache();

    // Body glyphs.
    void DrawUpright(char16_t ch, COLORREF crBack);
    void TurnIntoCell(CDC& dc, int x, int y);
    void ShiftIntoCell(CDC& dc, int x, int y, char16_t ch);
    CRect GlyphBox() const;
    int ColumnLeft(int c) const;
    // The row column c starts at on this page (0 for a column outside it).
    int StartRowOf(int c) const {
        return c >= 0 && c < static_cast<int>(m_columnStartRows.size()) ? m_columnStartRows[c] : 0;
    }
    // The page background, "ZOOM"/"COLOR", read at each use like every colour.
    static COLORREF BackgroundColour();

    // 縦中横: the body face, or the heading face, at nPixels per em, made once per
    // metrics.
    CFont* GroupFont(int nPixels, bool bHeadingFace);
    // The heading face at the body size, made on first use after the metrics (null
    // when no font can be had).
    CFont* HeadingFont();

    // Ruby.
    int FindRubySlot(char16_t ch) const;
    int MakeRubySlot(char16_t ch);
    void ReduceIntoSlot(int nSlot);
    CPoint RubySlotOrigin(int nSlot) const;

    // Annotations.
    void DrawEmphasis(CDC& dc, int c, int k, std::u16string_view text);
    void DrawPlainAnnotation(CDC& dc, int c, int k, std::u16string_view text);

    std::unique_ptr<IGlyphPainter> m_pPainter;
    TypesetSettings m_settings;
    std::u16string m_strBodyFace;                      // "FONT"/"NAME" of the metrics
    std::vector<std::unique_ptr<CFont>> m_groupFonts;  // by pixels per em
    std::vector<std::unique_ptr<CFont>> m_headingGroupFonts;
    // Gaiji the body font lacks: the font for each character (null: none has it).
    std::vector<std::pair<char32_t, std::unique_ptr<CFont>>> m_gaijiFonts;
    CFont* GaijiFont(char32_t ch);
    std::unique_ptr<CFont> m_pHeadingFont;  // made on first use after the metrics
    bool m_bHeadingFontTried = false;
    std::atomic<bool> m_bBlackRuby{false};

    // The upright image in m_bodyWork: its character, whether it is turned, and the
    // background it was drawn on. Invalid until the first glyph after a re-layout.
    bool m_bBodyImageValid = false;
    char16_t m_chLastBody = 0;
    bool m_bLastTurned = false;
    COLORREF m_crLastBody = 0;
    // m_rubyWork is white outside the box of the ruby size (the last glyph's box).
    bool m_bRubyWorkWhite = false;
};
