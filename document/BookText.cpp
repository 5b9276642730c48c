// document/BookText.cpp
#include "document/BookText.h"

namespace {

// Builds immutable book objects and picks the title and author out of the opening lines.
// MakeLoaded moves the decoded text in first and then scans that stored copy, while MakeEmpty
// keeps the title it is given and scans nothing. The scan collects one line at a time and leaves
// it to Trim to decide whether the line was blank.
bool IsTrimmedSpace(char16_t ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'\v' || ch == u'\f' ||
           ch == u'\u3000';
}

void Trim(std::u16string& s) {
    size_t b = 0;
    while (b < s.size() && IsTrimmedSpace(s[b]))
        ++b;
    size_t e = s.size();
    while (e > b && IsTrimmedSpace(s[e - 1]))
        --e;
    s = s.substr(b, e - b);
}

bool IsLineEnd(char16_t ch) {
    return ch == u'\r' || ch == u'\n';
}

}  // namespace

void ExtractTitleAndAuthor(std::u16string_view text, std::u16string& strTitle,
                           std::u16string& strAuthor) {
    strTitle.clear();
    strAuthor.clear();
    bool bInRuby = false;
    bool bAuthorPhase = false;
    for (char16_t ch : text) {
        if (!bAuthorPhase) {
            if (IsLineEnd(ch)) {
                Trim(strTitle);
                // A line that trims to nothing, such as one holding only ruby, keeps the title
                // phase going. 吾輩《わがはい》は猫 yields 吾輩は猫.
                bAuthorPhase = !strTitle.empty();
            } else if (ch == u'《') {
                bInRuby = true;
            } else if (ch == u'》') {
                bInRuby = false;
            } else if (!bInRuby) {
                strTitle.push_back(ch);
            }
        } else if (IsLineEnd(ch)) {
            Trim(strAuthor);
            // In "T\r\nA\r\n" the LF after T leaves an empty author and is passed over; the CR
            // after A returns, so the rest of the book is not scanned.
            if (!strAuthor.empty()) return;
        } else {
            strAuthor.push_back(ch);
        }
    }
    // The text ended inside a line: that line is trimmed like any other.
    Trim(strTitle);
    Trim(strAuthor);
}

std::shared_ptr<const CBookText> CBookText::MakeEmpty(std::u16string strTitle) {
    std::shared_ptr<CBookText> p(new CBookText);
    p->m_strTitle = std::move(strTitle);
    return p;
}

std::shared_ptr<const CBookText> CBookText::MakeLoaded(std::u16string strText) {
    std::shared_ptr<CBookText> p(new CBookText);
    p->m_bLoaded = true;
    p->m_strText = std::move(strText);
    ExtractTitleAndAuthor(p->m_strText, p->m_strTitle, p->m_strAuthor);
    return p;
}
