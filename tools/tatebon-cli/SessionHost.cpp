// tools/tatebon-cli/SessionHost.cpp
#include "tools/tatebon-cli/SessionHost.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/Codec.h"
#include "reader/AboutDlg.h"
#include "render/DisplaySettingsDlg.h"

namespace {

// Puts an answer in the host's queue of its kind.
struct CQueue {
    // A reference, so the visitor can be built on the spot for a single visit and the answers
    // still land in the caller's host.
    CHeadlessHost& host;
    void operator()(const PopupAnswer& a) const { host.QueueMenuAnswer(a.nId); }
    void operator()(const GotoAnswer& a) const { host.QueueGotoAnswer(a.strText); }
    void operator()(const OpenAnswer& a) const { host.QueueOpenAnswer(a.strPath); }
    void operator()(const BoxAnswer& a) const { host.QueueBoxAnswer(a.nAnswer); }
    void operator()(const AboutAnswer& a) const {
        using K = CDialogStep::Kind;
        // Starts with no steps. The options given add theirs in order, and bOk says how the dialog
        // ends after them.
        CDialogAnswer answer{{}, a.bOk};
        if (a.strSelect) {
            // The family is selected before the button is pressed. A name the list lacks comes
            // back as a failed Select step, which RunModalDialog reports.
            answer.steps.push_back({K::Select, IDC_FONT_LIST, 0, 0, *a.strSelect});
            answer.steps.push_back({K::Press, IDC_SELECT_FONT, 0, 0, {}});
        }
        // Tests whether the option was given, not its value, so "shift 0" still adds a step that
        // sets the box to 0.
        if (a.nShift) answer.steps.push_back({K::Check, IDC_SHIFT_SMALL, *a.nShift, 0, {}});
        host.QueueDialogAnswer(IDD_ABOUTBOX, std::move(answer));
    }
    void operator()(const DisplayAnswer& a) const {
        using K = CDialogStep::Kind;
        CDialogAnswer answer{{}, a.bOk};
        if (a.nGray) {
            answer.steps.push_back({K::Slider, IDC_GRAY_LEVEL, *a.nGray, 0, {}});
            answer.steps.push_back({K::Wait, 0, 200, 0, {}});  // one tick of the dialog's timer
        }
        // Comes after the slider and its wait, so with both options given the tap meets the dialog
        // once the tick has passed.
        if (a.ptTap) answer.steps.push_back({K::Tap, IDC_COLOR_STRIP, a.ptTap->x, a.ptTap->y, {}});
        host.QueueDialogAnswer(IDD_DISPLAY_SETTINGS, std::move(answer));
    }
};

// Pads to six digits: 255 gives "0x0000FF". Even a full eight-digit value fits the buffer with its
// terminator.
std::string HexColour(COLORREF cr) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "0x%06X", static_cast<unsigned>(cr));
    return sz;
}

}  // namespace

// The stream is not copied, so it must outlive the host.
CSessionHost::CSessionHost(int nWidth, int nHeight, std::ostream& out)
    : CHeadlessHost(nWidth, nHeight, Clock::Manual), m_out(out) {}

void CSessionHost::Print(std::string_view strLine) {
    m_out << strLine << '\n';
    // Flushed line by line, so that output keeps its place among the messages written to
    // std::cerr.
    m_out.flush();
}

void CSessionHost::QueueAnswer(const SessionAnswer& answer, int nLine) {
    // QueueAnswer files lines by the variant's index while Answered looks them up by Kind, so the
    // two orders must agree.
    static_assert(std::is_same_v<std::variant_alternative_t<kGoto, SessionAnswer>, GotoAnswer> &&
                  std::is_same_v<std::variant_alternative_t<kBox, SessionAnswer>, BoxAnswer>);
    std::visit(CQueue{*this}, answer);
    // Keeps the script line beside the queued answer, in the same order within its kind.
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
    // Printed before the base class runs the menu, so the question precedes its outcome in the
    // output.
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

// Takes no answer from the script, so it bypasses Answered.
void CSessionHost::RunNoteDialog(std::u16string_view strText, const CRect& rc) {
    Print("note " + std::to_string(rc.left) + " " + std::to_string(rc.top) + " " +
          std::to_string(rc.right) + " " + std::to_string(rc.bottom) + " " +
          EscapeRecordText(strText));
    CHeadlessHost::RunNoteDialog(strText, rc);
}

std::vector<std::pair<int, std::string>> CSessionHost::TakeAnswerFailures() {
    // Empties the list as it hands it over, so each failure is reported once.
    return std::exchange(m_failures, {});
}

int CSessionHost::RunModalDialog(CModalDialog& dlg) {
    const unsigned nTemplate = dlg.Template().nId;
    if (nTemplate != IDD_ABOUTBOX && nTemplate != IDD_DISPLAY_SETTINGS)
        return CHeadlessHost::RunModalDialog(dlg);
    const Kind kind = nTemplate == IDD_ABOUTBOX ? kAbout : kDisplay;
    // Read before Answered removes it from the list. Script lines count from 1, so 0 can mean that
    // no answer was queued.
    const int nLine = m_lines[kind].empty() ? 0 : m_lines[kind].front();
    const int nResult = Answered(kind, [&] { return CHeadlessHost::RunModalDialog(dlg); });
    if (const std::optional<CDialogStep> failed = TakeFailedStep(); failed && nLine)
        m_failures.emplace_back(nLine, failed->kind == CDialogStep::Kind::Select
                                           ? "no font family " + Utf16ToUtf8(failed->strText)
                                           : "the dialog refused a step");
    // The controls are read after the dialog has ended, so the line tells its final state, on
    // cancel too.
    if (const auto* pAbout = dynamic_cast<const CAboutDlg*>(&dlg)) {
        const int i = pAbout->m_listFonts.GetCurSel();
        Print(
            "about " +
            (i == LB_ERR ? std::string("none") : EscapeRecordText(pAbout->m_listFonts.GetText(i))) +
            " shift " + std::to_string(pAbout->m_nShift));
    } else if (const auto* pDisplay = dynamic_cast<const CDisplaySettingsDlg*>(&dlg)) {
        Print("display gray " + std::to_string(pDisplay->m_nGrayLevel) + " color " +
              HexColour(pDisplay->m_swatch.m_color) + (nResult == IDOK ? " ok" : " cancel"));
    }
    return nResult;
}
