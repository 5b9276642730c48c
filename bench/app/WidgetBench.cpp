// bench/app/WidgetBench.cpp
// A tap on a page already pre-rendered to the paint that shows it, in the reader's real
// window (Qt, offscreen platform): the press through the widget, the turn, the paint
// of the widget. "PAGE"/"NO_ACTION" = 1 (the notice instead of the wipe), or the wipe
// at drawing speed ("PAGE"/"ACTION" = 0); the device shown turned ("VIEW"/"ROTATION"
// = 1) or as it is (0). The input block and the pre-render of the next page are waited
// out off the clock. Skips without ../shared/corpus.
// Run: QT_QPA_PLATFORM=offscreen FONTCONFIG_FILE=tests/fonts/fonts.conf
//      taskset -c 5 build/bench/app/tatebon_widget_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/MainFrame.h"
#include "platform/DC.h"
#include "platform/Power.h"
#include "platform/Profile.h"
#include "reader/TatebonApp.h"

namespace {

std::string CorpusBook() {
    const auto path = std::filesystem::path(TATEBON_SOURCE_DIR) / ".." / "shared" / "corpus" /
                      "dostoevsky_tsumito_batsu_LF.txt";
    return std::filesystem::exists(path) ? path.string() : std::string();
}

// The configuration folder, this process's own: two runs at once must not remove each
// other's.
std::filesystem::path BenchHome() {
    return std::filesystem::temp_directory_path() /
           ("tatebon-widget-bench-" + std::to_string(getpid()));
}

void BM_WidgetTapToPaint(benchmark::State& state) {
    const std::string strBook = CorpusBook();
    if (strBook.empty()) {
        state.SkipWithError("no corpus beside the repository");
        return;
    }
    const auto dir = BenchHome();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ResetAppProfile();
    WriteProfileInt(u"PAGE", u"NO_ACTION", static_cast<int>(state.range(0)));
    WriteProfileInt(u"PAGE", u"ACTION", 0);
    WriteProfileInt(u"VIEW", u"ROTATION", static_cast<int>(state.range(1)));

    CMainFrame frame;
    CTatebonApp app(frame.Host());
    frame.AttachApp(app);
    if (!app.InitInstance(strBook)) {
        state.SkipWithError("the book did not open");
        return;
    }
    app.View().SetPowerSource(std::make_unique<CFixedPowerSource>());
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    CTatebonView& view = app.View();
    QWidget& w = frame.Host().Widget();
    const QPoint forward = frame.Host().ToWidget(CPoint{100, 600});
    double dTurn = 0, dPaint = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.m_renderer.WaitIdle();
        while (view.m_bInputBlocked || !view.m_renderer.IsShowingRequest())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        QTest::mouseClick(&w, Qt::LeftButton, {}, forward);  // the turn runs in here
        const auto t1 = std::chrono::steady_clock::now();
        QCoreApplication::processEvents();  // and the paint here
        const auto t2 = std::chrono::steady_clock::now();
        dTurn += std::chrono::duration<double, std::milli>(t1 - t0).count();
        dPaint += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    state.counters["turn_ms"] = dTurn / static_cast<double>(state.iterations());
    state.counters["paint_ms"] = dPaint / static_cast<double>(state.iterations());
    state.counters["page"] = view.m_nCurPage.load();
}
BENCHMARK(BM_WidgetTapToPaint)
    ->ArgNames({"no_action", "rotation"})
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The host's share of a turn: the whole screen presented (the surface turned into the
// window image and the widget repainted), shown turned (1) or as it is (0).
void BM_HostPresentFull(benchmark::State& state) {
    CQtHost host(state.range(0) == 1);
    host.Widget().show();
    if (!QTest::qWaitForWindowExposed(&host.Widget())) {
        state.SkipWithError("the window was not shown");
        return;
    }
    auto pDC = host.GetWindowDC();
    for (int y = 0; y < 640; y += 8)
        pDC->SetPixel(y % 480, y, RGB(y % 256, 0, 255));
    for (auto _ : state)
        host.Present(host.GetClientRect());
}
BENCHMARK(BM_HostPresentFull)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ResetAppProfile();
    std::filesystem::remove_all(BenchHome());
    return 0;
}
