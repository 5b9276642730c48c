// bench/SurfaceBench.cpp
// Whole-surface pixel work at the view's size, each next to a plain memcpy of a buffer
// of the same size, so the ratios can be read off one run:
//   build/bench/tatebon_bench --benchmark_filter='Surface|Memcpy'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Types.h"
#include "render/DibSurface.h"

namespace {

void FillPattern(CDibSurface& s) {
    for (int y = 0; y < s.GetHeight(); ++y) {
        uint8_t* p = s.GetBits() + y * s.GetStride();
        for (int i = 0; i < 3 * s.GetWidth(); ++i)
            p[i] = static_cast<uint8_t>(i * 7 + y * 13);
    }
}

void MakePattern(CDibSurface& s, int nWidth, int nHeight) {
    if (!s.Create(nWidth, nHeight)) std::abort();
    FillPattern(s);
}

void SetBytes(benchmark::State& state, const CDibSurface& dst) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * dst.GetByteSize()));
}

// The baseline: a copy of stride x height bytes of a surface of this size.
void BM_Memcpy(benchmark::State& state) {
    CDibSurface src;
    MakePattern(src, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<uint8_t> dst(src.GetByteSize());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.GetBits(), dst.size());
        benchmark::ClobberMemory();
    }
    SetBytes(state, src);
}
BENCHMARK(BM_Memcpy)->Args({640, 480})->Args({1280, 960});

void BM_SurfaceBlendToward(benchmark::State& state) {
    CDibSurface s;
    MakePattern(s, 640, 480);
    const int nPercent = static_cast<int>(state.range(0));
    for (auto _ : state) {
        s.BlendToward(RGB(0x40, 0x40, 0x40), nPercent);
        benchmark::ClobberMemory();
    }
    SetBytes(state, s);
}
BENCHMARK(BM_SurfaceBlendToward)->Arg(100)->Arg(30);

void BM_SurfaceCopyFrom(benchmark::State& state) {
    CDibSurface src, dst;
    MakePattern(src, 640, 480);
    MakePattern(dst, 640, 480);
    for (auto _ : state) {
        dst.CopyFrom(src);
        benchmark::ClobberMemory();
    }
    SetBytes(state, dst);
}
BENCHMARK(BM_SurfaceCopyFrom);

void BM_SurfaceCopyRotated(benchmark::State& state) {
    CDibSurface src, dst;
    MakePattern(src, 640, 480);
    MakePattern(dst, 480, 640);
    for (auto _ : state) {
        dst.CopyRotated(src);
        benchmark::ClobberMemory();
    }
    SetBytes(state, dst);
}
BENCHMARK(BM_SurfaceCopyRotated);

// Source size from the arguments, into 640 x 480.
void BM_SurfaceCopyScaled(benchmark::State& state) {
    CDibSurface src, dst;
    MakePattern(src, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    MakePattern(dst, 640, 480);
    for (auto _ : state) {
        dst.CopyScaled(src);
        benchmark::ClobberMemory();
    }
    SetBytes(state, dst);
}
BENCHMARK(BM_SurfaceCopyScaled)->Args({640, 480})->Args({1280, 960});

}  // namespace
