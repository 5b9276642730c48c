// tools/tatebon-cli/TestSeams.cpp
#include "tools/tatebon-cli/TestSeams.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/TatebonDoc.h"
#include "workers/WorkerThread.h"

namespace {

// Reads environment variables and turns them into induced faults: one makes worker thread starts
// fail, the other overwrites a page's recorded start in the document. Seam treats an empty
// variable like an unset one, and a value that does not parse changes nothing.
const char* Seam(const char* szName) {
    const char* szValue = std::getenv(szName);
    return szValue && *szValue ? szValue : nullptr;
}

}  // namespace

void ApplyStartupTestSeams() {
    const char* szFail = Seam("TATEBON_TEST_SEAM_FAIL_THREAD_START");
    if (!szFail) return;
    if (std::string(szFail) == "1") CWorkerThread::FailNextStartForTests(1);
    if (std::string(szFail) == "all") CWorkerThread::FailNextStartForTests(INT_MAX);
}

void ApplyPageStartTestSeam(CTatebonDoc& doc) {
    const char* szStart = Seam("TATEBON_TEST_SEAM_PAGE_START");
    if (!szStart) return;
    const char* const szEnd = szStart + std::strlen(szStart);
    int nPage = -1;
    int32_t nOffset = -1;
    uint64_t nState = 0;
    auto r = std::from_chars(szStart, szEnd, nPage);
    // The end is tested before the character is read, so a lone "12" stops here.
    if (r.ec != std::errc() || r.ptr == szEnd || *r.ptr != ':') return;
    r = std::from_chars(r.ptr + 1, szEnd, nOffset);
    if (r.ec != std::errc()) return;
    if (r.ptr != szEnd) {  // P:OFFSET:STATE
        if (*r.ptr != ':') return;
        r = std::from_chars(r.ptr + 1, szEnd, nState);
        if (r.ec != std::errc() || r.ptr != szEnd) return;
    }
    // Set only after the whole value has parsed: "3:120" gives page 3 offset 120 and state 0,
    // while "3:120:x" leaves the document untouched.
    if (nPage >= 0 && nPage < CTatebonDoc::kPageCount) doc.PageStarts().Set(nPage, nOffset, nState);
}
