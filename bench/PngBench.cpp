// bench/PngBench.cpp
// Writing a page image as tatebon-cli render does: a 480 x 640 page of text laid out by
// the typesetter (black bi-level glyphs with ruby on white, as compression meets them),
// written to a file in memory (/dev/shm where there is one) so that the figure is the
// encoder's and not the disk's. The counter "bytes" is the size of the file.
// For figures independent of the machine's fonts, run with
// FONTCONFIG_FILE=tests/fonts/fonts.conf.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/GeneratedBook.h"
#include "document/TatebonDoc.h"
#include "platform/Png.h"
#include "platform/Profile.h"
#include "render/DibSurface.h"
#include "typeset/Pagination.h"
#include "typeset/Paginator.h"
#include "typeset/Typesetter.h"

namespace {

std::filesystem::path ScratchFolder() {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    return std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
}

// A full page of the generated book, drawn once.
struct PageImage {
    CDibSurface page;
    bool bOk = false;

    PageImage(int nWidth, int nHeight) {
        // An empty profile that is never written: the user's fonts do not move the figures.
        UseAppProfile((ScratchFolder() / "tatebon-png-bench-none.ini").string(), false);
        const auto book = ScratchFolder() / "tatebon-png-bench.txt";
        std::ofstream(book, std::ios::binary) << GenerateAozoraBookSjis(40 * 1000);
        CTatebonDoc doc;
        CPaginator paginator;
        CTypesetter ts;
        if (!doc.OnOpenDocument(book.string()) || !page.Create(nWidth, nHeight)) return;
        page.CreateDC();
        TypesetSettings s;
        s.bHideAnnotations = true;
        ts.ComputeLayoutMetrics(s, {0, 0, nWidth, nHeight});
        if (!StartPagination(paginator, doc, ts.Grid()) || !WaitForPagination(paginator)) return;
        page.BlendToward(0xFFFFFF, 100);
        std::vector<std::u16string> notes;
        std::atomic<int> nProgress{0};
        ts.LayoutPage(*page.GetDC(), doc, std::min(3, doc.GetLastPage()), notes, false, &nProgress);
        std::filesystem::remove(book);
        bOk = true;
    }
};

void BM_WritePngPage(benchmark::State& state) {
    PageImage image(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!image.bOk) {
        state.SkipWithError("no book or no page");
        return;
    }
    const std::string strPath = (ScratchFolder() / "tatebon-png-bench.png").string();
    for (auto _ : state) {
        if (!WritePng(*image.page.GetBitmap(), strPath)) {
            state.SkipWithError("cannot write the image");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(strPath));
    std::filesystem::remove(strPath);
}
BENCHMARK(BM_WritePngPage)
    ->ArgNames({"w", "h"})
    ->Args({480, 640})
    ->Args({640, 480})
    ->Unit(benchmark::kMillisecond);

}  // namespace
