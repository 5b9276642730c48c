// bench/FontStepBench.cpp
// The font-size steps on a long real book: the headless window at 480 x 640 with its
// manual clock, the book open at page 300, then 文字をさらに大きく (32820) and 文字を
// 小さく (32824) in turn, each timed from the command to the new page presented: the
// re-layout (fonts and grid, pagination up to the page holding the text shown and the
// two after it), the render of that page and its paint. Sizes alternate 110 and 100
// (FONT/BODY starts at 100). Between steps, off the clock, the rest of the book is
// paginated and the renderer's pre-render ends, so each step starts as a reader's would
// after a while on a page. Skips without ../shared/corpus.
//
// Counters: median_ms over the steps of the run; first_ms, the first step of the
// process (glyphs of the new size not yet cached); page, the page the last step
// showed. Each larger step starts on page 300 (put back off the clock). Arg 1: "PAGE"/"NO_ACTION" =
// 1 (the notice); arg 0: the wipe at drawing speed
// ("PAGE"/"ACTION" = 0). BM_FontStepSplit runs the same steps by hand, phase by phase.
//
// Run pinned to one core, with the project's fonts:
//   FONTCONFIG_FILE=tests/fonts/fonts.conf taskset -c 3 build/bench/tatebon_bench
//       --benchmark_filter=FontStep   (one line)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/ReadingPosition.h"
#include "document/TatebonDoc.h"
#include "platform/Power.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/TatebonView.h"
#include "typeset/Pagination.h"
#include "workers/WaitHelper.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char* const kBook = "dostoevsky_tsumito_batsu_LF.txt";
constexpr int kStartPage = 300;
constexpr unsigned kLarger = 32820, kSmaller = 32824;

std::string CorpusBook() {
    const auto path =
        std::filesystem::path(TATEBON_SOURCE_DIR) / ".." / "shared" / "corpus" / kBook;
    return std::filesystem::exists(path) ? path.string() : std::string();
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The book open at page 300 with an empty profile of the benchmark's own; null (and
// the benchmark skipped) without the corpus.
struct Reader {
    CTatebonDoc doc;
    CHeadlessHost host{480, 640};
    std::unique_ptr<CTatebonView> pView;
};

std::unique_ptr<Reader> OpenAtPage300(benchmark::State& state) {
    const std::string strBook = CorpusBook();
    if (strBook.empty()) {
        state.SkipWithError("no corpus beside the repository");
        return nullptr;
    }
    ResetAppProfile();  // the last run's store writes its file before the folder goes
    const auto dir = std::filesystem::temp_directory_path() / "tatebon-font-step-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ResetAppProfile();
    const bool bNotice = state.range(0) != 0;
    WriteProfileInt(u"PAGE", u"NO_ACTION", bNotice ? 1 : 0);
    WriteProfileInt(u"PAGE", u"ACTION", 0);
    WriteProfileInt(u"FONT", u"BODY", 100);
    auto p = std::make_unique<Reader>();
    if (!p->doc.OpenDocumentFile(strBook)) {
        state.SkipWithError("the book did not open");
        return nullptr;
    }
    WriteReadingPosition(u"Cur", p->doc.GetTitle(), kStartPage, -1);
    p->pView = std::make_unique<CTatebonView>(p->host, p->doc);
    p->pView->SetPowerSource(std::make_unique<CFixedPowerSource>());
    p->pView->OnInitialUpdate();
    p->host.PumpMessages();
    return p;
}

// Off the clock: the rest of the book paginated, the pre-render done, the input block
// over. With bAnchor, back on page 300: each step maps the text to the page holding it,
// which drifts towards the start, and a page further on costs more pagination.
void Rest(Reader& r, bool bAnchor = false) {
    CTatebonView& view = *r.pView;
    if (!WaitForPagination(view.m_paginator)) std::abort();
    view.m_renderer.WaitIdle();
    if (bAnchor && view.m_nCurPage.load() != kStartPage) {
        view.m_nCurPage = kStartPage;
        view.ShowPageForward();
        r.host.PumpMessages();
        view.m_renderer.WaitIdle();
    }
    r.host.AdvanceClock(200);
}

void BM_FontStep(benchmark::State& state) {
    const std::unique_ptr<Reader> p = OpenAtPage300(state);
    if (!p) return;
    // The framework runs a benchmark more than once; the process's first step is kept.
    static double s_first = -1;
    std::vector<double> times;
    bool bLarger = true;
    for (auto _ : state) {
        state.PauseTiming();
        Rest(*p, bLarger);
        state.ResumeTiming();
        const Clock::time_point t0 = Clock::now();
        p->pView->Commands().Run(bLarger ? kLarger : kSmaller);
        p->host.PumpMessages();
        const double ms = Ms(Clock::now() - t0);
        times.push_back(ms);
        if (s_first < 0) s_first = ms;
        bLarger = !bLarger;
    }
    state.counters["median_ms"] = Median(times);
    state.counters["first_ms"] = s_first;
    state.counters["page"] = p->pView->m_nCurPage.load();
    Rest(*p);
}
BENCHMARK(BM_FontStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The phases of a step, run by hand in the order the re-layout runs them (the command's
// profile writes and the renderer's invalidation off the clock, then): metrics (fonts
// and grid), pagination up to the page holding the text and two more, render (the
// presentation until the page is rendered: the dimmed page, the notice, the render of
// that page) and present (the paint that shows it). The title popup is left out.
// Medians over the run, in ms.
void BM_FontStepSplit(benchmark::State& state) {
    const std::unique_ptr<Reader> p = OpenAtPage300(state);
    if (!p) return;
    CTatebonView& view = *p->pView;
    CTatebonDoc& doc = p->doc;
    std::vector<double> metrics, pagination, render, present;
    int nSize = 100;
    for (auto _ : state) {
        state.PauseTiming();
        Rest(*p, nSize == 100);
        nSize = nSize == 100 ? 110 : 100;
        WriteProfileInt(u"FONT", u"BODY", nSize);
        WriteProfileInt(u"FONT", u"RUBY", nSize * 60 / 110);
        const int32_t nOffset = doc.PageStarts().Get(view.m_nCurPage.load());
        view.m_renderer.Invalidate();
        state.ResumeTiming();

        const Clock::time_point t0 = Clock::now();
        view.ComputeLayoutMetrics();
        const Clock::time_point t1 = Clock::now();
        if (!view.StartPagination()) std::abort();
        int nPage = 0;
        waiting::WaitUntil(
            [&] {
                const bool bFinished = view.m_paginator.m_bFinished.load();
                const PageOfOffset found =
                    FindPageOfOffset(doc.PageStarts(), nOffset, doc.GetTextLength(), bFinished);
                if (found.state == PageOfOffset::State::Pending) return false;
                nPage = found.nPage;
                return view.m_paginator.m_nPagesDone.load() >= nPage + 2 || bFinished;
            },
            100ms);
        view.m_nCurPage = nPage;
        const Clock::time_point t2 = Clock::now();
        view.ShowPageForward();  // returns once the page is rendered
        const Clock::time_point t3 = Clock::now();
        p->host.PumpMessages();  // the paint
        const Clock::time_point t4 = Clock::now();

        metrics.push_back(Ms(t1 - t0));
        pagination.push_back(Ms(t2 - t1));
        render.push_back(Ms(t3 - t2));
        present.push_back(Ms(t4 - t3));
    }
    state.counters["metrics_ms"] = Median(metrics);
    state.counters["pagination_ms"] = Median(pagination);
    state.counters["render_ms"] = Median(render);
    state.counters["present_ms"] = Median(present);
    state.counters["page"] = view.m_nCurPage.load();
    Rest(*p);
}
BENCHMARK(BM_FontStepSplit)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
