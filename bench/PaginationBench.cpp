// bench/PaginationBench.cpp
// Pagination of a generated 10 MB (Shift-JIS) book, beside decoding the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

#include "bench/GeneratedBook.h"
#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "typeset/CellRules.h"
#include "typeset/Pagination.h"
#include "typeset/Paginator.h"

namespace {

const std::string& TenMegabyteSjis() {
    static const std::string sjis = GenerateAozoraBookSjis(10 * 1000 * 1000);
    return sjis;
}

const std::u16string& TenMegabyteText() {
    static const std::u16string text =
        DecodeCp932(
            {reinterpret_cast<const uint8_t*>(TenMegabyteSjis().data()), TenMegabyteSjis().size()})
            .value_or(u"");
    return text;
}

// The book as a file, for the document to open as the reader would.
std::string TenMegabyteFile() {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "tatebon-bench-10mb.txt";
    std::ofstream(path, std::ios::binary) << TenMegabyteSjis();
    return path.string();
}

// The paginator's walk over the whole book on this thread, with no page limit: the cost
// per code unit of the cell rules themselves.
void BM_WalkWholeBook(benchmark::State& state) {
    const std::u16string& text = TenMegabyteText();
    const WalkGrid grid{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                        state.range(2) != 0, true};
    int64_t nPages = 0;
    for (auto _ : state) {
        CBufferSource src(text.data(), static_cast<int32_t>(text.size()));
        while (!src.AtEnd()) {
            CPaginationOrderSink sink;
            WalkPage(src, sink, grid);
            ++nPages;
        }
        benchmark::DoNotOptimize(nPages);
    }
    state.counters["code_units_per_s"] = benchmark::Counter(
        static_cast<double>(text.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["pages"] = static_cast<double>(nPages) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WalkWholeBook)
    ->Args({29, 33, 0})
    ->Args({29, 33, 1})
    ->Args({60, 80, 0})
    ->Unit(benchmark::kMillisecond);

// The same walk over a real book of the corpus beside the repository, when present.
void BM_WalkCorpusBook(benchmark::State& state) {
    const std::string path =
        std::string(TATEBON_SOURCE_DIR) + "/../shared/corpus/" +
        (state.range(0) ? "yumeno_dogura_magura.txt" : "natsume_gubijinso.txt");
    std::ifstream in(path, std::ios::binary);
    const std::string sjis((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (sjis.empty()) {
        state.SkipWithError("corpus book not found");
        return;
    }
    const std::u16string text =
        DecodeCp932({reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size()}).value_or(u"");
    const WalkGrid grid{29, 33, false, true};
    for (auto _ : state) {
        CBufferSource src(text.data(), static_cast<int32_t>(text.size()));
        while (!src.AtEnd()) {
            CPaginationOrderSink sink;
            WalkPage(src, sink, grid);
        }
        benchmark::ClobberMemory();
    }
    state.counters["code_units_per_s"] = benchmark::Counter(
        static_cast<double>(text.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WalkCorpusBook)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The real paginator on its own thread, table and all, at a grid whose pages fit the
// table: start to finished.
void BM_PaginatorThread(benchmark::State& state) {
    const std::u16string& text = TenMegabyteText();
    CTatebonDoc doc;
    const std::string path = TenMegabyteFile();
    if (!doc.OpenDocumentFile(path)) state.SkipWithError("cannot write the book");
    std::filesystem::remove(path);
    CPaginator paginator;
    for (auto _ : state) {
        if (!StartPagination(paginator, doc, {60, 80, false, true}) ||
            !WaitForPagination(paginator)) {
            state.SkipWithError("pagination cannot run");
            break;
        }
    }
    state.counters["code_units_per_s"] = benchmark::Counter(
        static_cast<double>(text.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    state.counters["last_page"] = doc.GetLastPage();
}
BENCHMARK(BM_PaginatorThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
