// typeset/CellRules.h
#pragma once
#include <climits>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/TatebonDoc.h"

// The markup and cell rules by which the text of a book fills a page grid: C columns
// read from the right, each with N ordinary cells and a hanging cell (row N) below
// them. WalkPage applies them to one page. Pagination and page layout both run this
// one walk, with different text sources and different sinks, so they reach the same
// page ends by construction.

namespace cellrules {

inline constexpr char16_t kRubyOpen = u'《';
inline constexpr char16_t kRubyClose = u'》';
inline constexpr char16_t kBaseMarker = u'｜';
inline constexpr char16_t kAnnotationOpen = u'［';
inline constexpr char16_t kAnnotationClose = u'］';

// 、 。 」 may not begin a column (but the first column of a page).
inline bool IsLineStartProhibited(char16_t ch) {
    return CTatebonDoc::IsLineStartProhibited(ch);
}

// A character that no cell rule treats specially once the position is past a
// column's first cell: not markup (line ends, 《》｜, and ［］ while annotations are
// hidden). Inside the column each such character simply takes a cell (the line-start
// prohibited ones only hang at the top of a column), and inside a ruby or an
// annotation it is simply text. The walk may pass over a run of them at once.
inline bool IsPlain(char16_t ch, bool bHideAnnotations) {
    if (static_cast<char16_t>(ch - 0x3040) < 0xFF00 - 0x3040) return true;  // kana, kanji
    switch (ch) {
        case u'\n':
        case u'\r':
        case kRubyOpen:
        case kRubyClose:
        case kBaseMarker:
            return false;
        case kAnnotationOpen:
        case kAnnotationClose:
            return !bHideAnnotations;
        default:
            return true;
    }
}

// May form an unmarked ruby base: A-z (with the six signs between Z and a), 々, and
// U+4000..U+FE00. Kana, 〆, 〇, digits and punctuation are not.
inline bool IsBaseCharacter(char16_t ch) {
    return (ch >= 0x0041 && ch <= 0x007A) || ch == 0x3005 || (ch >= 0x4000 && ch <= 0xFE00);
}

}  // namespace cellrules

// A cell of the page grid: column from the right edge, row from the top. Row N is the
// hanging cell. (-1, -1) stands for none.
struct CellPos {
    int nColumn = -1;
    int nRow = -1;
    bool IsNone() const { return nColumn < 0; }
    friend bool operator==(const CellPos&, const CellPos&) = default;
};

struct WalkGrid {
    int nColumns = 0;  // C
    int nChars = 0;    // N, ordinary cells per column
    bool bKeepLastLine = false;
    bool bHideAnnotations = false;
    // Typesets the annotations of real books (indents, breaks, 縦中横, gaiji, ...);
    // without it the walk follows the plain rules alone.
    bool bRich = false;

    // Cells to put text in.
    bool HoldsText() const { return nColumns >= 1 && nChars >= 1; }
    // Each page begins after the one before: with keep-last-line a single column would
    // begin the next page where this one begins.
    bool Advances() const { return HoldsText() && !(nColumns == 1 && bKeepLastLine); }
};

// A text source reads code units one at a time:
//   bool Read(char16_t& ch)         the next code unit, false at the end of the text
//   bool NextIs(char16_t ch)        the next unread code unit is ch (false at the end)
//   bool NextIsLineStartProhibited()
//   bool AtEnd()                    no code unit left
//   int32_t Position()              offset of the next unread code unit
//   int Peek(int32_t i)             the code unit at Position() + i, for any i (also
//                                   behind the position), -1 outside the text
//
// A sink receives the outcomes. Its static members choose, at compile time, what the
// walk does for it:
//   kTracksBase        compute ruby base starts (only RubyComplete uses them)
//   kStopsAtTextEnd    end the page at a column start once the text has ended, rather
//                      than walking the remaining columns (which read nothing)
//   kWalksKeptColumn   with keep-last-line, walk the last column after its start was
//                      reported as the next page's start
//   kPageEndOnly       every outcome but PageEnd is ignored (lets the walk skip runs
//                      of plain characters when the source can)
// and its members are called in text order:
//   ColumnStart(c)               column c begins (before anything else of it)
//   Place(ch, c, k)              ch takes cell (c, k)
//   Hang(ch, c, N)               ch goes into the hanging cell of column c
//   RubyMet()                    a 《: the ruby text starts empty
//   RubyChar(ch)                 ch is appended to the ruby text
//   RubyComplete(base)           a 》 (base is none when no base was found)
//   AnnotationChar(ch)           ch is appended to the annotation text
//   AnnotationComplete(c, k)     a hidden ［…］ closed with a non-empty text at (c, k);
//                                the annotation text starts empty again
//   PageEnd(pos[, state])        the next page begins at pos, in the walk state state
//                                (a sink takes the state by declaring the second
//                                parameter)
// The walk itself never allocates.

namespace cellrules {

template <class Source, class Sink>
class CPageWalk {
public:
    // nState: the state the page starts in, as an earlier walk reported it at this
    // page's start (0 for the first page).
    CPageWalk(Source& src, Sink& sink, const WalkGrid& grid, uint64_t nState = 0)
        : m_src(src), m_sink(sink), m_grid(grid) {
        if (m_grid.bRich) m_rich = RichState::Unpack(nState);
    }

    void Run() {
        const int C = m_grid.nColumns;
        for (int c = 0; c < C; ++c) {
            m_sink.ColumnStart(c);
            if (m_grid.bKeepLastLine && c == C - 1) {
                ReportPageEnd();
                if constexpr (!Sink::kWalksKeptColumn) return;
            }
            if constexpr (Sink::kStopsAtTextEnd) {
                if (m_src.AtEnd()) break;
            }
            WalkColumn(c);
        }
        if (!m_grid.bKeepLastLine) ReportPageEnd();
    }

private:
    // What outlives a page in rich typesetting, packed into the page start's word.
    struct RichState {
        static RichState Unpack(uint64_t) { return {}; }
        uint64_t Pack() const { return 0; }
    };

    void ReportPageEnd() {
        const uint64_t nState = m_grid.bRich ? m_rich.Pack() : 0;
        if constexpr (requires { m_sink.PageEnd(int32_t{}, uint64_t{}); })
            m_sink.PageEnd(m_src.Position(), nState);
        else
            m_sink.PageEnd(m_src.Position());
    }

    // A sink that only wants the page end, over a source that can pass over runs of
    // plain characters, lets the walk skip them: they change nothing but the row.
    static constexpr bool kSkipsPlainRuns = Sink::kPageEndOnly && requires(Source & s) {
        s.SkipPlain(1, false);
    };

    void WalkColumn(int c) {
        const int N = m_grid.nChars;
        m_bPageEndPending = false;
        m_bBaseMarker = false;
        int k = 0;
        char16_t ch;
        while (k < N || (k == N && m_bPageEndPending)) {
            if constexpr (kSkipsPlainRuns) SkipPlainRun(c, k);
            if (!m_src.Read(ch)) return;
            if (!Apply(ch, c, k)) return;
        }
    }

    // Plain characters between a column's first and last ordinary cell take a cell
    // each; in a ruby or an annotation they are text. The first cell (where 、。」 may
    // hang) and the last (where what follows decides the column's end) are left to
    // the rules.
    void SkipPlainRun(int c, int& k) {
        const bool bHide = m_grid.bHideAnnotations;
        if (m_bAnnotation) {
            m_bAnnotationText |= m_src.SkipPlain(INT32_MAX, bHide) > 0;
        } else if (m_bRuby) {
            m_src.SkipPlain(INT32_MAX, bHide);
        } else if ((k > 0 || c == 0) && k < m_grid.nChars - 1) {
            k += m_src.SkipPlain(m_grid.nChars - 1 - k, bHide);
        }
    }

    // One code unit by the first rule that matches; false when the column ends.
    bool Apply(char16_t ch, int c, int& k) {
        switch (ch) {
            case kRubyOpen:
                m_bRuby = true;
                m_sink.RubyMet();
                return true;
            // A line end ends any ruby base, also where it is ignored at the top of a
            // column: a ruby on the next line never reaches back over it.
            case u'\n':
                m_base = {};
                return k == 0;  // ignored at the top, else the column ends
            case u'\r':
                m_base = {};
                if (k != 0) ++k;  // a blank cell
                return true;
            case kRubyClose:
                m_sink.RubyComplete(m_base);
                m_bRuby = false;
                m_base = {};
                m_bBaseMarker = false;
                return !m_bPageEndPending;
            case kBaseMarker:
                m_base = {c, k};
                m_bBaseMarker = true;
                return true;
            case kAnnotationOpen:
                if (!m_grid.bHideAnnotations) break;
                m_bAnnotation = true;
                return true;
            case kAnnotationClose:
                if (!m_grid.bHideAnnotations) break;
                if (m_bAnnotation) {
                    if (m_bAnnotationText) m_sink.AnnotationComplete(c, k);
                    m_bAnnotationText = false;
                    m_bAnnotation = false;
                }
                return !m_bPageEndPending;
            default:
                break;
        }
        if (m_bAnnotation) {
            m_bAnnotationText = true;
            m_sink.AnnotationChar(ch);
            return true;
        }
        if (m_bRuby) {
            m_sink.RubyChar(ch);
            return true;
        }
        return Body(ch, c, k);
    }

    bool Body(char16_t ch, int c, int& k) {
        if constexpr (Sink::kTracksBase) TrackBase(ch, c, k);
        if (c > 0 && k == 0 && IsLineStartProhibited(ch)) {
            m_sink.Hang(ch, c - 1, m_grid.nChars);
            return true;
        }
        m_sink.Place(ch, c, k);
        if (++k != m_grid.nChars) return true;
        // The last ordinary cell is filled.
        if (m_src.NextIsLineStartProhibited()) {
            char16_t hung;
            m_src.Read(hung);
            m_sink.Hang(hung, c, m_grid.nChars);
            m_base = {};
            return false;
        }
        if (c == m_grid.nColumns - 1 &&
            (m_src.NextIs(kRubyOpen) || (m_grid.bHideAnnotations && m_src.NextIs(kAnnotationOpen))))
            m_bPageEndPending = true;  // the page ends after the closing bracket
        return m_bPageEndPending;
    }

    void TrackBase(char16_t ch, int c, int k) {
        if (IsBaseCharacter(ch)) {
            if (m_base.IsNone() && !m_bBaseMarker) m_base = {c, k};
        } else if (!m_bBaseMarker) {
            m_base = {};
        }
    }

    Source& m_src;
    Sink& m_sink;
    const WalkGrid m_grid;
    bool m_bRuby = false;
    bool m_bAnnotation = false;
    bool m_bAnnotationText = false;  // the open annotation has text
    bool m_bBaseMarker = false;
    bool m_bPageEndPending = false;
    CellPos m_base;
    RichState m_rich;
};

}  // namespace cellrules

// Walks one page from the source's position: the plain walk state clear, and with
// rich typesetting in the state nState the walk of the page before reported.
template <class Source, class Sink>
void WalkPage(Source& src, Sink& sink, const WalkGrid& grid, uint64_t nState = 0) {
    cellrules::CPageWalk<Source, Sink>(src, sink, grid, nState).Run();
}

// Sinks that keep only where the next page begins, in the two orders of the walk.
struct CNextStartSinkBase {
    int32_t nNextStart = -1;  // -1: the walk reported no page end
    uint64_t nNextState = 0;
    void ColumnStart(int) {}
    void Place(char16_t, int, int) {}
    void Hang(char16_t, int, int) {}
    void RubyMet() {}
    void RubyChar(char16_t) {}
    void RubyComplete(CellPos) {}
    void AnnotationChar(char16_t) {}
    void AnnotationComplete(int, int) {}
    void PageEnd(int32_t nPos, uint64_t nState) {
        nNextStart = nPos;
        nNextState = nState;
    }
};

// Pagination's order: the page ends where the text does, and with keep-last-line at
// the start of the last column, which is not walked.
struct CPaginationOrderSink : CNextStartSinkBase {
    static constexpr bool kTracksBase = false;
    static constexpr bool kStopsAtTextEnd = true;
    static constexpr bool kWalksKeptColumn = false;
    static constexpr bool kPageEndOnly = true;
};

// Page layout's order: every column is walked, the kept one too, one code unit at a
// time as layout reads them.
struct CLayoutOrderSink : CNextStartSinkBase {
    static constexpr bool kTracksBase = true;
    static constexpr bool kStopsAtTextEnd = false;
    static constexpr bool kWalksKeptColumn = true;
    static constexpr bool kPageEndOnly = false;
};

// Reads the text by position, with no cursor: the paginator's source.
class CBufferSource {
public:
    CBufferSource(const char16_t* pText, int32_t nLength, int32_t nPos = 0)
        : m_p(pText + nPos), m_pBegin(pText), m_pEnd(pText + nLength) {}
    bool Read(char16_t& ch) {
        if (m_p == m_pEnd) return false;
        ch = *m_p++;
        return true;
    }
    bool NextIs(char16_t ch) const { return m_p != m_pEnd && *m_p == ch; }
    bool NextIsLineStartProhibited() const {
        return m_p != m_pEnd && cellrules::IsLineStartProhibited(*m_p);
    }
    bool AtEnd() const { return m_p == m_pEnd; }
    int32_t Position() const { return static_cast<int32_t>(m_p - m_pBegin); }
    int Peek(int32_t i) const {
        // Compared as distances, so no pointer outside the text is ever formed.
        if (i >= 0 ? i >= m_pEnd - m_p : -static_cast<int64_t>(i) > m_p - m_pBegin) return -1;
        return m_p[i];
    }
    // Passes over up to nMax plain characters (cellrules::IsPlain); returns how many.
    int32_t SkipPlain(int32_t nMax, bool bHideAnnotations) {
        const char16_t* const pStart = m_p;
        const char16_t* const pLimit = m_pEnd - m_p > nMax ? m_p + nMax : m_pEnd;
#if defined(__SSE2__)
        m_p = SkipPlainBlocks(m_p, pLimit, m_pEnd, bHideAnnotations);
#endif
        while (m_p != pLimit && cellrules::IsPlain(*m_p, bHideAnnotations))
            ++m_p;
        return static_cast<int32_t>(m_p - pStart);
    }

private:
#if defined(__SSE2__)
    // Eight code units at a time: the markup characters are few, so a block holds none
    // of them far more often than not. A block may reach past pLimit (never past pEnd);
    // the result is clamped to pLimit. Near the end of the text the caller finishes one
    // unit at a time.
    static const char16_t* SkipPlainBlocks(const char16_t* p, const char16_t* pLimit,
                                           const char16_t* pEnd, bool bHideAnnotations) {
        const __m128i lf = _mm_set1_epi16(0x000A), cr = _mm_set1_epi16(0x000D);
        const __m128i open = _mm_set1_epi16(static_cast<short>(cellrules::kRubyOpen));
        const __m128i close = _mm_set1_epi16(static_cast<short>(cellrules::kRubyClose));
        const __m128i marker = _mm_set1_epi16(static_cast<short>(cellrules::kBaseMarker));
        const __m128i aopen =
            bHideAnnotations ? _mm_set1_epi16(static_cast<short>(cellrules::kAnnotationOpen)) : lf;
        const __m128i aclose =
            bHideAnnotations ? _mm_set1_epi16(static_cast<short>(cellrules::kAnnotationClose)) : lf;
        while (p < pLimit && pEnd - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i m = _mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr));
            m = _mm_or_si128(m, _mm_cmpeq_epi16(v, open));
            m = _mm_or_si128(m, _mm_cmpeq_epi16(v, close));
            m = _mm_or_si128(m, _mm_cmpeq_epi16(v, marker));
            m = _mm_or_si128(m, _mm_cmpeq_epi16(v, aopen));
            m = _mm_or_si128(m, _mm_cmpeq_epi16(v, aclose));
            if (const int mask = _mm_movemask_epi8(m)) {
                p += __builtin_ctz(static_cast<unsigned>(mask)) / 2;
                return p < pLimit ? p : pLimit;
            }
            p += 8;
        }
        return p < pLimit ? p : pLimit;
    }
#endif

    const char16_t* m_p;
    const char16_t* m_pBegin;
    const char16_t* m_pEnd;
};

// Reads through the document's character cursor: page layout's source. The end of the
// text is what NextChar reports through the end flag.
class CCursorSource {
public:
    explicit CCursorSource(CTatebonDoc& doc) : m_doc(doc) {}
    bool Read(char16_t& ch) {
        ch = m_doc.NextChar();
        return !m_doc.IsEnd();
    }
    bool NextIs(char16_t ch) const { return m_doc.NextIs(ch); }
    bool NextIsLineStartProhibited() const { return m_doc.NextIsLineStartProhibited(); }
    bool AtEnd() const { return m_doc.IsCursorAtEnd(); }
    int32_t Position() const { return m_doc.GetCursor(); }
    int Peek(int32_t i) const { return m_doc.Peek(i); }

private:
    CTatebonDoc& m_doc;
};
