// bench/ShowBench.cpp
// The reader's start on a real book, warm (fonts and glyphs cached by earlier
// iterations): open, first display, re-layout, pagination of the first pages, render
// and the first page presented, on the headless window with the manual clock, so the
// wipe's deliberate pauses cost nothing. And one page turn forward and back through the
// view, without page action. Skips without ../shared/corpus.
// For figures independent of the machine's fonts, run with
// FONTCONFIG_FILE=tests/fonts/fonts.conf.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "document/TatebonDoc.h"
#include "platform/Power.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/TatebonApp.h"
#include "reader/TatebonView.h"

namespace {

const char* const kBook = "dostoevsky_tsumito_batsu_LF.txt";

std::string CorpusBook() {
    const auto path =
        std::filesystem::path(TATEBON_SOURCE_DIR) / ".." / "shared" / "corpus" / kBook;
    return std::filesystem::exists(path) ? path.string() : std::string();
}

void UseEmptyProfile() {
    const auto dir = std::filesystem::temp_directory_path() / "tatebon-show-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ResetAppProfile();
}

// The corpus book with an empty profile of the benchmark's own, or empty (skipped).
std::string Prepare(benchmark::State& state) {
    const std::string strBook = CorpusBook();
    if (strBook.empty())
        state.SkipWithError("no corpus beside the repository");
    else
        UseEmptyProfile();
    return strBook;
}

void BM_OpenToFirstPage(benchmark::State& state) {
    const std::string strBook = Prepare(state);
    if (strBook.empty()) return;
    for (auto _ : state) {
        CTatebonDoc doc;
        CHeadlessHost host(480, 640);
        CTatebonView view(host, doc);
        view.SetPowerSource(std::make_unique<CFixedPowerSource>());
        doc.OpenDocumentFile(strBook);
        view.OnInitialUpdate();
        host.PumpMessages();
        benchmark::DoNotOptimize(host.Surface().Bits());
        state.PauseTiming();  // the workers' stop is not part of the start
        view.m_renderer.WaitIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// A turn to the pre-rendered page and back to the previous one through the whole
// presentation: dimming, request, wipe at drawing speed, paint.
void BM_ShowPageForwardAndBack(benchmark::State& state) {
    const std::string strBook = Prepare(state);
    if (strBook.empty()) return;
    WriteProfileInt(u"PAGE", u"ACTION", 0);
    CTatebonDoc doc;
    CHeadlessHost host(480, 640);
    CTatebonView view(host, doc);
    view.SetPowerSource(std::make_unique<CFixedPowerSource>());
    doc.OpenDocumentFile(strBook);
    view.OnInitialUpdate();
    host.PumpMessages();
    for (auto _ : state) {
        state.PauseTiming();
        view.m_renderer.WaitIdle();  // the pre-render of the next page is done
        state.ResumeTiming();
        view.m_nCurPage = 1;
        view.ShowPageForward();
        host.PumpMessages();
        view.m_nCurPage = 0;
        view.ShowPageBackward();
        host.PumpMessages();
    }
}
BENCHMARK(BM_ShowPageForwardAndBack)->Unit(benchmark::kMillisecond)->UseRealTime();

// A tap in the forward half of the turned screen on a page already pre-rendered, to
// the paint that shows it, as the reader's window gets it (the headless window, manual
// clock). Arg 1: "PAGE"/"NO_ACTION" = 1 (the notice instead of the wipe); arg 0: the
// wipe at drawing speed ("PAGE"/"ACTION" = 0). The input block and the pre-render of
// the page after are waited out off the clock.
void BM_TapToPaint(benchmark::State& state) {
    const std::string strBook = Prepare(state);
    if (strBook.empty()) return;
    WriteProfileInt(u"PAGE", u"NO_ACTION", static_cast<int>(state.range(0)));
    WriteProfileInt(u"PAGE", u"ACTION", 0);
    CHeadlessHost host(480, 640);
    CTatebonApp app(host);
    if (!app.InitInstance(strBook)) {
        state.SkipWithError("the book did not open");
        return;
    }
    app.View().SetPowerSource(std::make_unique<CFixedPowerSource>());
    host.PumpMessages();
    for (auto _ : state) {
        state.PauseTiming();
        app.View().m_renderer.WaitIdle();
        host.AdvanceClock(200);  // the input block of the last turn ends
        if (app.View().m_nCurPage.load() >= 600) {
            app.View().m_nCurPage = 0;
            app.View().ShowPageBackward();
            host.PumpMessages();
            app.View().m_renderer.WaitIdle();
            host.AdvanceClock(200);
        }
        state.ResumeTiming();
        app.OnTap({100, 600});  // the lower half of the device: forward
        host.PumpMessages();
    }
}
BENCHMARK(BM_TapToPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
