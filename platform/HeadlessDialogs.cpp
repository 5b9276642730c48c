// platform/HeadlessDialogs.cpp: the headless window's menus and dialogs, answered from
// the queued script and recorded.
#include <utility>

#include "platform/Codec.h"
#include "platform/ViewHost.h"

namespace {

// Runs the update of every command item, as a real menu does when it shows, and tells
// whether nId is among the enabled ones.
bool UpdateAndFind(const std::vector<CMenuItem>& items, unsigned nId, const MenuUpdate& update) {
    bool bFound = false;
    for (const CMenuItem& item : items) {
        if (item.bSeparator) continue;
        if (item.IsPopup()) {
            // The |= does not short-circuit, so items after a match still get their update.
            bFound |= UpdateAndFind(item.submenu, nId, update);
            continue;
        }
        // Starts from the item's stored state; the callback changes this copy, and the menu itself
        // stays as it was.
        CCmdUI ui;
        ui.nId = item.nId;
        ui.bEnabled = item.bEnabled;
        ui.bChecked = item.bChecked;
        if (update) update(ui);
        // The enabled state is read after the update, so the callback has the last word. Id 0 is
        // excluded because 0 means that nothing was chosen.
        bFound |= item.nId != 0 && item.nId == nId && ui.bEnabled;
    }
    return bFound;
}

template <typename T>
std::optional<T> TakeAnswer(std::deque<std::optional<T>>& answers) {
    // An empty queue and a queued empty optional give the caller the same result.
    if (answers.empty()) return std::nullopt;
    std::optional<T> answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

}  // namespace

unsigned CHeadlessHost::TrackPopupMenu(const CMenu& menu, CPoint pt, const MenuUpdate& update) {
    AddRecord("PopupMenu " + std::to_string(menu.nResourceId) + " " + std::to_string(pt.x) + " " +
              std::to_string(pt.y));
    unsigned nAnswer = 0;
    if (!m_menuAnswers.empty()) {
        nAnswer = m_menuAnswers.front();
        m_menuAnswers.pop_front();
    }
    // With no answer queued, nAnswer is 0 and matches nothing, yet the updates still run. An
    // answer naming a disabled or absent item is used up and returns 0.
    return UpdateAndFind(menu.items, nAnswer, update) ? nAnswer : 0;
}

std::optional<std::string> CHeadlessHost::RunOpenDialog(const std::string& strFolder) {
    AddRecord("OpenDialog", Utf8ToUtf16(strFolder));
    return TakeAnswer(m_openAnswers);
}

std::optional<std::u16string> CHeadlessHost::RunGotoDialog(std::u16string_view strLabel, int, int,
                                                           int) {
    AddRecord("GotoDialog", strLabel);
    return TakeAnswer(m_gotoAnswers);
}

void CHeadlessHost::Raise() {
    AddRecord("Raise");
}

void CHeadlessHost::CloseMainWindow() {
    AddRecord("CloseMainWindow");
    // Just a flag: the host goes on delivering messages and timers.
    m_bClosed = true;
}

void CHeadlessHost::RunNoteDialog(std::u16string_view strText, const CRect& rc) {
    AddRecord("NoteDialog " + std::to_string(rc.left) + " " + std::to_string(rc.top) + " " +
                  std::to_string(rc.right) + " " + std::to_string(rc.bottom),
              strText);
}

void CHeadlessHost::QueueMenuAnswer(unsigned nId) {
    m_menuAnswers.push_back(nId);
}

void CHeadlessHost::QueueOpenAnswer(std::optional<std::string> strPath) {
    m_openAnswers.push_back(std::move(strPath));
}

void CHeadlessHost::QueueGotoAnswer(std::optional<std::u16string> strText) {
    m_gotoAnswers.push_back(std::move(strText));
}

size_t CHeadlessHost::UnusedAnswers() const {
    size_t nDialogs = 0;
    // RunModalDialog can leave empty queues behind in this map; they add 0.
    for (const auto& [nId, answers] : m_dialogAnswers)
        nDialogs += answers.size();
    return m_boxAnswers.size() + m_menuAnswers.size() + m_openAnswers.size() +
           m_gotoAnswers.size() + nDialogs;
}

// What the dialog's window would do for the user: each step, then what a control it
// posted to asks for, until the dialog ends.
int CHeadlessHost::RunModalDialog(CModalDialog& dlg) {
    const unsigned nTemplate = dlg.Template().nId;
    AddRecord("Dialog " + std::to_string(nTemplate));
    CDialogAnswer answer;
    // Answers are kept per template id, so a script for one dialog is not taken by another.
    auto& queue = m_dialogAnswers[nTemplate];
    if (!queue.empty()) {
        // Taken off the queue before the dialog runs, so a nested dialog with the same template
        // gets the next answer.
        answer = std::move(queue.front());
        queue.pop_front();
    }
    dlg.OnInitDialog();
    dlg.DeliverPosted();
    for (const CDialogStep& step : answer.steps) {
        // A step or a posted message may have ended the dialog; the remaining steps are then
        // dropped.
        if (dlg.IsEnded()) break;
        if (step.kind == CDialogStep::Kind::Wait) {
            // Waiting runs the host's timers, messages and painting, so they can act while the
            // dialog is open.
            AdvanceClock(step.nA);
        } else if (!dlg.ApplyStep(step)) {
            // The failing step is kept for TakeFailedStep, and the dialog is cancelled rather than
            // continued from an unexpected state.
            m_failedStep = step;
            answer.bOk = false;
            break;
        }
        dlg.DeliverPosted();
    }
    // A dialog that has already ended keeps its own result; otherwise OK or Cancel is sent as a
    // command.
    if (!dlg.IsEnded()) dlg.OnCommand(answer.bOk ? IDOK : IDCANCEL, 0);
    return dlg.Result();
}

void CHeadlessHost::QueueDialogAnswer(unsigned nTemplateId, CDialogAnswer answer) {
    m_dialogAnswers[nTemplateId].push_back(std::move(answer));
}

std::optional<CDialogStep> CHeadlessHost::TakeFailedStep() {
    // Reading clears it, so a failure is reported once; a later failure replaces one not yet
    // taken.
    return std::exchange(m_failedStep, std::nullopt);
}
