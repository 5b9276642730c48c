// typeset/CellRules.h
#pragma once
#include <cstdint>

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
};

// A text source reads code units one at a time:
//   bool Read(char16_t& ch)         the next code unit, false at the end of the text
//   bool NextIs(char16_t ch)        the next unread code unit is ch (false at the end)
//   bool NextIsLineStartProhibited()
//   bool AtEnd()                    no code unit left
//   int32_t Position()              offset of the next unread code unit
//
// A sink receives the outcomes. Its static members choose, at compile time, what the
// walk does for it:
//   kTracksBase        compute ruby base starts (only RubyComplete uses them)
//   kStopsAtTextEnd    end the page at a column start once the text has ended, rather
//                      than walking the remaining columns (which read nothing)
//   kWalksKeptColumn   with keep-last-line, walk the last column after its start was
//                      reported as the next page's start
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
//   PageEnd(pos)                 the next page begins at pos
// The walk itself never allocates.

namespace cellrules {

template <class Source, class Sink>
class CPageWalk {
public:
    CPageWalk(Source& src, Sink& sink, const WalkGrid& grid)
        : m_src(src), m_sink(sink), m_grid(grid) {}

    void Run() {
        const int C = m_grid.nColumns;
        for (int c = 0; c < C; ++c) {
            m_sink.ColumnStart(c);
            if (m_grid.bKeepLastLine && c == C - 1) {
                m_sink.PageEnd(m_src.Position());
                if constexpr (!Sink::kWalksKeptColumn) return;
            }
            if constexpr (Sink::kStopsAtTextEnd) {
                if (m_src.AtEnd()) break;
            }
            WalkColumn(c);
        }
        if (!m_grid.bKeepLastLine) m_sink.PageEnd(m_src.Position());
    }

private:
    void WalkColumn(int c) {
        const int N = m_grid.nChars;
        m_bPageEndPending = false;
        m_bBaseMarker = false;
        int k = 0;
        char16_t ch;
        while (k < N || (k == N && m_bPageEndPending)) {
            if (!m_src.Read(ch)) return;
            if (!Apply(ch, c, k)) return;
        }
    }

    // One code unit by the first rule that matches; false when the column ends.
    bool Apply(char16_t ch, int c, int& k) {
        switch (ch) {
            case kRubyOpen:
                m_bRuby = true;
                m_sink.RubyMet();
                return true;
            case u'\n':
                if (k == 0) return true;
                m_base = {};
                return false;
            case u'\r':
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
};

}  // namespace cellrules

// Walks one page from the source's position with all walk state clear.
template <class Source, class Sink>
void WalkPage(Source& src, Sink& sink, const WalkGrid& grid) {
    cellrules::CPageWalk<Source, Sink>(src, sink, grid).Run();
}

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

private:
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

private:
    CTatebonDoc& m_doc;
};
