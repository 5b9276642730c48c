// bench/DialogBench.cpp
// The font chooser's model (the families, the list box's order, the preselection) on the
// machine's own fonts, and one paint of the display settings' preview.
//   Cold (the process's first font listing, fontconfig starting up), in a fresh process:
//     build/bench/tatebon_bench --benchmark_filter=FontChooserModel/cold
//   Warm, and the preview:
//     build/bench/tatebon_bench --benchmark_filter='FontChooserModel/warm|DisplayPreview'
// Leave FONTCONFIG_FILE unset to measure the machine's fonts rather than the tests' three.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/AboutDlg.h"
#include "render/DisplaySettingsDlg.h"

namespace {

void RunModel(benchmark::State& state) {
    size_t nFamilies = 0;
    for (auto _ : state) {
        const CFontChoice choice = ChooseFontItems(EnumFontFamilies(), u"Tahoma");
        nFamilies = choice.items.size();
        benchmark::DoNotOptimize(choice.nSelected);
    }
    state.counters["families"] = static_cast<double>(nFamilies);
}

// One iteration, so that only the first listing of the process is timed; run it alone.
void BM_FontChooserModelCold(benchmark::State& state) {
    RunModel(state);
}
BENCHMARK(BM_FontChooserModelCold)
    ->Name("FontChooserModel/cold")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_FontChooserModelWarm(benchmark::State& state) {
    (void)EnumFontFamilies();
    RunModel(state);
}
BENCHMARK(BM_FontChooserModelWarm)->Name("FontChooserModel/warm")->Unit(benchmark::kMillisecond);

// The preview at its size in template 138 (93 x 15 units of "System" 9), in a profile
// kept in memory.
void BM_DisplayPreview(benchmark::State& state) {
    UseAppProfile("/nonexistent/tatebon-bench.ini", false);
    WriteProfileInt(u"ZOOM", u"GRAY", 25);
    WriteProfileInt(u"ZOOM", u"COLOR", 0x4C4CFF);
    CDisplaySettingsDlg dlg;
    dlg.OnInitDialog();
    const CRect rc = DialogUnitsToPixels(0, 0, 93, 15, DialogBaseUnits(u"System", 9));
    CBitmap target;
    if (!target.Create(rc.Width(), rc.Height())) std::abort();
    auto pDC = MakeWindowDC(target);
    dlg.OnDrawItem(IDC_PREVIEW, *pDC, rc);  // the glyphs rasterised once, as in a window
    for (auto _ : state) {
        dlg.OnDrawItem(IDC_PREVIEW, *pDC, rc);
        benchmark::ClobberMemory();
    }
    state.counters["width"] = rc.Width();
    state.counters["height"] = rc.Height();
    ResetAppProfile();
}
BENCHMARK(BM_DisplayPreview)->Unit(benchmark::kMicrosecond);

}  // namespace
