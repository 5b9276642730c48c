// tools/tatebon-cli/TestSeams.cpp
#include "tools/tatebon-cli/TestSeams.h"

#include <cstdlib>
#include <string>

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
