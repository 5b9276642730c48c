// tools/tatebon-cli/TestSeams.cpp
#include "tools/tatebon-cli/TestSeams.h"

#include <cstdlib>
#include <regex>
#include <string>

#include "document/TatebonDoc.h"
#include "workers/WorkerThread.h"

namespace {

const char* Seam(const char* szName) {
    const char* szValue = std::getenv(szName);
    return szValue && *szValue ? szValue : nullptr;
}

}  // namespace

void ApplyStartupTestSeams() {
    const char* szFail = Seam("TATEBON_TEST_SEAM_FAIL_THREAD_START");
    if (szFail && std::string(szFail) == "1") CWorkerThread::FailNextStartForTests();
}

void ApplyPageStartTestSeam(CTatebonDoc& doc) {
    const char* szStart = Seam("TATEBON_TEST_SEAM_PAGE_START");
    if (!szStart) return;
    std::cmatch m;
    if (!std::regex_match(szStart, m, std::regex(R"((\d{1,4}):(\d{1,9}))"))) return;
    const int nPage = std::stoi(m[1]);
    if (nPage < CTatebonDoc::kPageCount) doc.PageStarts().Set(nPage, std::stoi(m[2]));
}
