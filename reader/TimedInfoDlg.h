// reader/TimedInfoDlg.h
#pragma once
#include <string>

#include "platform/ViewHost.h"

// The message that closes itself ("Tatebon", OK): 3000 ms after it opens (timer 119),
// or earlier with OK. The caller does not look at how it ended.
class CTimedInfoDlg {
public:
    CTimedInfoDlg() = default;
    void DoModal(IViewHost& host) { host.RunTimedMessage(m_strText); }

    std::u16string m_strText;  // the message, empty after construction
};
