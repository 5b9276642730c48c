// typeset/Paginator.h
#pragma once
#include <atomic>
#include <cstdint>

#include "typeset/CellRules.h"
#include "workers/WorkerThread.h"

class CTatebonDoc;

// Finds where every page of the book begins, in the background: walks the whole text
// by the cell rules, drawing nothing, and writes each page start into the document's
// page-start table and the last page known. Started, stopped and restarted only by
// StartPagination (Pagination.h).
//
// At most PageStartTable::kSize - 1 pages are delimited: a book that needs more
// finishes with last page kSize - 2, the start of page kSize - 1 recorded.
class CPaginator : public CWorkerThread {
public:
    CPaginator() = default;
    ~CPaginator() override { StopThread(); }

    // Written by the owner only while the thread is idle; read by the work step.
    std::atomic<int> m_bKeepLastLine{0};
    std::atomic<int> m_nColumns{0};  // C
    std::atomic<int> m_nChars{0};    // N, ordinary cells per column
    std::atomic<int> m_bHideAnnotations{0};
    std::atomic<int> m_bRich{0};
    CTatebonDoc* m_pDoc = nullptr;  // set once, before Start

    // Written by the work step (and reset by the owner), read by anyone.
    // Set when a run has walked the whole text.
    std::atomic<bool> m_bFinished{false};
    // The last page whose end is stored, so pages 0 to m_nPagesDone + 1 have starts;
    // -2 before a run has completed a page.
    std::atomic<int> m_nPagesDone{-2};
    // -1 while running; after a complete run the last page; the owner writes
    // kStopRequest to make a running pass stop at its next page start.
    std::atomic<int> m_nStatus{kStopRequest};
    static constexpr int kStopRequest = -2;

protected:
    void DoWork() override;
    int StartPriority() const override;

private:
    void Finish(int nStatus, int nLastPage);
};
