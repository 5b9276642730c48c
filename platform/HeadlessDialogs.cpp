// platform/HeadlessDialogs.cpp: the headless window's menus and dialogs.
// FIXME: skeleton; records and scripted answers are being written.
#include "platform/ViewHost.h"

unsigned CHeadlessHost::TrackPopupMenu(const CMenu&, CPoint, const MenuUpdate&) {
    return 0;
}
std::optional<std::string> CHeadlessHost::RunOpenDialog(const std::string&) {
    return std::nullopt;
}
std::optional<std::u16string> CHeadlessHost::RunGotoDialog(std::u16string_view, int, int, int) {
    return std::nullopt;
}
void CHeadlessHost::Raise() {}
void CHeadlessHost::CloseMainWindow() {
    m_bClosed = true;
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
    return m_boxAnswers.size() + m_menuAnswers.size() + m_openAnswers.size() + m_gotoAnswers.size();
}
