// typeset/RichForms.h
#pragma once
#include <algorithm>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Codec.h"

// The annotation forms ［＃…］ that rich typesetting acts on, recognised from the code
// units around a ［ without allocating. The cell walk (CellRules.h) decides what each
// form does; this only says which form a bracket holds.

namespace richforms {

inline constexpr int kReach = 255;  // a ］ further than this after its ［ is out of reach

enum class Form : uint8_t {
    Unknown,      // not a form below, malformed or out of reach: behaves as ever
    Emphasis,     // 傍点 (drawn as marks beside the quoted characters)
    ReadingNote,  // a reading keyword (drawn as ruby)
    LineIndent,   // n字下げ, 天からn字下げ: n
    BlockIndent,  // ここからn字下げ[、折り返してm字下げ], ここから改行天付き、折り返してm字下げ
    BlockIndentEnd,   // ここで字下げ終わり
    LineAlign,        // 地付き (m = 0), 地からm字上げ
    BlockAlign,       // ここから地付き, ここから地からm字上げ
    BlockAlignEnd,    // ここで地付き終わり, ここで字上げ終わり
    Break,            // 改ページ, 改丁, 改段, 改見開き
    Tatechuyoko,      // 「X」は縦中横
    Heading,          // 「X」は[同行|窓](大|中|小)見出し
    HeadingBlock,     // [ここから][同行|窓](大|中|小)見出し
    HeadingBlockEnd,  // [ここで][同行|窓](大|中|小)見出し終わり
    Kaeriten,         // 1 to 3 of レ一二三四上中下甲乙丙丁天地人
    Gaiji,            // after ※: a description and a code (JIS X 0213 or U+XXXX)
};

struct Annotation {
    Form form = Form::Unknown;
    int nLength = 0;         // code units from ［ to ］ inclusive; 0 when out of reach
    int n = 0, m = 0;        // amounts (indent first and folded rows, alignment's m)
    int nLevel = 0;          // headings: 1 大, 2 中, 3 小
    bool bFromHere = false;  // HeadingBlock: opened with ここから (ends at its 終わり)
    // The quoted text X of the quote forms, as offsets into the annotation (from ［).
    int nQuoteStart = 0, nQuoteLength = 0;
    // Gaiji: the code, either plane-row-cell or a code point.
    int nPlane = 0, nRow = 0, nCell = 0;
    char32_t nCodePoint = 0;

    // Hidden and acted on by rich typesetting.
    bool IsKnown() const { return form != Form::Unknown; }
    // Drawn as a hidden annotation always is (marks, reading notes).
    bool IsMarked() const { return form == Form::Emphasis || form == Form::ReadingNote; }
};

namespace detail {

using std::u16string_view;
constexpr size_t npos = u16string_view::npos;

inline int DigitValue(char16_t ch) {
    if (ch >= u'0' && ch <= u'9') return ch - u'0';
    if (ch >= u'０' && ch <= u'９') return ch - u'０';
    return -1;
}

// Digits, full- or half-width, at the start of s: their value (at most 255) and how
// many there are; 0 digits when s does not start with one.
inline int ReadAmount(u16string_view s, size_t& nDigits) {
    int n = 0;
    nDigits = 0;
    while (nDigits < s.size() && DigitValue(s[nDigits]) >= 0) {
        n = n * 10 + DigitValue(s[nDigits++]);
        if (n > 255) n = 256;  // keeps the value bounded however long the run
    }
    return n > 255 ? 255 : n;
}

// s is exactly an amount followed by suffix: the amount, or -1.
inline int AmountThen(u16string_view s, u16string_view suffix) {
    size_t nDigits;
    const int n = ReadAmount(s, nDigits);
    if (nDigits == 0 || s.substr(nDigits) != suffix) return -1;
    return n;
}

inline bool TakePrefix(u16string_view& s, u16string_view prefix) {
    if (s.substr(0, prefix.size()) != prefix) return false;
    s.remove_prefix(prefix.size());
    return true;
}

// 大 中 小 as 1 2 3 after an optional 同行 or 窓; 0 when s does not start so.
inline int TakeHeadingLevel(u16string_view& s) {
    u16string_view t = s;
    if (!TakePrefix(t, u"同行")) TakePrefix(t, u"窓");
    if (t.empty()) return 0;
    const int nLevel = t[0] == u'大' ? 1 : t[0] == u'中' ? 2 : t[0] == u'小' ? 3 : 0;
    if (nLevel) s = t.substr(1);
    return nLevel;
}

inline bool IsKaeritenChar(char16_t ch) {
    switch (ch) {
        case u'レ':
        case u'一':
        case u'二':
        case u'三':
        case u'四':
        case u'上':
        case u'中':
        case u'下':
        case u'甲':
        case u'乙':
        case u'丙':
        case u'丁':
        case u'天':
        case u'地':
        case u'人':
            return true;
        default:
            return false;
    }
}

// Plain digits only, within [lo, hi]; -1 otherwise.
inline int BoundedNumber(u16string_view s, int lo, int hi) {
    if (s.empty() || s.size() > 3) return -1;
    int n = 0;
    for (char16_t ch : s) {
        const int d = DigitValue(ch);
        if (d < 0) return -1;
        n = n * 10 + d;
    }
    return n >= lo && n <= hi ? n : -1;
}

// s.find(ch, nFrom), eight code units at a time: a gaiji's description may be long.
inline size_t FindUnit(u16string_view s, size_t nFrom, char16_t ch) {
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi16(static_cast<short>(ch));
    for (; nFrom + 8 <= s.size(); nFrom += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + nFrom));
        if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(block, v)))
            return nFrom + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / 2;
    }
#endif
    for (; nFrom < s.size(); ++nFrom)
        if (s[nFrom] == ch) return nFrom;
    return npos;
}

// One field of a gaiji annotation: [第3水準|第4水準]P-R-C, or U+XXXX (4 to 6 hex digits).
inline bool ReadGaijiCode(u16string_view f, Annotation& a) {
    if (f.size() >= 2 && (f[0] == u'U' || f[0] == u'Ｕ') && (f[1] == u'+' || f[1] == u'＋')) {
        const u16string_view hex = f.substr(2);
        if (hex.size() < 4 || hex.size() > 6) return false;
        char32_t v = 0;
        for (char16_t ch : hex) {
            int d = -1;
            if (ch >= u'0' && ch <= u'9')
                d = ch - u'0';
            else if (ch >= u'A' && ch <= u'F')
                d = ch - u'A' + 10;
            else if (ch >= u'a' && ch <= u'f')
                d = ch - u'a' + 10;
            if (d < 0) return false;
            v = v * 16 + static_cast<char32_t>(d);
        }
        if (v < 0x20 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
        a.nCodePoint = v;
        return true;
    }
    // 第3水準, 第4水準, digits half- or full-width.
    if (f.size() >= 4 && f[0] == u'第' && f[2] == u'水' && f[3] == u'準' &&
        (f[1] == u'3' || f[1] == u'4' || f[1] == u'３' || f[1] == u'４'))
        f.remove_prefix(4);
    // P-R-C in one pass: each part one to three digits within its bounds (the plain
    // BoundedNumber rule), split at the first two '-'; C runs to the field's end.
    size_t i = 0;
    const auto part = [&](int lo, int hi, bool bLast) {
        const size_t nStart = i;
        int n = 0;
        for (; i < f.size() && (bLast || f[i] != u'-'); ++i) {
            const int d = DigitValue(f[i]);
            if (d < 0 || i - nStart >= 3) return -1;
            n = n * 10 + d;
        }
        if (i == nStart || (!bLast && i++ == f.size())) return -1;
        return n >= lo && n <= hi ? n : -1;
    };
    const int p = part(1, 2, false);
    if (p < 0) return false;
    const int r = part(1, 94, false);
    if (r < 0) return false;
    const int c = part(1, 94, true);
    if (c < 0) return false;
    a.nPlane = p;
    a.nRow = r;
    a.nCell = c;
    return true;
}

// A gaiji's text: the first code in a field after the first (split at 、) decides; a
// description without a code stays unknown.
inline void ClassifyGaiji(u16string_view text, Annotation& a) {
    size_t pos = FindUnit(text, 0, u'、');
    while (pos != npos) {
        const size_t next = FindUnit(text, pos + 1, u'、');
        const u16string_view f = text.substr(pos + 1, next == npos ? npos : next - pos - 1);
        if (ReadGaijiCode(f, a)) {
            a.form = Form::Gaiji;
            return;
        }
        pos = next;
    }
}

// The heading block forms without ここから: [ここで]…見出し終わり, and …見出し (to the
// line end).
inline void ClassifyHeadingBlock(u16string_view body, Annotation& a) {
    const bool bHere = TakePrefix(body, u"ここで");
    if (const int nLevel = TakeHeadingLevel(body)) {
        if (body == u"見出し終わり") {
            a.form = Form::HeadingBlockEnd;
            a.nLevel = nLevel;
        } else if (body == u"見出し" && !bHere) {
            a.form = Form::HeadingBlock;
            a.nLevel = nLevel;
        }
    }
}

// The forms that quote X, from the first 「 (body[0]) to the last 」: 縦中横 and headings.
inline void ClassifyQuote(u16string_view body, Annotation& a) {
    const size_t close = body.rfind(u'」');
    if (close == u16string_view::npos || close == 0) return;
    u16string_view rest = body.substr(close + 1);
    a.nQuoteStart = 3;  // ［＃「
    a.nQuoteLength = static_cast<int>(close) - 1;
    if (rest == u"は縦中横") {
        a.form = Form::Tatechuyoko;
        return;
    }
    if (TakePrefix(rest, u"は")) {
        const int nLevel = TakeHeadingLevel(rest);
        if (nLevel && rest == u"見出し") {
            a.form = Form::Heading;
            a.nLevel = nLevel;
        }
    }
}

// The forms that begin ここから: rest is the first field after it, fold the second field
// (empty when there is none).
inline void ClassifyFromHere(u16string_view rest, u16string_view fold, Annotation& a) {
    int m = -1, n;
    if (TakePrefix(fold, u"折り返して")) m = AmountThen(fold, u"字下げ");
    if ((n = AmountThen(rest, u"字下げ")) >= 0) {
        a.form = Form::BlockIndent;
        a.n = n;
        a.m = m >= 0 ? m : n;
        return;
    }
    if (rest == u"改行天付き") {
        if (m < 0) return;
        a.form = Form::BlockIndent;
        a.n = 0;
        a.m = m;
        return;
    }
    if (rest == u"地付き") {
        a.form = Form::BlockAlign;
        return;
    }
    if (TakePrefix(rest, u"地から") && (n = AmountThen(rest, u"字上げ")) >= 0) {
        a.form = Form::BlockAlign;
        a.m = n;
        return;
    }
    const int nLevel = TakeHeadingLevel(rest);
    if (nLevel && rest == u"見出し") {
        a.form = Form::HeadingBlock;
        a.nLevel = nLevel;
        a.bFromHere = true;
    }
}

// The annotation's text between ［ and ］ (it starts with ＃). bAfterKome: a ※ comes
// right before the ［; bNote: the text holds a reading keyword (読みは, よみは「 or
// ※」で「), as the scan for the ］ found. Emphasis the scan decides too, before this.
// The first character after ＃ tells which forms may be there, so only those are tried.
inline void ClassifyText(u16string_view text, bool bAfterKome, bool bNote, Annotation& a) {
    if (text.empty() || text[0] != u'＃') return;
    if (bAfterKome) {
        ClassifyGaiji(text, a);
        return;
    }
    const u16string_view body = text.substr(1);
    if (body.empty()) return;
    // Most brackets are short 返り点 (none holds a reading keyword).
    if (body.size() <= 3 && std::all_of(body.begin(), body.end(), IsKaeritenChar)) {
        a.form = Form::Kaeriten;
        return;
    }
    if (bNote) {
        a.form = Form::ReadingNote;
        return;
    }
    // The quote forms: X from the first 「 to the last 」.
    const char16_t first = body[0];
    if (first == u'「') {
        ClassifyQuote(body, a);
        return;
    }
    // Fields after the first are ignored by the forms below, but 折り返して.
    const size_t comma = body.find(u'、');
    const u16string_view f0 = body.substr(0, comma);
    int n;
    u16string_view t = f0;
    switch (first) {
        case u'天':
            if (TakePrefix(t, u"天から") && (n = AmountThen(t, u"字下げ")) >= 0) {
                a.form = Form::LineIndent;
                a.n = n;
            }
            return;
        case u'地':
            if (f0 == u"地付き") {
                a.form = Form::LineAlign;
            } else if (TakePrefix(t, u"地から") && (n = AmountThen(t, u"字上げ")) >= 0) {
                a.form = Form::LineAlign;
                a.m = n;
            }
            return;
        case u'改':
            if (f0 == u"改ページ" || f0 == u"改丁" || f0 == u"改段" || f0 == u"改見開き")
                a.form = Form::Break;
            return;
        case u'こ':
            if (TakePrefix(t, u"ここから")) {
                const u16string_view after =
                    comma == npos ? u16string_view() : body.substr(comma + 1);
                ClassifyFromHere(t, after.substr(0, after.find(u'、')), a);
                return;
            }
            if (f0 == u"ここで字下げ終わり") {
                a.form = Form::BlockIndentEnd;
                return;
            }
            if (f0 == u"ここで地付き終わり" || f0 == u"ここで字上げ終わり") {
                a.form = Form::BlockAlignEnd;
                return;
            }
            break;  // ここで…見出し終わり
        case u'同':
        case u'窓':
        case u'大':
        case u'中':
        case u'小':
            break;  // headings
        default:
            if (DigitValue(first) >= 0 && (n = AmountThen(f0, u"字下げ")) >= 0) {
                a.form = Form::LineIndent;
                a.n = n;
            }
            return;
    }
    ClassifyHeadingBlock(body, a);
}

}  // namespace detail

// The annotation whose ［ is at p[0], the text contiguous: nAfter code units from p on.
// bAfterKome: a ※ comes right before the ［ (only gaiji are then recognised). Unknown,
// length 0, when no ］ comes within kReach code units or a line end comes first. The
// answer goes into a, which comes in as a default Annotation.
inline void ClassifyBufferInto(const char16_t* p, int64_t nAfter, bool bAfterKome, Annotation& a) {
    if (nAfter < 2 || p[1] != u'＃') return;  // every form starts so: most brackets end here
    // ［＃「X」に傍点］, the commonest annotation of books, told at once while X is short:
    // its ］ is the first, 傍点 before it.
    if (!bAfterKome && nAfter > 2 && p[2] == u'「') {
        for (int j = 3; j < 12 && j + 4 < nAfter; ++j) {
            const char16_t ch = p[j];
            if (ch == u'」') {
                if (p[j + 1] == u'に' && p[j + 2] == u'傍' && p[j + 3] == u'点' &&
                    p[j + 4] == u'］') {
                    a.form = Form::Emphasis;
                    a.nLength = j + 5;
                    return;
                }
                break;
            }
            if (ch == u'］' || ch == u'\r' || ch == u'\n') break;
        }
    }
    const int nLast = nAfter - 1 < kReach ? static_cast<int>(nAfter - 1) : kReach;
    // Emphasis, the commonest of the longer forms, is any bracket (not after ※) whose
    // text holds 傍点, and a reading note one that holds a reading keyword: both told
    // while the text is read. The keywords end in は or 「; p[1], the ＃, stops the look
    // back before the ［ is passed.
    bool bEmphasis = false, bNote = false;
    // Whether p[i] ends the look: -1 no ］ (a line end), 1 the ］, 0 go on.
    const auto look = [&](int i) {
        switch (p[i]) {
            case u'\r':
            case u'\n':
                return -1;
            case u'点':
                bEmphasis |= p[i - 1] == u'傍';
                return 0;
            case u'は':
                bNote |= p[i - 1] == u'み' && p[i - 2] == u'読';
                return 0;
            case u'「':
                bNote |= (p[i - 1] == u'は' && p[i - 2] == u'み' && p[i - 3] == u'よ') ||
                         (p[i - 1] == u'で' && p[i - 2] == u'」' && p[i - 3] == u'※');
                return 0;
            case u'］':
                return 1;
            default:
                return 0;
        }
    };
    const auto close = [&](int i) {
        if (bEmphasis && !bAfterKome)
            a.form = Form::Emphasis;
        else
            detail::ClassifyText(std::u16string_view(p + 1, static_cast<size_t>(i - 1)), bAfterKome,
                                 bNote, a);
        if (a.IsKnown()) a.nLength = i + 1;
    };
    int i = 2;
#if defined(__SSE2__)
    // Eight code units at a time, looking only at those that matter.
    const auto eq = [](__m128i v, char16_t ch) {
        return _mm_cmpeq_epi16(v, _mm_set1_epi16(static_cast<short>(ch)));
    };
    for (; i + 8 <= nLast + 1; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        __m128i m = _mm_or_si128(eq(v, u'］'), _mm_or_si128(eq(v, u'\r'), eq(v, u'\n')));
        m = _mm_or_si128(m, _mm_or_si128(eq(v, u'点'), _mm_or_si128(eq(v, u'は'), eq(v, u'「'))));
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(m)); mask != 0;
             mask &= mask - 1, mask &= mask - 1) {  // two bits a code unit
            const int j = i + __builtin_ctz(mask) / 2;
            if (const int r = look(j); r != 0) {
                if (r > 0) close(j);
                return;
            }
        }
    }
#endif
    for (; i <= nLast; ++i) {
        if (const int r = look(i); r != 0) {
            if (r > 0) close(i);
            return;
        }
    }
}

inline Annotation ClassifyBuffer(const char16_t* p, int64_t nAfter, bool bAfterKome) {
    Annotation a;
    ClassifyBufferInto(p, nAfter, bAfterKome, a);
    return a;
}

// The same for the ［ at peek(0): peek(i) is the code unit i after it, or -1 outside
// the text.
template <class Peek>
Annotation Classify(const Peek& peek, bool bAfterKome) {
    if (peek(1) != u'＃') return {};
    char16_t text[kReach + 1];
    int n = 0;
    while (n <= kReach) {
        const int ch = peek(n);
        if (ch < 0) break;
        text[n++] = static_cast<char16_t>(ch);
        if (ch == u'］' || ch == u'\r' || ch == u'\n') break;
    }
    return ClassifyBuffer(text, n, bAfterKome);
}

// A gaiji's character: one or two code points into out and their count, 0 when its
// code has none.
inline int GaijiCodePoints(const Annotation& a, char32_t out[2]) {
    if (a.form != Form::Gaiji) return 0;
    if (a.nCodePoint != 0) {
        out[0] = a.nCodePoint;
        out[1] = 0;
        return 1;
    }
    return DecodeJisX0213(a.nPlane, a.nRow, a.nCell, out);
}

// A heading's quote may hold gaiji ※［＃…］ as the text writes them, so that its first ］
// closes a gaiji's bracket and Classify leaves it unknown. This reads the bracket at(0)
// again (at(i): the code unit i after it, -1 outside the text), each ※［ in it closed by
// a ］ of its own and the ］ left closing it: a heading, X from the first 「 to the last
// 」, or unknown (also when no ※［ was open at its first ］, or no ］ within kReach).
// Kept apart from Classify, out of the way of the common brackets.
template <class At>
[[gnu::cold, gnu::noinline]] Annotation ClassifyQuoteWithGaiji(const At& at) {
    if (at(1) != u'＃' || at(2) != u'「') return {};
    char16_t text[kReach];  // from the 「
    int n = 0, nOpen = 0;
    bool bNested = false;  // a ］ closed a gaiji's bracket
    for (int i = 2; i <= kReach; ++i) {
        const int ch = at(i);
        if (ch < 0 || ch == u'\r' || ch == u'\n') return {};
        if (ch == u'［' && n >= 1 && text[n - 1] == u'※') ++nOpen;
        if (ch == u'］') {
            if (nOpen == 0) {
                if (!bNested) return {};
                const std::u16string_view body(text, static_cast<size_t>(n));
                const size_t close = body.rfind(u'」');
                if (close == std::u16string_view::npos || close == 0) return {};
                std::u16string_view rest = body.substr(close + 1);
                if (!detail::TakePrefix(rest, u"は")) return {};
                const int nLevel = detail::TakeHeadingLevel(rest);
                if (!nLevel || rest != u"見出し") return {};
                Annotation a;
                a.form = Form::Heading;
                a.nLevel = nLevel;
                a.nLength = i + 1;
                a.nQuoteStart = 3;  // ［＃「
                a.nQuoteLength = static_cast<int>(close) - 1;
                return a;
            }
            --nOpen;
            bNested = true;
        }
        text[n++] = static_cast<char16_t>(ch);
    }
    return {};
}

}  // namespace richforms
