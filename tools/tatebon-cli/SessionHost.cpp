// tools/tatebon-cli/SessionHost.cpp
#include "tools/tatebon-cli/SessionHost.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/Codec.h"

namespace {

// Puts an answer in the host's queue of its kind.
struct CQueue {
    CHeadlessHost& host;
    void operator()(const PopupAnswer& a) const { host.QueueMenuAnswer(a.nId); }
    void operator()(const GotoAnswer& a) const { host.QueueGotoAnswer(a.strText); }
    void operator()(const OpenAnswer& a) const { host.QueueOpenAnswer(a.strPath); }
    void operator()(const BoxAnswer& a) const { host.QueueBoxAnswer(a.nAnswer); }
};

}  // namespace

CSessionHost::CSessionHost(int nWidth, int nHeight, std::ostream& out)
    : CHeadlessHost(nWidth, nHeight, Clock::Manual), m_out(out) {}

void CSessionHost::Print(std::string_view strLine) {
    m_out << strLine << '\n';
    m_out.flush();
}

void CSessionHost::QueueAnswer(const SessionAnswer& answer, int nLine) {
    static_assert(std::is_same_v<std::variant_alternative_t<kGoto, SessionAnswer>, GotoAnswer> &&
                  std::is_same_v<std::variant_alternative_t<kBox, SessionAnswer>, BoxAnswer>);
    std::visit(CQueue{*this}, answer);
    m_lines[answer.index()].push_back(nLine);
}

std::vector<int> CSessionHost::UnusedAnswerLines() const {
    std::vector<int> lines;
    for (const auto& kind : m_lines)
        lines.insert(lines.end(), kind.begin(), kind.end());
    std::sort(lines.begin(), lines.end());
    return lines;
}

template <class Call>
auto CSessionHost::Answered(Kind kind, Call call) {
    const size_t nBefore = UnusedAnswers();
    auto result = call();
    if (UnusedAnswers() < nBefore && !m_lines[kind].empty()) m_lines[kind].pop_front();
    return result;
}

unsigned CSessionHost::TrackPopupMenu(const CMenu& menu, CPoint pt, const MenuUpdate& update) {
    Print("popup " + std::to_string(menu.nResourceId) + " " + std::to_string(pt.x) + " " +
          std::to_string(pt.y));
    const unsigned nId =
        Answered(kPopup, [&] { return CHeadlessHost::TrackPopupMenu(menu, pt, update); });
    Print(nId ? "chose " + std::to_string(nId) : std::string("chose none"));
    return nId;
}

std::optional<std::string> CSessionHost::RunOpenDialog(const std::string& strFolder) {
    Print(strFolder.empty() ? std::string("open")
                            : "open " + EscapeRecordText(Utf8ToUtf16(strFolder)));
    return Answered(kOpen, [&] { return CHeadlessHost::RunOpenDialog(strFolder); });
}

std::optional<std::u16string> CSessionHost::RunGotoDialog(std::u16string_view strLabel, int nFirst,
                                                          int nLast, int nValue) {
    Print("goto " + EscapeRecordText(strLabel));
    return Answered(kGoto,
                    [&] { return CHeadlessHost::RunGotoDialog(strLabel, nFirst, nLast, nValue); });
}

int CSessionHost::MessageBox(std::u16string_view strText, unsigned nType) {
    Print(std::string("box ") + MessageBoxIconName(nType) + " " + EscapeRecordText(strText));
    return Answered(kBox, [&] { return CHeadlessHost::MessageBox(strText, nType); });
}

void CSessionHost::RunNoteDialog(std::u16string_view strText, const CRect& rc) {
    Print("note " + std::to_string(rc.left) + " " + std::to_string(rc.top) + " " +
          std::to_string(rc.right) + " " + std::to_string(rc.bottom) + " " +
          EscapeRecordText(strText));
    CHeadlessHost::RunNoteDialog(strText, rc);
}
