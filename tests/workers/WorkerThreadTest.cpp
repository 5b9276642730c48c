// tests/workers/WorkerThreadTest.cpp
#include "workers/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "workers/WaitHelper.h"

using namespace std::chrono_literals;

namespace {

// A worker whose steps can be held inside DoWork until the test lets them go.
class CTestWorker : public CWorkerThread {
public:
    ~CTestWorker() override { StopThread(); }

    std::atomic<int> m_nSteps{0};
    std::atomic<int> m_nInside{0};
    std::atomic<std::thread::id> m_stepThread{};

    void Hold() {
        std::lock_guard lock(m_mutex);
        m_bHold = true;
    }
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_bHold = false;
        }
        m_cv.notify_all();
    }
    void WaitInside() {
        waiting::WaitUntil([&] { return m_nInside.load() == 1; }, 5ms);
    }
    void WaitIdle() {
        waiting::WaitUntil([&] { return IsIdle(); }, 5ms);
    }
    using CWorkerThread::RequestQuit;

protected:
    void DoWork() override {
        m_stepThread = std::this_thread::get_id();
        m_nInside = 1;
        waiting::NotifyPublished();
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return !m_bHold; });
        m_nInside = 0;
        ++m_nSteps;
        waiting::NotifyPublished();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bHold = false;
};

TEST(WorkerThreadTest, StartReturnsAtTheFirstWaitAndOnlyOnce) {
    CTestWorker w;
    EXPECT_FALSE(w.IsWaiting());
    ASSERT_TRUE(w.Start());
    EXPECT_TRUE(w.IsWaiting());
    EXPECT_TRUE(w.IsIdle());
    const auto id = w.GetThreadId();
    EXPECT_FALSE(w.Start());
    EXPECT_EQ(w.GetThreadId(), id);
}

// The seam fails the next Start only; the worker stays as constructed, with nothing to
// wait for, and can be started later.
TEST(WorkerThreadTest, FailedStartLeavesNothingRunning) {
    CTestWorker w;
    CWorkerThread::FailNextStartForTests();
    EXPECT_FALSE(w.Start());
    EXPECT_NE(w.StartFailure().find("no thread can be created"), std::string::npos)
        << w.StartFailure();
    EXPECT_FALSE(w.IsRunning());
    EXPECT_FALSE(w.IsWaiting());
    w.Trigger();
    w.Stop();  // returns at once: there is no thread
    ASSERT_TRUE(w.Start());
    EXPECT_TRUE(w.IsRunning());
    EXPECT_TRUE(w.IsIdle());
    EXPECT_EQ(w.m_nSteps, 0);
    w.Stop();
    EXPECT_FALSE(w.IsRunning());
    EXPECT_FALSE(w.Start());
    EXPECT_FALSE(w.StartFailure().empty());
}

TEST(WorkerThreadTest, TriggerBeforeStartDoesNothing) {
    CTestWorker w;
    w.Trigger();
    ASSERT_TRUE(w.Start());
    EXPECT_TRUE(w.IsIdle());
    EXPECT_EQ(w.m_nSteps, 0);
}

TEST(WorkerThreadTest, WorkStepRunsOnTheWorkersOwnThread) {
    CTestWorker w;
    ASSERT_TRUE(w.Start());
    w.Trigger();
    waiting::WaitUntil([&] { return w.m_nSteps == 1; }, 5ms);
    EXPECT_EQ(w.m_stepThread.load(), w.GetThreadId());
    EXPECT_NE(w.m_stepThread.load(), std::this_thread::get_id());
}

TEST(WorkerThreadTest, ThreeTriggersDuringAStepGiveExactlyOneMore) {
    CTestWorker w;
    ASSERT_TRUE(w.Start());
    w.Hold();
    w.Trigger();
    w.WaitInside();
    EXPECT_FALSE(w.IsWaiting());
    w.Trigger();
    w.Trigger();
    w.Trigger();
    w.Release();
    waiting::WaitUntil([&] { return w.m_nSteps == 2 && w.IsIdle(); }, 5ms);
    EXPECT_EQ(w.m_nSteps, 2);
}

TEST(WorkerThreadTest, StopDuringAStepWaitsForItAndRunsNoMore) {
    CTestWorker w;
    ASSERT_TRUE(w.Start());
    w.Hold();
    w.Trigger();
    w.WaitInside();
    w.Trigger();  // pending work is dropped by the stop
    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        w.Release();
    });
    w.Stop();
    EXPECT_TRUE(w.HasExited());
    EXPECT_EQ(w.m_nSteps, 1);
    releaser.join();
}

TEST(WorkerThreadTest, QuitWinsWhenSetTogetherWithWork) {
    CTestWorker w;
    ASSERT_TRUE(w.Start());
    w.Hold();
    w.Trigger();
    w.WaitInside();
    w.Trigger();      // work set again...
    w.RequestQuit();  // ...and quit, both before the thread waits
    w.Release();
    waiting::WaitUntil([&] { return w.HasExited(); }, 5ms);
    EXPECT_EQ(w.m_nSteps, 1);
}

TEST(WorkerThreadTest, StopTwiceAndTriggerAfterStopAreHarmless) {
    CTestWorker w;
    w.Stop();  // never started
    ASSERT_TRUE(w.Start());
    w.Stop();
    EXPECT_TRUE(w.HasExited());
    EXPECT_FALSE(w.IsWaiting());
    w.Stop();
    w.Trigger();
    EXPECT_FALSE(w.Start());  // a stopped worker is not restarted
    EXPECT_EQ(w.m_nSteps, 0);
}

// What a worker's thread leaves outside the worker, to be read once it is destroyed.
struct CThreadTrace {
    std::atomic<int> nSteps{0};
    std::atomic<bool> bThreadEnded{false};
};

// Sets its flag as the thread that made it ends (thread-local objects are destroyed then,
// before a join of that thread returns). It lingers a little first, so that whoever
// does not wait for the thread sees it still running.
struct CThreadEndProbe {
    std::atomic<bool>* pEnded = nullptr;
    ~CThreadEndProbe() {
        if (!pEnded) return;
        std::this_thread::sleep_for(10ms);
        pEnded->store(true);
    }
};

// Its step touches only the trace, so the base destructor alone may stop it: that is the
// path under test.
class CTracedWorker : public CWorkerThread {
public:
    explicit CTracedWorker(CThreadTrace& trace) : m_trace(trace) {}

protected:
    void DoWork() override {
        thread_local CThreadEndProbe probe;
        probe.pEnded = &m_trace.bThreadEnded;
        ++m_trace.nSteps;
        waiting::NotifyPublished();
    }

private:
    CThreadTrace& m_trace;
};

TEST(WorkerThreadTest, DestroyingAWaitingWorkerEndsItsThread) {
    CThreadTrace trace;
    auto w = std::make_unique<CTracedWorker>(trace);
    ASSERT_TRUE(w->Start());
    w->Trigger();
    waiting::WaitUntil([&] { return trace.nSteps == 1 && w->IsIdle(); }, 5ms);
    EXPECT_FALSE(trace.bThreadEnded);
    w.reset();
    EXPECT_TRUE(trace.bThreadEnded);  // joined, not left running or detached
    EXPECT_EQ(trace.nSteps, 1);       // quitting ran no further step
}

}  // namespace
