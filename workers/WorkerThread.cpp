// workers/WorkerThread.cpp
#include "workers/WorkerThread.h"

#include <chrono>
#include <system_error>

#include "platform/Thread.h"
#include "workers/WaitHelper.h"

using namespace std::chrono_literals;

namespace {

// Runs a worker thread that sleeps until it is triggered, does one step of work and sleeps again
// until told to quit. The owner sets two event flags under m_eventLock, and the thread takes them
// in WaitForEvent. Waiting and exit are published through the shared signal, which wakes owners
// blocked in WaitUntil.
std::atomic<int> g_nFailingStarts{0};  // how many Starts still fail

}  // namespace

void CWorkerThread::FailNextStartForTests(int nStarts) {
    g_nFailingStarts.store(nStarts);
}

namespace {

// A failed exchange reloads n, so concurrent starts each take their own failure; n keeps the count
// before the decrement, so 1 becomes 0 and still returns true.
bool TakeFailingStart() {
    int n = g_nFailingStarts.load();
    while (n > 0 && !g_nFailingStarts.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0;
}

}  // namespace

// A derived class must stop the thread in its own destructor, because its members are already gone
// here and a running DoWork could still use them.
CWorkerThread::~CWorkerThread() {
    if (!m_hThread.joinable()) return;
    RequestQuit();
    m_hThread.join();
}

int CWorkerThread::StartPriority() const {
    return kPriorityNormal;
}

bool CWorkerThread::Start() {
    if (m_hThread.joinable() || m_bExited.load()) {
        m_strStartFailure = "its thread was started before, and a worker never restarts";
        return false;
    }
    m_bWaiting.store(false);
    try {
        // The test seam fails where the system would: the same error, the same path.
        if (TakeFailingStart())
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        m_hThread = std::thread(&CWorkerThread::ThreadProc, this);
    } catch (const std::system_error& e) {
        m_strStartFailure = std::string("no thread can be created: ") + e.what();
        return false;
    }
    m_strStartFailure.clear();
    m_threadId = m_hThread.get_id();
    // ThreadProc clears both events as it opens them, so a trigger sent before the first wait
    // could be lost.
    waiting::WaitUntil([this] { return IsWaiting(); }, 50ms);
    return true;
}

void CWorkerThread::Trigger() {
    {
        std::lock_guard lock(m_eventLock);
        if (!m_bEventsOpen) return;
        m_bWorkEvent = true;
    }
    m_eventCv.notify_all();
}

void CWorkerThread::RequestQuit() {
    {
        std::lock_guard lock(m_eventLock);
        if (!m_bEventsOpen) return;
        m_bQuitEvent = true;
    }
    m_eventCv.notify_all();
}

void CWorkerThread::Stop() {
    if (!m_hThread.joinable()) return;
    {
        std::lock_guard lock(m_eventLock);
        m_bWorkEvent = false;
    }
    RequestQuit();
    waiting::WaitUntil([this] { return HasExited(); }, 30ms);
    m_hThread.join();
}

bool CWorkerThread::IsIdle() const {
    std::lock_guard lock(m_eventLock);
    // A trigger the thread has not yet picked up counts as busy, although m_bWaiting is still
    // true.
    return m_bWaiting.load(std::memory_order_acquire) && !m_bWorkEvent;
}

void CWorkerThread::WaitForEvent(bool& bQuit) {
    std::unique_lock lock(m_eventLock);
    m_bWaiting.store(true, std::memory_order_release);
    waiting::NotifyPublished();
    m_eventCv.wait(lock, [this] { return m_bQuitEvent || m_bWorkEvent; });
    m_bWaiting.store(false, std::memory_order_release);
    bQuit = m_bQuitEvent;  // quit wins when both are set
    // Cleared before the step runs, so a trigger arriving during DoWork causes one more step.
    if (!bQuit) m_bWorkEvent = false;
}

void CWorkerThread::ThreadProc() {
    SetCurrentThreadPriority(StartPriority());
    {
        std::lock_guard lock(m_eventLock);
        m_bEventsOpen = true;
        m_bWorkEvent = false;
        m_bQuitEvent = false;
    }
    for (;;) {
        bool bQuit = false;
        WaitForEvent(bQuit);
        if (bQuit) break;
        DoWork();
    }
    {
        std::lock_guard lock(m_eventLock);
        m_bEventsOpen = false;
    }
    m_bExited.store(true, std::memory_order_release);
    waiting::NotifyPublished();
}
