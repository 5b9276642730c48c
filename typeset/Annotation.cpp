// typeset/Annotation.cpp: emphasis marks, reading notes and marker crosses.
#include <string>

#include "typeset/Typesetter.h"

namespace {

using std::u16string_view;
constexpr size_t npos = u16string_view::npos;
constexpr char16_t kSeparator = u'？';
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Rows of a 3 x 3 mark, top row first; bit 2 is the left pixel.
struct MarkPattern {
    uint8_t rows[3];
};
constexpr MarkPattern kSesame{{0b100, 0b010, 0b010}};
constexpr MarkPattern kWhiteSesame{{0b110, 0b101, 0b011}};
constexpr MarkPattern kBlackCircle{{0b010, 0b111, 0b010}};
constexpr MarkPattern kWhiteCircle{{0b010, 0b101, 0b010}};
constexpr MarkPattern kBlackTriangle{{0b010, 0b111, 0b000}};
constexpr MarkPattern kWhiteTriangle{{0b010, 0b101, 0b111}};

// Found at index 1 or more (an annotation normally starts with ＃).
bool HasAfterStart(u16string_view text, u16string_view name) {
    const size_t pos = text.find(name);
    return pos != npos && pos >= 1;
}

// The first name the text holds decides; 白丸傍点 is looked for before 丸傍点, which it
// contains.
const MarkPattern& EmphasisPattern(u16string_view text) {
    static constexpr std::pair<u16string_view, const MarkPattern*> kKinds[] = {
        {u"白ゴマ傍点", &kWhiteSesame},   {u"白丸傍点", &kWhiteCircle},
        {u"黒三角傍点", &kBlackTriangle}, {u"白三角傍点", &kWhiteTriangle},
        {u"二重丸傍点", &kWhiteCircle},   {u"蛇の目傍点", &kWhiteCircle},
        {u"丸傍点", &kBlackCircle},
    };
    for (const auto& [name, pPattern] : kKinds)
        if (HasAfterStart(text, name)) return *pPattern;
    return kSesame;
}

void SetMark(CDC& dc, int x, int y, const MarkPattern& mark) {
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (mark.rows[j] & (0b100 >> i)) dc.SetPixel(x + i, y + j, kBlack);
}

// An index as a signed number, -1 for none.
int IndexOf(u16string_view text, char16_t ch) {
    const size_t pos = text.find(ch);
    return pos == npos ? -1 : static_cast<int>(pos);
}

// Where a plain annotation names a reading: the first of the keywords it holds, and
// whether the kanji before it are the base. pos is npos without a keyword.
struct ReadingKeyword {
    size_t pos = npos;
    bool bCollectKanji = true;
};

ReadingKeyword FindReadingKeyword(u16string_view text) {
    for (u16string_view key : {u16string_view(u"読みは"), u16string_view(u"よみは「")})
        if (const size_t pos = text.find(key); pos != npos) return {pos, true};
    return {text.find(u"※」で「"), false};
}

// The quoted text after the keyword up to its closing 」 (empty without one), then ？
// and the kanji before the keyword; with 二の字点 it starts with ？.
std::u16string ReadingNote(u16string_view text, const ReadingKeyword& key) {
    std::u16string s = HasAfterStart(text, u"二の字点") ? u"？" : u"";
    if (key.pos + 4 < text.size()) s += text.substr(key.pos + 4);
    const size_t close = s.find(u'」');
    if (close == npos) return {};  // unclosed: no note at all
    s.resize(close);
    std::u16string kanji;
    if (key.bCollectKanji)
        for (char16_t ch : text.substr(0, key.pos))
            if (ch >= 0x4000 && ch <= 0xFE00) kanji += ch;
    if (!kanji.empty()) s += kSeparator + kanji;
    return s;
}

}  // namespace

void CTypesetter::DrawAnnotation(CDC& dc, int c, int k, u16string_view text) {
    if (HasAfterStart(text, u"傍点"))
        DrawEmphasis(dc, c, k, text);
    else
        DrawPlainAnnotation(dc, c, k, text);
}

// One mark beside each quoted character, walking back up from the annotation's cell and
// on into the bottom of the columns to the right; none for characters of the previous
// page.
void CTypesetter::DrawEmphasis(CDC& dc, int c, int k, u16string_view text) {
    const int nCount = IndexOf(text, u'」') - IndexOf(text, u'「') - 1;
    const MarkPattern& mark = EmphasisPattern(text);
    const int N = m_nCharsPerColumn, w = m_sizeBody.cx, h = m_sizeBody.cy;
    if (k == StartRowOf(c)) {
        k = N;
        --c;
    }
    for (int n = 0; n < nCount && c >= 0; ++n) {
        SetMark(dc, ColumnLeft(c) + w + 1, k * h - h / 2, mark);
        if (--k == StartRowOf(c)) {
            k = N;
            --c;
        }
    }
}

// Beside the character before (c, k): the reading as ruby when the annotation gives
// one, else a small cross. The annotation (without its ＃) becomes the page note.
void CTypesetter::DrawPlainAnnotation(CDC& dc, int c, int k, u16string_view text) {
    if (text.size() > 2) m_strPageNote = text.substr(1);
    if (k == StartRowOf(c)) {
        k = m_nCharsPerColumn;
        --c;
    }
    if (c < 0) return;
    if (const ReadingKeyword key = FindReadingKeyword(text); key.pos != npos && key.pos > 0) {
        const std::u16string note = ReadingNote(text, key);
        if (!note.empty()) DrawRuby(dc, c, k - 1, note);
        return;
    }
    const int x = ColumnLeft(c) + m_sizeBody.cx + 1, y = k * m_sizeBody.cy - m_sizeBody.cy / 2;
    dc.MoveTo(x, y);
    dc.LineTo(x, y + 4);
    dc.SetPixel(x - 1, y + 2, kBlack);
    dc.SetPixel(x + 1, y + 2, kBlack);
}
