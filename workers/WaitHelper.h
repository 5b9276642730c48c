// workers/WaitHelper.h
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// How an owner waits for a worker. Workers call NotifyPublished() right after they
// store a result an owner may be waiting for (a flag, a page count, a page number);
// WaitUntil re-checks its condition on every notification and at least once per
// longest period, so a condition that becomes true without a notification is still
// seen within one period.
namespace waiting {

struct CSignal {
    std::mutex mutex;
    std::condition_variable cv;
    uint64_t nGeneration = 0;  // guarded by mutex
};

CSignal& Signal();

inline void NotifyPublished() {
    CSignal& s = Signal();
    {
        std::lock_guard lock(s.mutex);
        ++s.nGeneration;
    }
    s.cv.notify_all();
}

template <class Pred>
void WaitUntil(Pred pred, std::chrono::milliseconds longest) {
    CSignal& s = Signal();
    std::unique_lock lock(s.mutex);
    for (;;) {
        const uint64_t nSeen = s.nGeneration;
        lock.unlock();
        if (pred()) return;
        lock.lock();
        s.cv.wait_for(lock, longest, [&] { return s.nGeneration != nSeen; });
    }
}

}  // namespace waiting
