// workers/WorkerThread.h
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// A background thread that sleeps until it is given work, runs one work step
// (DoWork) and sleeps again. It is started once, lives as long as its owner and is
// stopped before the owner goes.
//
// Owners: Start once; for each job wait until IsIdle(), write the job's parameters
// into the derived object, Trigger, then wait for the derived object's results (the
// waiting helper of WaitHelper.h). A derived class stops its thread in its own
// destructor (StopThread), because the base destructor runs after the derived part
// that DoWork uses is gone.
class CWorkerThread {
public:
    CWorkerThread() = default;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    // Asks a still-running thread to quit and joins it.
    virtual ~CWorkerThread();

    // Starts the thread and returns once it waits for work the first time. False when a
    // thread was started before (a worker never restarts) or cannot be created; then
    // nothing runs, and StartFailure() says why.
    [[nodiscard]] bool Start();
    // Why the last Start failed, ready to show.
    const std::string& StartFailure() const { return m_strStartFailure; }
    // Asks for one work step. Triggers before the thread wakes count as one; a trigger
    // during a step makes exactly one more step follow. Before Start: nothing happens.
    void Trigger();
    // Drops pending work, asks the thread to quit, and returns once it has exited and
    // been joined. A running step is not interrupted. Returns at once when the thread
    // has exited already or was never started.
    void Stop();

    // Written by the worker's thread, read by anyone.
    // True exactly while the thread is blocked waiting for work or quit.
    bool IsWaiting() const { return m_bWaiting.load(std::memory_order_acquire); }
    // Set by the thread as its very last act.
    bool HasExited() const { return m_bExited.load(std::memory_order_acquire); }
    // Waiting with no work pending: a job's parameters may be written now. (Right after
    // a Trigger the thread still waits for a moment; it is not idle then.)
    bool IsIdle() const;
    std::thread::id GetThreadId() const { return m_threadId; }
    // Started and not yet exited: only then may an owner wait for the thread to be idle
    // or for a result. For the owner's thread.
    bool IsRunning() const { return m_hThread.joinable() && !HasExited(); }

    // For tests: the next nStarts Starts in this process fail as though the system had
    // no thread to give. Any thread may call it.
    static void FailNextStartForTests(int nStarts = 1);

protected:
    // The work step; always called on the worker's own thread.
    virtual void DoWork() = 0;
    // The priority the thread sets for itself when it starts (platform/Thread.h).
    virtual int StartPriority() const;
    // For derived destructors: Stop, so DoWork never runs on a half-destroyed object.
    void StopThread() { Stop(); }
    // Sets the quit event without touching pending work (tests use it to set both).
    void RequestQuit();

    std::atomic<bool> m_bExited{false};
    std::atomic<bool> m_bWaiting{false};

private:
    void ThreadProc();
    void WaitForEvent(bool& bQuit);

    std::thread m_hThread;
    std::thread::id m_threadId;  // written by Start before the thread runs
    std::string m_strStartFailure;

    // The two manual-reset events. They exist only while the thread runs: it opens them
    // first and closes them last, and a Trigger with no events does nothing.
    mutable std::mutex m_eventLock;
    std::condition_variable m_eventCv;
    bool m_bEventsOpen = false;  // guarded by m_eventLock
    bool m_bQuitEvent = false;   // guarded by m_eventLock
    bool m_bWorkEvent = false;   // guarded by m_eventLock
};
