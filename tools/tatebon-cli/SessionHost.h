// tools/tatebon-cli/SessionHost.h
#pragma once
#include <array>
#include <deque>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "platform/ViewHost.h"
#include "tools/tatebon-cli/SessionScript.h"

// The headless window of a session: it says on its output, as they happen, what the
// reader asks the user, one flushed line each, and keeps the script line of every
// answer queued for it:
//
//   popup M X Y    a popup menu (M its resource id, 0 for one built at run time) at
//                  device point (X, Y); then
//   chose ID|none  what it returned
//   goto LABEL     the go-to-page dialog
//   open FOLDER    the file-open dialog ("open" alone: no folder given)
//   box ICON TEXT  a message box; ICON question, information, warning or none
//   note L T R B TEXT  the note dialog over that device rectangle; it closes at once
//   about NAME|none shift S
//                  the font chooser ended: the family selected then (none: nothing)
//                  and its shift field, 0 or 1
//   display gray G color 0xBBGGRR ok|cancel
//                  the display settings ended: the gray level and colour it held, and
//                  how it ended
//
// Texts are escaped as the host's record escapes them.
class CSessionHost : public CHeadlessHost {
public:
    CSessionHost(int nWidth, int nHeight, std::ostream& out);

    // Writes a line of the transcript.
    void Print(std::string_view strLine);

    // Queues the answer of script line nLine for the next call of its kind.
    void QueueAnswer(const SessionAnswer& answer, int nLine);
    // The script lines whose answers nothing asked for, in line order.
    std::vector<int> UnusedAnswerLines() const;
    // Answers that could not be carried out ("no font family NAME"), with their script
    // lines, since the last call.
    std::vector<std::pair<int, std::string>> TakeAnswerFailures();

    unsigned TrackPopupMenu(const CMenu& menu, CPoint pt, const MenuUpdate& update) override;
    std::optional<std::string> RunOpenDialog(const std::string& strFolder) override;
    std::optional<std::u16string> RunGotoDialog(std::u16string_view strLabel, int nFirst, int nLast,
                                                int nValue) override;
    int MessageBox(std::u16string_view strText, unsigned nType) override;
    void RunNoteDialog(std::u16string_view strText, const CRect& rc) override;
    int RunModalDialog(CModalDialog& dlg) override;

private:
    // Indexes of m_lines, in the order of SessionAnswer's alternatives.
    enum Kind : size_t { kPopup, kGoto, kOpen, kBox, kAbout, kDisplay, kKinds };

    // The host takes one answer per call while its kind has any: a call that left
    // fewer answers queued took the oldest of its kind.
    template <class Call>
    auto Answered(Kind kind, Call call);

    std::ostream& m_out;
    std::array<std::deque<int>, kKinds> m_lines;
    std::vector<std::pair<int, std::string>> m_failures;
};
