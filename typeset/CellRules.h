// typeset/CellRules.h
#pragma once
#include <climits>
#include <cstdint>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "document/TatebonDoc.h"
#include "typeset/RichForms.h"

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

// Rich typesetting: a letter or digit, half- or full-width (may form a 縦中横 group).
inline bool IsLetterOrDigit(int ch) {
    // The full-width forms lie 0xFEE0 above the ASCII ones; | 0x20 folds the case.
    const int a = ch >= u'０' ? ch - 0xFEE0 : ch < 0x80 ? ch : -1;
    return static_cast<unsigned>(a - '0') < 10 || static_cast<unsigned>((a | 0x20) - 'a') < 26;
}

inline constexpr char16_t kDoubleMark = u'″';  // the voicing of ／″＼

// Rich typesetting's plain characters: also not ［ (always looked at) nor ″ (of ／″＼).
// Letters and digits are plain here: the source's rich skip leaves those that may
// begin a 縦中横 group to the walk by looking back from where it stops.
inline bool IsPlainRich(char16_t ch) {
    return ch != kDoubleMark && IsPlain(ch, true);
}

// Not IsPlainRich: told with the fewest tests for what is not kana or kanji.
inline bool IsRichStop(char16_t ch) {
    if (ch < 0x3000) return ch == u'\n' || ch == u'\r' || ch == kDoubleMark;
    return ch == kRubyOpen || ch == kRubyClose || ch == kAnnotationOpen || ch == kAnnotationClose ||
           ch == kBaseMarker;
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
//   PlaceGroup(p, n, c, k)       rich: the n (1 to 3) characters p[0..n) of a 縦中横
//                                group take cell (c, k) together (a sink without it
//                                gets Place of the first)
//   Kaeriten(p, n)               rich: the 返り点 p[0..n) (1 to 3) of a ［＃…］ read
//   HeadingFace(b)               rich: whether the body character about to be placed
//                                or hung is inside a heading block
//   Heading(level, offset, n)    rich: a heading (level 1 大, 2 中, 3 小) whose text is
//                                the n code units at offset, quoted, is what the page
//                                placed last
//   HeadingBlock(level, offset, n)  rich: a heading block opens; its text is the n code
//                                units at offset
//   PlaceGaiji(ch, c, k, a)      rich: the ※ ch, right before the gaiji annotation a,
//                                takes cell (c, k) (a sink without it gets Place); the
//                                annotation completes next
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
// and, when the sink declares it, with rich typesetting only:
//   StartRow(c, s)               the empty column c begins at row s (again after a
//                                change of indent while it is still empty)
// The walk itself never allocates.
//
// Rich typesetting ("AOZORA"/"RICH") adds, in the same walk: the annotation forms of
// RichForms.h are hidden whatever "AOZORA"/"EXPL" says and act on the walk; an indent
// moves the row a column starts at; a page break ends the page. What outlives a page
// (indents, line state) is the state reported with its end.

namespace cellrules {

template <class Source, class Sink, bool kRich>
class CPageWalk {
public:
    // nState: the state the page starts in, as an earlier walk reported it at this
    // page's start (0 for the first page); only rich typesetting has one.
    CPageWalk(Source& src, Sink& sink, const WalkGrid& grid, uint64_t nState = 0)
        : m_src(src), m_sink(sink), m_grid(grid) {
        if constexpr (kRich) m_rich = RichState::Unpack(nState);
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
            if constexpr (kRich) {
                if (m_bBreak) {
                    // In the kept column the page end is reported already.
                    if (!(m_grid.bKeepLastLine && c == C - 1)) ReportPageEnd();
                    return;
                }
            }
        }
        if (!m_grid.bKeepLastLine) ReportPageEnd();
    }

private:
    // What outlives a page in rich typesetting, packed into the page start's word:
    // the block indent (first rows F, folded rows R), the line indent L, whether the
    // line has begun, and the alignments.
    struct RichState {
        int nFirst = 0, nFolded = 0;  // F, R
        int nLine = -1;               // L, -1: none
        bool bLineBegun = false;
        int nLineAlign = -1;   // m of 地付き / 地からm字上げ for this line, -1: none
        int nBlockAlign = -1;  // m of the ここから form, -1: none
        // A heading block: 0 none, 1 to the line end, 2 to its ［＃…見出し終わり］.
        int nHeadingBlock = 0;

        static RichState Unpack(uint64_t w) {
            RichState r;
            r.nFirst = static_cast<int>(w & 0xFF);
            r.nFolded = static_cast<int>((w >> 8) & 0xFF);
            r.nLine = static_cast<int>((w >> 16) & 0x1FF) - 1;
            r.bLineBegun = (w >> 25) & 1;
            r.nLineAlign = static_cast<int>((w >> 26) & 0x1FF) - 1;
            r.nBlockAlign = static_cast<int>((w >> 35) & 0x1FF) - 1;
            r.nHeadingBlock = static_cast<int>((w >> 44) & 0x3);
            return r;
        }
        uint64_t Pack() const {
            return static_cast<uint64_t>(nFirst) | static_cast<uint64_t>(nFolded) << 8 |
                   static_cast<uint64_t>(nLine + 1) << 16 |
                   static_cast<uint64_t>(bLineBegun) << 25 |
                   static_cast<uint64_t>(nLineAlign + 1) << 26 |
                   static_cast<uint64_t>(nBlockAlign + 1) << 35 |
                   static_cast<uint64_t>(nHeadingBlock) << 44;
        }
        // The row an empty column starts at: the line indent, else the folded rows once
        // the line has begun, else the first rows; never below the last ordinary cell.
        int StartRow(int N) const {
            const int I = nLine >= 0 ? nLine : bLineBegun ? nFolded : nFirst;
            return I < N - 1 ? I : N - 1;
        }
        void EndLine() {
            nLine = -1;
            bLineBegun = false;
            nLineAlign = -1;
            if (nHeadingBlock == 1) nHeadingBlock = 0;
        }
        // The m of the bottom alignment in force (the line's before the block's), -1:
        // none.
        int Alignment() const { return nLineAlign >= 0 ? nLineAlign : nBlockAlign; }
    };

    void ReportPageEnd() {
        uint64_t nState = 0;
        if constexpr (kRich) nState = m_rich.Pack();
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
        if constexpr (kRich) {
            m_bColumnEmpty = true;
            k = StartColumnAt(c);
        }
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
    //
    // Rich typesetting looks at every ［ (as though annotations were hidden), and the
    // first cell is the first of an empty column, wherever it starts; kana or kanji
    // there (never hung) start the run.
    void SkipPlainRun(int c, int& k) {
        const bool bHide = kRich || m_grid.bHideAnnotations;
        if (m_bAnnotation) {
            if constexpr (kRich && requires { m_src.SkipRichText(); })
                m_bAnnotationText |= m_src.SkipRichText() > 0;
            else
                m_bAnnotationText |= m_src.SkipPlain(INT32_MAX, bHide) > 0;
        } else if (m_bRuby) {
            if constexpr (kRich && requires { m_src.SkipRichText(); })
                m_src.SkipRichText();
            else
                m_src.SkipPlain(INT32_MAX, bHide);
        } else if ((!ColumnEmpty(k) || c == 0 || (kRich && NextIsKanaOrKanji())) &&
                   k < m_grid.nChars - 1) {
            if constexpr (kRich)
                SkipRichRun(k);
            else
                k += m_src.SkipPlain(m_grid.nChars - 1 - k, bHide);
        }
    }

    // Rich: the plain run, and with it the annotations inside the column that take no
    // cell and change nothing the page's end depends on (返り点, marks, reading notes,
    // gaiji and 縦中横 annotations not closing a group); one shown as text gives its ［
    // a cell. Headings (reported to the sink) and the forms that act on the walk are
    // left to the rules.
    [[gnu::always_inline]] void SkipRichRun(int& k) {
        const int N = m_grid.nChars;
        for (;;) {
            if (const int32_t n = m_src.SkipPlainRich(N - 1 - k); n > 0) {
                k += n;
                TakeCell();
                m_rich.bLineBegun = true;
                NotePlaced(m_src.Position() - n, n);
            }
            if (k >= N - 1 || !m_src.NextIs(kAnnotationOpen)) return;
            if (const int n = KaeritenLength(); n > 0) {  // the commonest, told at a glance
                m_src.Skip(n);
                continue;
            }
            using richforms::Form;
            switch (const richforms::Annotation& a = ClassifyAt(0); a.form) {
                case Form::Gaiji:
                    NoteGaijiAnnotation(m_src.Position(), a.nLength);
                    m_src.Skip(a.nLength);
                    break;
                case Form::Kaeriten:
                case Form::Emphasis:
                case Form::ReadingNote:
                case Form::Tatechuyoko:
                    m_src.Skip(a.nLength);
                    break;
                case Form::Unknown:
                    if (m_grid.bHideAnnotations) return;  // opens a hidden annotation
                    m_src.Skip(1);
                    ++k;
                    TakeCell();
                    m_rich.bLineBegun = true;
                    NotePlaced(m_src.Position() - 1, 1);
                    break;
                default:
                    return;
            }
        }
    }

    // Rich: the length of the ［＃…］ of 1 to 3 返り点 at Peek(0), as ClassifyAt would
    // have it, without copying it out; 0 when it is not one.
    int KaeritenLength() const {
        if constexpr (requires { m_src.Span(0); }) {
            // In place where the text is one buffer.
            const auto [p, nAfter] = m_src.Span(0);
            if (nAfter < 4 || p[1] != u'＃' || !richforms::detail::IsKaeritenChar(p[2])) return 0;
            int i = 3;
            if (p[i] != kAnnotationClose) {
                if (!richforms::detail::IsKaeritenChar(p[i]) || nAfter < 5) return 0;
                if (p[++i] != kAnnotationClose) {
                    if (!richforms::detail::IsKaeritenChar(p[i]) || nAfter < 6 ||
                        p[++i] != kAnnotationClose)
                        return 0;
                }
            }
            return m_src.Peek(-1) == u'※' ? 0 : i + 1;
        }
        if (m_src.Peek(1) != u'＃' || m_src.Peek(-1) == u'※') return 0;
        for (int i = 2; i <= 5; ++i) {
            const int ch = m_src.Peek(i);
            if (ch == kAnnotationClose) return i > 2 ? i + 1 : 0;
            if (i == 5 || ch < 0 || !richforms::detail::IsKaeritenChar(static_cast<char16_t>(ch)))
                return 0;
        }
        return 0;
    }

    // Rich: the next code unit is kana or kanji (of the body rule's quick path).
    bool NextIsKanaOrKanji() const {
        return static_cast<unsigned>(m_src.Peek(0) - 0x3040) < 0xFF00 - 0x3040;
    }

    // No cell of the column is taken yet. The plain walk's columns start at row 0 and
    // every cell taken moves the row on, so there it is row 0.
    bool ColumnEmpty(int k) const {
        if constexpr (kRich)
            return m_bColumnEmpty;
        else
            return k == 0;
    }

    // Rich: a character placed in this column (or a blank cell taken).
    void TakeCell() {
        m_bColumnEmpty = false;
        m_bPageHasCell = true;
    }

    // Rich: the row column c starts at, announced to the sink. While aligned to the
    // bottom, the column starts lower when the rest of the line fits below.
    int StartColumnAt(int c) {
        const int N = m_grid.nChars;
        int s = m_rich.StartRow(N);
        if (const int m = m_rich.Alignment(); m >= 0) {
            const int Q = RestOfLineCells(N - m);
            const int t = N - m - Q;
            if (Q > 0 && t >= s) s = t < N - 1 ? t : N - 1;
        }
        if constexpr (requires { m_sink.StartRow(c, s); }) m_sink.StartRow(c, s);
        return s;
    }

    // Rich: the cells the rest of the line takes before its line end, from the next
    // unread code unit, counted until they are more than nLimit. Ruby, ｜ and hidden
    // annotations take none; an annotation shown as text takes its cells. A CR, alone
    // or before its LF, ends the count: the one before an LF would take the cell after
    // the line's last character, which is where an aligned line ends.
    int RestOfLineCells(int nLimit) const {
        int q = 0;
        bool bRuby = false, bHidden = false;
        for (int32_t i = 0;; ++i) {
            const int ch = m_src.Peek(i);
            if (ch < 0 || ch == u'\n' || ch == u'\r') return q;
            if (bRuby) {
                bRuby = ch != kRubyClose;
                continue;
            }
            if (bHidden) {
                bHidden = ch != kAnnotationClose;
                continue;
            }
            switch (ch) {
                case kRubyOpen:
                    bRuby = true;
                    continue;
                case kRubyClose:
                case kBaseMarker:
                    continue;
                case kAnnotationOpen:
                    if (const richforms::Annotation& a = ClassifyAt(i); a.IsKnown()) {
                        i += a.nLength - 1;
                        continue;
                    }
                    if (m_grid.bHideAnnotations) {
                        bHidden = true;
                        continue;
                    }
                    break;
                case kAnnotationClose:
                    if (m_grid.bHideAnnotations) continue;
                    break;
                case kDoubleMark:
                    if (m_src.Peek(i - 1) == u'／' && m_src.Peek(i + 1) == u'＼') continue;
                    break;
                default:
                    // A group takes one cell (its annotation is passed over next).
                    if (IsLetterOrDigit(ch))
                        if (const int n = GroupLengthAt(i); n > 1) i += n - 1;
                    break;
            }
            if (++q > nLimit) return q;
        }
    }

    // Rich: after a change of state, an empty column starts again where it now would.
    void Restart(int c, int& k) {
        if (m_bColumnEmpty) k = StartColumnAt(c);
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
                if constexpr (kRich) {
                    m_rich.EndLine();
                    if (!m_bColumnEmpty) return false;
                    Restart(c, k);
                    return true;
                }
                return k == 0;  // ignored at the top, else the column ends
            case u'\r':
                m_base = {};
                if constexpr (kRich) {
                    if (!m_bColumnEmpty) {
                        ++k;  // a blank cell
                        TakeCell();
                    }
                    // A CR alone ends a line (books of CR line ends).
                    if (m_src.Peek(0) != u'\n') {
                        m_rich.EndLine();
                        Restart(c, k);
                    }
                    return true;
                }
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
                if constexpr (kRich) {
                    if (!m_bAnnotation && !m_bRuby) {
                        const richforms::Annotation a = ClassifyAt(-1);
                        if (a.IsKnown()) return ApplyKnown(a, c, k);
                    }
                }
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
        if constexpr (kRich) return RichBody(ch, c, k);
        if constexpr (Sink::kTracksBase) TrackBase(ch, c, k);
        if (c > 0 && k == 0 && IsLineStartProhibited(ch)) {
            m_sink.Hang(ch, c - 1, m_grid.nChars);
            return true;
        }
        m_sink.Place(ch, c, k);
        return AfterCell(c, k);
    }

    // Rich: a body character as Body has it, and before that the くの字点 halves and
    // their ″, a 縦中横 group starting here, and a ※ standing for a gaiji.
    [[gnu::always_inline]] bool RichBody(char16_t ch, int c, int& k) {
        if (static_cast<char16_t>(ch - 0x3040) < 0xFF00 - 0x3040) {
            // Kana and kanji, the most of a book: none of the forms below starts with
            // one, nor does one hang.
            if constexpr (Sink::kTracksBase) TrackBase(ch, c, k);
            m_rich.bLineBegun = true;
            if constexpr (requires { m_sink.HeadingFace(true); })
                m_sink.HeadingFace(m_rich.nHeadingBlock != 0);
            m_sink.Place(ch, c, k);
            NotePlaced(m_src.Position() - 1, 1);
            TakeCell();
            return AfterCell(c, k);
        }
        return OtherRichBody(ch, c, k);
    }

    // Rich: the body rule for what is not kana or kanji, out of the walk's loop.
    [[gnu::noinline]] bool OtherRichBody(char16_t ch, int c, int& k) {
        if (PassesOverDoubleMark(ch)) return true;
        ch = KunojitenFor(ch);
        char16_t group[3];
        const int nGroup = IsLetterOrDigit(ch) ? GroupLengthAt(-1) : 0;
        richforms::Annotation gaiji;
        if (ch == u'※' && m_src.Peek(0) == kAnnotationOpen) {
            gaiji = ClassifyAt(0);
            if (gaiji.form != richforms::Form::Gaiji) gaiji = {};
        }
        if constexpr (Sink::kTracksBase) {
            // A ※ that stands for a character is a base character when that is mapped.
            char32_t cps[2];
            if (gaiji.IsKnown() && richforms::GaijiCodePoints(gaiji, cps) > 0)
                TrackBase(u'漢', c, k);
            else
                TrackBase(ch, c, k);
        }
        m_rich.bLineBegun = true;  // placed or hung
        if constexpr (requires { m_sink.HeadingFace(true); })
            m_sink.HeadingFace(m_rich.nHeadingBlock != 0);
        if (c > 0 && m_bColumnEmpty && IsLineStartProhibited(ch)) {
            m_sink.Hang(ch, c - 1, m_grid.nChars);
            NotePlaced(m_src.Position() - 1, 1);
            return true;
        }
        if (nGroup > 0) {
            group[0] = ch;
            for (int i = 1; i < nGroup; ++i)
                m_src.Read(group[i]);
            NotePlaced(m_src.Position() - nGroup, nGroup);
            if (nGroup > 1) NoteWideCell(m_src.Position() - nGroup, nGroup);
            if constexpr (requires { m_sink.PlaceGroup(group, nGroup, c, k); })
                m_sink.PlaceGroup(group, nGroup, c, k);
            else
                m_sink.Place(ch, c, k);
        } else if (gaiji.IsKnown()) {
            if constexpr (requires { m_sink.PlaceGaiji(ch, c, k, gaiji); })
                m_sink.PlaceGaiji(ch, c, k, gaiji);
            else
                m_sink.Place(ch, c, k);
            NotePlaced(m_src.Position() - 1, 1);
        } else {
            m_sink.Place(ch, c, k);
            NotePlaced(m_src.Position() - 1, 1);
        }
        TakeCell();
        return AfterCell(c, k);
    }

    // After a cell is taken: a 、。」 after the last ordinary cell hangs below it, and
    // a ruby or hidden annotation after the page's last cell is read on this page.
    bool AfterCell(int c, int& k) {
        if (++k != m_grid.nChars) return true;
        // The last ordinary cell is filled.
        if (m_src.NextIsLineStartProhibited()) {
            char16_t hung;
            m_src.Read(hung);
            m_sink.Hang(hung, c, m_grid.nChars);
            if constexpr (kRich) NotePlaced(m_src.Position() - 1, 1);
            m_base = {};
            return false;
        }
        if (c == m_grid.nColumns - 1 && (m_src.NextIs(kRubyOpen) || NextOpensHidden()))
            m_bPageEndPending = true;  // the page ends after the closing bracket
        return m_bPageEndPending;
    }

    // Rich: the ″ of ／″＼ takes no cell.
    bool PassesOverDoubleMark(char16_t ch) const {
        return ch == kDoubleMark && m_src.Peek(-2) == u'／' && m_src.Peek(0) == u'＼';
    }

    // Rich: the halves of くの字点 written ／＼ and ／″＼, by what stands around them.
    char16_t KunojitenFor(char16_t ch) const {
        if (ch == u'／') {
            if (m_src.Peek(0) == u'＼') return u'〳';
            if (m_src.Peek(0) == kDoubleMark && m_src.Peek(1) == u'＼') return u'〴';
        } else if (ch == u'＼') {
            const int prev = m_src.Peek(-2);
            if (prev == u'／' || (prev == kDoubleMark && m_src.Peek(-3) == u'／')) return u'〵';
        }
        return ch;
    }

    // Rich: the letters or digits from Peek(i) on form a 縦中横 group of this many (1
    // to 3) when they are all the run there is and ［＃「X」は縦中横］ with exactly
    // them as X follows; 0 otherwise.
    int GroupLengthAt(int32_t i) const {
        int n = 0;
        while (n < 4 && IsLetterOrDigit(m_src.Peek(i + n)))
            ++n;
        if (n > 3 || m_src.Peek(i + n) != kAnnotationOpen) return 0;
        const richforms::Annotation& a = ClassifyAt(i + n);
        if (a.form != richforms::Form::Tatechuyoko || a.nQuoteLength != n) return 0;
        for (int j = 0; j < n; ++j)
            if (m_src.Peek(i + n + a.nQuoteStart + j) != m_src.Peek(i + j)) return 0;
        return n;
    }

    // The next code unit opens an annotation that takes no cell: any ［ while
    // annotations are hidden, and with rich typesetting one of its forms.
    bool NextOpensHidden() const {
        if (!m_src.NextIs(kAnnotationOpen)) return false;
        if (m_grid.bHideAnnotations) return true;
        if constexpr (kRich) return ClassifyAt(0).IsKnown();
        return false;
    }

    // Rich: the annotation whose ［ is at Peek(i); a ※ right before it makes a gaiji.
    // The last answer is kept: a bracket is mostly asked about more than once (by a
    // 縦中横 group's look-ahead or the last cell's, then when it is read). The answer
    // lasts until the next question.
    const richforms::Annotation& ClassifyAt(int32_t i) const {
        const int32_t nAt = m_src.Position() + i;
        if (nAt == m_x.nClassifiedAt) return m_x.classified;
        const bool bAfterKome = m_src.Peek(i - 1) == u'※';
        if constexpr (requires { m_src.Span(i); }) {
            // Read in place where the text is one buffer.
            const auto [p, nAfter] = m_src.Span(i);
            m_x.classified = {};
            richforms::ClassifyBufferInto(p, nAfter, bAfterKome, m_x.classified);
        } else {
            const auto peek = [this, i](int j) { return m_src.Peek(i + j); };
            m_x.classified = richforms::Classify(peek, bAfterKome);
        }
        // A heading's quote holding gaiji, left unknown by its first ］.
        if (!m_x.classified.IsKnown() && !bAfterKome && m_src.Peek(i + 2) == u'「') [[unlikely]] {
            if constexpr (requires { m_src.Span(i); }) {
                const std::pair<const char16_t*, int64_t> span = m_src.Span(i);
                // Without a ［ before its first ］ (or line end) no gaiji's bracket is open
                // at that ］: the bracket stays unknown, told by a plain look.
                bool bOpens = false;
                for (int64_t j = 3; j <= richforms::kReach && j < span.second; ++j) {
                    const char16_t ch = span.first[j];
                    if (ch == kAnnotationOpen) bOpens = true;
                    if (bOpens || ch == kAnnotationClose || ch == u'\r' || ch == u'\n') break;
                }
                m_x.classified = {};
                if (bOpens)
                    m_x.classified = richforms::ClassifyQuoteWithGaiji([span](int j) {
                        return j < span.second ? static_cast<int>(span.first[j]) : -1;
                    });
            } else {
                m_x.classified = richforms::ClassifyQuoteWithGaiji(
                    [this, i](int j) { return m_src.Peek(i + j); });
            }
        }
        m_x.nClassifiedAt = nAt;
        return m_x.classified;
    }

    // Rich: the text offsets of the characters this page placed or hung, as runs, the
    // last kRuns of them: the current run, which a placement mostly extends, and the
    // ones it ended before it.
    static constexpr int kRuns = 16;  // a power of two
    struct PlacedRun {
        int32_t nStart = 0, nLength = 0;
    };
    void NotePlaced(int32_t nStart, int32_t nLength) {
        if (nStart != m_x.nRunEnd) {
            if (m_x.nRunEnd >= 0)
                m_x.runs[m_x.nRuns++ & (kRuns - 1)] = {m_x.nRunStart, m_x.nRunEnd - m_x.nRunStart};
            m_x.nRunStart = nStart;
        }
        m_x.nRunEnd = nStart + nLength;
    }
    // A gaiji's annotation read right after its placed ※ is noted with it: a heading's
    // quote writes the gaiji so, ※［＃…］, and layout's cell of it covers both.
    void NoteGaijiAnnotation(int32_t nBracket, int32_t nLength) {
        if (m_x.nRunEnd != nBracket) return;
        m_x.nRunEnd += nLength;
        NoteWideCell(nBracket - 1, 1 + nLength);
    }
    // A cell of more than one code unit (a group, a gaiji with its annotation), the
    // last kRuns of them: a heading names whole cells.
    void NoteWideCell(int32_t nStart, int32_t nLength) {
        m_x.wideCells[m_x.nWideCells++ & (kRuns - 1)] = {nStart, nLength};
    }
    bool InsideWideCell(int32_t nPos) const {
        for (int i = 0; i < kRuns && i < m_x.nWideCells; ++i) {
            const PlacedRun& cell = m_x.wideCells[i];
            if (nPos > cell.nStart && nPos < cell.nStart + cell.nLength) return true;
        }
        return false;
    }

    // Rich: the quoted text of the heading whose ［ was just read is what this page
    // placed (or hung) last, code unit for code unit from the start of a cell: a
    // group as its characters, a gaiji as its ※ and annotation. Layout's cells hold
    // the same text offsets, so both decide alike whatever markup stands between.
    bool SpelledBefore(const richforms::Annotation& a) const {
        const int32_t nHere = m_src.Position();
        int j = a.nQuoteLength - 1;
        int32_t nFirst = -1;  // where the quote's first code unit matched
        const auto spells = [&](int32_t nStart, int32_t nEnd) {
            for (int32_t pos = nEnd - 1; pos >= nStart && j >= 0; --pos, --j) {
                if (m_src.Peek(pos - nHere) != m_src.Peek(-1 + a.nQuoteStart + j)) return false;
                nFirst = pos;
            }
            return true;
        };
        if (m_x.nRunEnd < 0) return j < 0;
        if (!spells(m_x.nRunStart, m_x.nRunEnd)) return false;
        for (int r = m_x.nRuns - 1; r >= 0 && r > m_x.nRuns - kRuns && j >= 0; --r) {
            const PlacedRun& run = m_x.runs[r % kRuns];
            if (!spells(run.nStart, run.nStart + run.nLength)) return false;
        }
        return j < 0 && !InsideWideCell(nFirst);
    }

    void ReportHeading(int nLevel, int32_t nOffset, int32_t nLength) {
        if constexpr (requires { m_sink.Heading(nLevel, nOffset, nLength); })
            m_sink.Heading(nLevel, nOffset, nLength);
    }

    // Rich: a heading block's text, from here to its end (its ［＃…見出し終わり］, or
    // without ここから the line end too), looked for within reach.
    void ReportHeadingBlock(const richforms::Annotation& a) {
        for (int32_t i = 0; i < richforms::kReach; ++i) {
            const int ch = m_src.Peek(i);
            const bool bEnd =
                ch < 0 || (!a.bFromHere && (ch == u'\r' || ch == u'\n')) ||
                (ch == kAnnotationOpen && ClassifyAt(i).form == richforms::Form::HeadingBlockEnd);
            if (bEnd) {
                if constexpr (requires { m_sink.HeadingBlock(a.nLevel, int32_t{}, int32_t{}); })
                    if (i > 0) m_sink.HeadingBlock(a.nLevel, m_src.Position(), i);
                return;
            }
        }
    }

    // Rich: an alignment begins at the annotation. An empty column starts again where
    // it now would; in one with cells the rest of the line moves down when it fits
    // below them, else the column ends when it fits in the next one; too long, it
    // goes on where it is. False when the column ends.
    bool Align(int c, int& k) {
        if (m_bColumnEmpty) {
            Restart(c, k);
            return !m_bPageEndPending;
        }
        const int N = m_grid.nChars, m = m_rich.Alignment();
        const int Q = RestOfLineCells(N - m);
        if (Q == 0 || m_bPageEndPending) return !m_bPageEndPending;
        const int t = N - m - Q;
        if (t >= k) {
            k = t;
            return true;
        }
        RichState next = m_rich;
        next.bLineBegun = true;
        return t < next.StartRow(N);
    }

    // Rich: a known annotation whose ［ was just read. It is read to its ］ and acts;
    // false when the column ends.
    bool ApplyKnown(const richforms::Annotation& a, int c, int& k) {
        using richforms::Form;
        // Whether a heading's quoted text is what the page placed last, decided before
        // the annotation is passed.
        const bool bHeading = a.form == Form::Heading && SpelledBefore(a);
        // Marks, reading notes, gaiji (a drawn one is left out by layout) and headings
        // that name nothing placed are drawn as hidden annotations are; every other form
        // is silent.
        const bool bDrawn =
            a.IsMarked() || a.form == Form::Gaiji || (a.form == Form::Heading && !bHeading);
        const int32_t nBracket = m_src.Position() - 1;
        char16_t marks[3];  // 返り点: the characters after ＃
        int nMarks = 0;
        if constexpr (kSkipsPlainRuns) {
            m_src.Skip(a.nLength - 1);  // the sink wants none of it
        } else {
            char16_t ch;
            for (int i = 1; i < a.nLength && m_src.Read(ch); ++i) {
                if (bDrawn && i < a.nLength - 1) m_sink.AnnotationChar(ch);
                if (a.form == Form::Kaeriten && i >= 2 && i < a.nLength - 1 && nMarks < 3)
                    marks[nMarks++] = ch;
            }
            if (bDrawn) m_sink.AnnotationComplete(c, k);
        }
        switch (a.form) {
            case Form::Gaiji:
                NoteGaijiAnnotation(nBracket, a.nLength);
                break;
            case Form::Heading:
                if (bHeading) ReportHeading(a.nLevel, nBracket + a.nQuoteStart, a.nQuoteLength);
                break;
            case Form::HeadingBlock:
                ReportHeadingBlock(a);
                m_rich.nHeadingBlock = a.bFromHere ? 2 : 1;
                break;
            case Form::HeadingBlockEnd:
                m_rich.nHeadingBlock = 0;
                break;
            case Form::Kaeriten:
                if constexpr (requires { m_sink.Kaeriten(marks, nMarks); })
                    m_sink.Kaeriten(marks, nMarks);
                break;
            case Form::LineIndent:
                m_rich.nLine = a.n;
                Restart(c, k);
                break;
            case Form::BlockIndent:
                m_rich.nFirst = a.n;
                m_rich.nFolded = a.m;
                Restart(c, k);
                break;
            case Form::BlockIndentEnd:
                m_rich.nFirst = m_rich.nFolded = 0;
                Restart(c, k);
                break;
            case Form::LineAlign:
                m_rich.nLineAlign = a.m;
                return Align(c, k);
            case Form::BlockAlign:
                m_rich.nBlockAlign = a.m;
                return Align(c, k);
            case Form::BlockAlignEnd:
                m_rich.nBlockAlign = -1;
                Restart(c, k);
                break;
            case Form::Break:
                // Never an empty page: a break before any cell of the page is taken
                // does nothing.
                if (m_bPageHasCell) {
                    m_bBreak = true;
                    return false;
                }
                break;
            default:
                break;
        }
        return !m_bPageEndPending;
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
    // Rich typesetting only.
    RichState m_rich;
    bool m_bColumnEmpty = true;   // no cell of this column taken yet
    bool m_bPageHasCell = false;  // a cell of this page taken
    bool m_bBreak = false;        // a page break ended the column
    // Rich typesetting's larger scratch, which the plain walk goes without.
    struct RichScratch {
        PlacedRun runs[kRuns];       // what the page placed, the last runs ended
        int nRuns = 0;               // runs ended in all
        int32_t nRunStart = 0;       // the current run
        int32_t nRunEnd = -1;        // -1: none yet
        PlacedRun wideCells[kRuns];  // the last cells of more than one code unit
        int nWideCells = 0;
        int32_t nClassifiedAt = -1;  // where the bracket of classified is
        richforms::Annotation classified;
    };
    struct NoScratch {};
    [[no_unique_address]] mutable std::conditional_t<kRich, RichScratch, NoScratch> m_x;
};

}  // namespace cellrules

// Walks one page from the source's position: the plain walk state clear, and with
// rich typesetting in the state nState the walk of the page before reported.
template <class Source, class Sink>
void WalkPage(Source& src, Sink& sink, const WalkGrid& grid, uint64_t nState = 0) {
    if (grid.bRich)
        cellrules::CPageWalk<Source, Sink, true>(src, sink, grid, nState).Run();
    else
        cellrules::CPageWalk<Source, Sink, false>(src, sink, grid).Run();
}

// Sinks that keep only where the next page begins, in the two orders of the walk.
struct CNextStartSinkBase {
    int32_t nNextStart = -1;  // -1: the walk reported no page end
    uint64_t nNextState = 0;
    void ColumnStart(int) {}
    void Place(char16_t, int, int) {}
    void PlaceGroup(const char16_t*, int, int, int) {}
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
        m_p = SkipPlainBlocks<false>(m_p, pLimit, m_pEnd, bHideAnnotations);
#endif
        while (m_p != pLimit && cellrules::IsPlain(*m_p, bHideAnnotations))
            ++m_p;
        return static_cast<int32_t>(m_p - pStart);
    }
    // The same for rich typesetting's plain characters (cellrules::IsPlainRich), but
    // that letters or digits right before where the run stops are given back when a ［
    // comes within the three code units after: a 縦中横 group is at most three of them
    // directly before its annotation, so only those may begin one.
    [[gnu::always_inline]] int32_t SkipPlainRich(int32_t nMax) {
        const char16_t* const pStart = m_p;
        const char16_t* const pLimit = m_pEnd - m_p > nMax ? m_p + nMax : m_pEnd;
#if defined(__SSE2__)
        m_p = SkipPlainBlocks<true>(m_p, pLimit, m_pEnd, true);
        // The blocks stop at what is not plain, or at the limit, but near the text end.
        if (m_pEnd - m_p < 8)
#endif
            while (m_p != pLimit && cellrules::IsPlainRich(*m_p))
                ++m_p;
        if (m_p != pStart && cellrules::IsLetterOrDigit(m_p[-1]) && BracketWithin(3)) {
            const char16_t* const pFloor = m_p - pStart > 3 ? m_p - 3 : pStart;
            while (m_p != pFloor && cellrules::IsLetterOrDigit(m_p[-1]))
                --m_p;
        }
        return static_cast<int32_t>(m_p - pStart);
    }
    // Rich typesetting: passes over the text of a ruby or a hidden annotation, up to
    // what is not plain (cellrules::IsPlainRich; a ″ there is read as any other text
    // is); returns how many code units.
    int32_t SkipRichText() {
        const char16_t* const pStart = m_p;
#if defined(__SSE2__)
        m_p = SkipPlainBlocks<true>(m_p, m_pEnd, m_pEnd, true);
        if (m_pEnd - m_p < 8)
#endif
            while (m_p != m_pEnd && cellrules::IsPlainRich(*m_p))
                ++m_p;
        return static_cast<int32_t>(m_p - pStart);
    }
    // The text from Position() + i on (i no more than the code units left) and how many
    // code units that is.
    std::pair<const char16_t*, int64_t> Span(int32_t i) const {
        return {m_p + i, m_pEnd - m_p - i};
    }
    // Passes over n code units (no more than are left).
    void Skip(int32_t n) {
        m_p = m_pEnd - m_p > n ? m_p + n : m_pEnd;
    }

private:
#if defined(__SSE2__)
    // Eight code units at a time: the markup characters are few, so a block holds none
    // of them far more often than not. A block may reach past pLimit (never past pEnd);
    // the result is clamped to pLimit. Near the end of the text the caller finishes one
    // unit at a time.
    template <bool kRich>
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
        if constexpr (kRich) {
            // Markup lies outside U+3000..U+FF3A (up to the full-width capitals, before
            // ［) but for 《 and 》 (U+300A, U+300B), and most text inside it: a block is told by
            // that range (an unsigned comparison, made signed by flipping the sign bit), and only
            // what falls outside is looked at one by one.
            const __m128i base = _mm_set1_epi16(0x3000);
            const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
            const __m128i top = _mm_set1_epi16(static_cast<short>((0xFF3B - 0x3000) ^ 0x8000));
            const __m128i one = _mm_set1_epi16(1);
            const __m128i ruby = _mm_set1_epi16(0x300B);
            while (p < pLimit && pEnd - p >= 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const __m128i inRange =
                    _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(v, base), sign), top);
                const __m128i isRuby = _mm_cmpeq_epi16(_mm_or_si128(v, one), ruby);
                for (unsigned mask = ~static_cast<unsigned>(
                                         _mm_movemask_epi8(_mm_andnot_si128(isRuby, inRange))) &
                                     0xFFFF;
                     mask != 0; mask &= mask - 1, mask &= mask - 1) {  // two bits a unit
                    const int j = __builtin_ctz(mask) / 2;
                    if (cellrules::IsRichStop(p[j])) {
                        p += j;
                        return p < pLimit ? p : pLimit;
                    }
                }
                p += 8;
            }
            return p < pLimit ? p : pLimit;
        }
        while (p < pLimit && pEnd - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i m = _mm_or_si128(_mm_cmpeq_epi16(v, lf), _mm_cmpeq_epi16(v, cr));
            m = _mm_or_si128(m, _mm_cmpeq_epi16(v, open));
            m = _mm_or_si128(m, _mm_cmpeq_epi16(v, close));
            m = _mm_or_si128(m, _mm_cmpeq_epi16(v, marker));
            m = _mm_or_si128(m, _mm_cmpeq_epi16(v, aopen));
            m = _mm_or_si128(m, _mm_cmpeq_epi16(v, aclose));
            if constexpr (kRich)
                m = _mm_or_si128(
                    m,
                    _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(cellrules::kDoubleMark))));
            if (const int mask = _mm_movemask_epi8(m)) {
                p += __builtin_ctz(static_cast<unsigned>(mask)) / 2;
                return p < pLimit ? p : pLimit;
            }
            p += 8;
        }
        return p < pLimit ? p : pLimit;
    }
#endif

    // A ［ among the next n + 1 code units.
    bool BracketWithin(int n) const {
        for (int i = 0; i <= n && m_pEnd - m_p > i; ++i)
            if (m_p[i] == cellrules::kAnnotationOpen) return true;
        return false;
    }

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
