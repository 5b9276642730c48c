// bench/GlyphBench.cpp
// Single kanji drawn with DrawText into a 100 x 100 bitmap, as the body work surface
// does. Face IPAexMincho at 100 tenths (13 px); for figures independent of the machine's
// fonts, run with FONTCONFIG_FILE=tests/fonts/fonts.conf.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/DC.h"

namespace {

struct WorkSurface {
    CBitmap bitmap;
    CDC dc;
    CFont font;
    WorkSurface() {
        if (!dc.CreateCompatibleDC(nullptr) || !CreateCompatibleBitmap(&bitmap, &dc, 100, 100) ||
            !font.CreatePointFont(100, u"IPAexMincho"))
            return;
        dc.SelectObject(&bitmap);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
    }
    void Draw(char16_t ch) { dc.DrawText(std::u16string_view(&ch, 1), {0, 0, 13, 13}, DT_CENTER); }
};

// The same eight kanji again and again: every glyph comes from the cache.
void BM_DrawTextCachedKanji(benchmark::State& state) {
    WorkSurface s;
    const std::u16string kanji = u"亀縦書春漢字青空";
    size_t i = 0;
    for (auto _ : state)
        s.Draw(kanji[i++ % kanji.size()]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawTextCachedKanji);

// A different kanji each time, 4096 of them from U+4E00; the cache is cleared (off
// the clock) before the run comes round again, so every glyph is rasterised.
void BM_DrawTextUncachedKanji(benchmark::State& state) {
    WorkSurface s;
    constexpr int kCount = 4096;
    int i = 0;
    ClearGlyphCache();
    for (auto _ : state) {
        if (i == kCount) {
            state.PauseTiming();
            ClearGlyphCache();
            i = 0;
            state.ResumeTiming();
        }
        s.Draw(static_cast<char16_t>(0x4E00 + i++));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawTextUncachedKanji);

// The status line makes two fonts for every page it draws: a cache lookup each.
void BM_CreatePointFontAgain(benchmark::State& state) {
    for (auto _ : state) {
        CFont font;
        benchmark::DoNotOptimize(font.CreatePointFont(90, u"TAHOMA"));
    }
}
BENCHMARK(BM_CreatePointFontAgain);

}  // namespace
