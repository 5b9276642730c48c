// tests/typeset/RichFormsReference.h: the annotation classifier as it was written first,
// one form tried after another. Kept as the reference the faster classifier in
// typeset/RichForms.h must agree with on every text.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "typeset/RichForms.h"

namespace richforms_reference {

using richforms::Annotation;
using richforms::Form;
using richforms::kReach;

namespace detail {

using std::u16string_view;
constexpr size_t npos = u16string_view::npos;

// The helpers that read amounts, prefixes and levels, and the readers of the gaiji,
// quote, ここから and heading block forms, are the classifier's own: what the reference
// stands for is the order in which the forms are tried.
using richforms::detail::AmountThen;
using richforms::detail::ClassifyFromHere;
using richforms::detail::ClassifyGaiji;
using richforms::detail::ClassifyHeadingBlock;
using richforms::detail::ClassifyQuote;
using richforms::detail::IsKaeritenChar;
using richforms::detail::TakePrefix;

// The annotation's text between ［ and ］ (it starts with ＃); nOffset is where it
// starts in the bracket (1).
inline void ClassifyText(u16string_view text, bool bAfterKome, Annotation& a) {
    if (text.empty() || text[0] != u'＃') return;
    if (bAfterKome) {
        ClassifyGaiji(text, a);
        return;
    }
    const u16string_view body = text.substr(1);
    // Most brackets are short 返り点; the drawn kinds need one of 傍 読 よ ※, looked
    // for in one pass.
    if (body.size() <= 3 && std::all_of(body.begin(), body.end(), IsKaeritenChar)) {
        if (!body.empty()) a.form = Form::Kaeriten;
        return;
    }
    bool bMaybeDrawn = false;
    for (char16_t ch : text)
        bMaybeDrawn |= ch == u'傍' || ch == u'読' || ch == u'よ' || ch == u'※';
    if (bMaybeDrawn) {
        const size_t nEmphasis = text.find(u"傍点");
        if (nEmphasis != npos && nEmphasis >= 1) {
            a.form = Form::Emphasis;
            return;
        }
        for (u16string_view key :
             {u16string_view(u"読みは"), u16string_view(u"よみは「"), u16string_view(u"※」で「")}) {
            const size_t pos = text.find(key);
            if (pos != npos && pos > 0) {
                a.form = Form::ReadingNote;
                return;
            }
            if (pos != npos) break;  // the first keyword found decides, as drawing does
        }
    }
    // The quote forms: X from the first 「 to the last 」.
    if (!body.empty() && body[0] == u'「') {
        ClassifyQuote(body, a);
        return;
    }
    // Fields after the first are ignored by the forms below, but 折り返して.
    const size_t comma = body.find(u'、');
    const u16string_view f0 = body.substr(0, comma);
    const u16string_view f1 =
        comma == npos ? u16string_view()
                      : body.substr(comma + 1).substr(0, body.substr(comma + 1).find(u'、'));
    int n;
    if ((n = AmountThen(f0, u"字下げ")) >= 0) {
        a.form = Form::LineIndent;
        a.n = n;
        return;
    }
    u16string_view t = f0;
    if (TakePrefix(t, u"天から") && (n = AmountThen(t, u"字下げ")) >= 0) {
        a.form = Form::LineIndent;
        a.n = n;
        return;
    }
    t = f0;
    if (TakePrefix(t, u"ここから")) {
        ClassifyFromHere(t, f1, a);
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
    if (f0 == u"地付き") {
        a.form = Form::LineAlign;
        return;
    }
    t = f0;
    if (TakePrefix(t, u"地から") && (n = AmountThen(t, u"字上げ")) >= 0) {
        a.form = Form::LineAlign;
        a.m = n;
        return;
    }
    if (f0 == u"改ページ" || f0 == u"改丁" || f0 == u"改段" || f0 == u"改見開き") {
        a.form = Form::Break;
        return;
    }
    ClassifyHeadingBlock(body, a);
}

}  // namespace detail

// The same for a ［ at p[0] with the text contiguous: nAfter code units from p on.
inline Annotation ClassifyBuffer(const char16_t* p, int64_t nAfter, bool bAfterKome) {
    Annotation a;
    if (nAfter < 2 || p[1] != u'＃') return a;
    const int nLast = nAfter - 1 < kReach ? static_cast<int>(nAfter - 1) : kReach;
    bool bEmphasis = false;  // 傍点 in the text (p[0] is the ［)
    for (int i = 1; i <= nLast; ++i) {
        const char16_t ch = p[i];
        if (ch == u'\r' || ch == u'\n') return a;
        bEmphasis |= ch == u'点' && p[i - 1] == u'傍';
        if (ch != u'］') continue;
        const std::u16string_view text(p + 1, static_cast<size_t>(i - 1));
        if (bEmphasis && !bAfterKome) {
            a.form = Form::Emphasis;
        } else {
            detail::ClassifyText(text, bAfterKome, a);
        }
        if (a.IsKnown()) a.nLength = i + 1;
        return a;
    }
    return a;
}

}  // namespace richforms_reference
