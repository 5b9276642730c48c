// bench/LayoutBench.cpp
// Whole pages laid out and drawn by the typesetter with the real fonts, from a
// generated ruby-rich book: the text area of the portrait screen (480 x 640) and of the
// landscape page that rotation turns into it (640 x 480). Warm: the rendered glyphs and
// the ruby cache already hold what the pages need, as when the reader turns pages.
// Cold: both are emptied before every page, as after a change of font.
// For figures independent of the machine's fonts, run with
// FONTCONFIG_FILE=tests/fonts/fonts.conf.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/GeneratedBook.h"
#include "document/TatebonDoc.h"
#include "platform/DC.h"
#include "platform/Profile.h"
#include "render/DibSurface.h"
#include "typeset/Pagination.h"
#include "typeset/Paginator.h"
#include "typeset/Typesetter.h"

namespace {

constexpr int kPages = 40;  // the pages cycled through

// A profile of our own, so the user's font settings do not change the figures.
void UseEmptyProfile() {
    static const bool bDone = [] {
        const auto dir = std::filesystem::temp_directory_path() / "tatebon-layout-bench";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        ResetAppProfile();
        return true;
    }();
    (void)bDone;
}

std::string BookFile() {
    static const std::string strPath = [] {
        const auto path = std::filesystem::temp_directory_path() / "tatebon-layout-bench.txt";
        std::ofstream(path, std::ios::binary) << GenerateAozoraBookSjis(400 * 1000);
        return path.string();
    }();
    return strPath;
}

// A book paginated for the typesetter's grid, and a page surface to draw on.
struct LayoutSetup {
    CTatebonDoc doc;
    CPaginator paginator;
    CTypesetter ts;
    CDibSurface page;
    std::vector<std::u16string> notes;
    std::atomic<int> nProgress{0};
    int nPages = 0;

    LayoutSetup(int nWidth, int nHeight) {
        UseEmptyProfile();
        if (!doc.OnOpenDocument(BookFile()) || !page.Create(nWidth, nHeight)) return;
        page.CreateDC();
        TypesetSettings s;
        s.bHideAnnotations = true;
        ts.ComputeLayoutMetrics(s, {0, 0, nWidth, nHeight});
        if (!StartPagination(paginator, doc, ts.Grid()) || !WaitForPagination(paginator)) return;
        nPages = std::min(kPages, doc.GetLastPage() + 1);
    }
    void Layout(int nPage) {
        page.BlendToward(0xFFFFFF, 100);
        ts.LayoutPage(*page.GetDC(), doc, nPage, notes, false, &nProgress);
    }
};

void BM_LayoutPage(benchmark::State& state) {
    const bool bCold = state.range(2) != 0;
    LayoutSetup setup(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (setup.nPages == 0) {
        state.SkipWithError("no book or no page");
        return;
    }
    for (int p = 0; p < setup.nPages; ++p)
        setup.Layout(p);  // warms both caches
    int nPage = 0;
    for (auto _ : state) {
        if (bCold) {
            state.PauseTiming();
            ClearGlyphCache();
            setup.ts.ClearRubyCache();
            state.ResumeTiming();
        }
        setup.Layout(nPage);
        nPage = (nPage + 1) % setup.nPages;
    }
    state.counters["C"] = setup.ts.m_nColumnsPerPage;
    state.counters["N"] = setup.ts.m_nCharsPerColumn;
}
BENCHMARK(BM_LayoutPage)
    ->ArgNames({"w", "h", "cold"})
    ->Args({480, 640, 0})
    ->Args({640, 480, 0})
    ->Args({480, 640, 1})
    ->Args({640, 480, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
