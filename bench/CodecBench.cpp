// bench/CodecBench.cpp
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>

#include "bench/GeneratedBook.h"
#include "platform/Codec.h"

namespace {

// Built on the first call and kept for the process, so repeated runs decode the same bytes.
const std::string& TenMegabyteBook() {
    static const std::string book = GenerateAozoraBookSjis(10 * 1000 * 1000);
    return book;
}

void BM_DecodeCp932(benchmark::State& state) {
    // Fetched before the loop, so generating the book is not timed; the span below only views the
    // static string.
    const std::string& book = TenMegabyteBook();
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(book.data()), book.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeCp932(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * book.size()));
}
BENCHMARK(BM_DecodeCp932)->Unit(benchmark::kMillisecond);

}  // namespace
