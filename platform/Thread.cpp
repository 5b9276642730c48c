// platform/Thread.cpp
#include "platform/Thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int NiceFor(int nPriority) {
    if (nPriority <= kPriorityTimeCritical) return -10;
    if (nPriority <= kPriorityNormal) return 0;
    if (nPriority == kPriorityBelowNormal) return 5;
    return 19;
}

}  // namespace

bool SetCurrentThreadPriority(int nPriority) {
    // On Linux a nice value belongs to the thread (its task id), not the process.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, tid, NiceFor(nPriority)) == 0;
}
