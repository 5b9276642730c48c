// reader/GotoPageDlg.cpp
#include "reader/GotoPageDlg.h"

#include <algorithm>
#include <climits>

#include "platform/ViewHost.h"

namespace {

// Asks for a page and turns the typed text into a page index. DoModal offers one-based numbers and
// stores the accepted one zero-based, so typing 5 leaves 4 in m_nPageNumber. A cancelled dialog or
// text that is not a number returns false and changes nothing.
bool IsBlank(char16_t ch) {
    return ch == u' ' || ch == u'\t';
}

std::u16string NumberText(int n) {
    const std::string s = std::to_string(n);
    return {s.begin(), s.end()};
}

}  // namespace

std::optional<int> ParseGotoText(std::u16string_view text, int nFirst, int nLast) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    const bool bNegative = !text.empty() && text.front() == u'-';
    if (bNegative) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    // Saturates: every value past INT_MAX clamps to the same end of the range.
    long long n = 0;
    for (char16_t ch : text) {
        if (ch < u'0' || ch > u'9') return std::nullopt;
        // Capping after each digit keeps the next n * 10 within long long, however many digits
        // follow.
        n = std::min<long long>(n * 10 + (ch - u'0'), INT_MAX);
    }
    // With a range of 1 to 20, "-5" gives 1 and "99" gives 20.
    return std::clamp(static_cast<int>(bNegative ? -n : n), nFirst, nLast);
}

CGotoPageDlg::CGotoPageDlg(int nCurPage, int nLastPage)
    : m_nCurPage(nCurPage), m_nLastPage(std::max(0, nLastPage)) {
    m_strLabel = NumberText(m_nCurPage + 1) + u"/" + NumberText(m_nLastPage + 1);
    m_nPageNumber = m_nCurPage + 1;
}

bool CGotoPageDlg::DoModal(IViewHost& host) {
    const std::optional<std::u16string> text =
        host.RunGotoDialog(m_strLabel, 1, m_nLastPage + 1, m_nPageNumber);
    if (!text) return false;
    const std::optional<int> nNumber = ParseGotoText(*text, 1, m_nLastPage + 1);
    if (!nNumber) return false;
    m_nPageNumber = *nNumber - 1;
    return true;
}
