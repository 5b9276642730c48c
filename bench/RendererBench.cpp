// bench/RendererBench.cpp
// What a page turn costs the user-interface thread, from the request to the moment the
// image may be painted, at the view's size (480 x 640, pages laid out landscape and
// turned). The composer is a stand-in that fills the page with one colour, so the
// numbers are the renderer's own: waking its thread, serving from the cache, publishing.
//   taskset -c 2 build/bench/tatebon_bench --benchmark_filter=Renderer
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/TatebonDoc.h"
#include "platform/DC.h"
#include "platform/Profile.h"
#include "workers/PageComposer.h"
#include "workers/PageRenderer.h"

namespace {

// The profile of a fresh temporary folder while it lives, so the renderer's colour
// settings come from no real user's file.
class CBenchConfig {
public:
    CBenchConfig() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tatebon-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) m_strFolder = tmpl;
        if (const char* p = getenv("XDG_CONFIG_HOME")) m_strSaved = p;
        setenv("XDG_CONFIG_HOME", m_strFolder.c_str(), 1);
        ResetAppProfile();
    }
    ~CBenchConfig() {
        ResetAppProfile();
        if (m_strSaved)
            setenv("XDG_CONFIG_HOME", m_strSaved->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        std::filesystem::remove_all(m_strFolder, ec);
    }

private:
    std::string m_strFolder = "/tmp";
    std::optional<std::string> m_strSaved;
};

class CFillComposer : public IPageComposer {
public:
    CSize ClientSize() const override { return {480, 640}; }
    CSize TextSize() const override { return {640, 480}; }
    bool IsRotated() const override { return true; }
    void LayoutPage(CDC& dc, int nPage, std::vector<std::u16string>& notes,
                    bool bPrefetch) override {
        if (!bPrefetch) ++m_nLayouts;
        CBrush brush;
        brush.CreateSolidBrush(RGB(nPage & 0xFF, 0x40, 0x80));
        dc.FillRect({0, 0, 640, 470}, &brush);
        notes.push_back(u"note");
    }
    void DrawPageStatus(CDC& dc, int, std::u16string_view) override {
        CBrush brush;
        brush.CreateSolidBrush(RGB(0, 0, 0));
        dc.FillRect({0, 470, 640, 480}, &brush);
    }
    std::vector<std::u16string>& PageNotes() override { return m_notes; }
    std::atomic<int>& RenderProgress() override { return m_nProgress; }

    std::atomic<int> m_nLayouts{0};  // pages laid out afresh

private:
    std::vector<std::u16string> m_notes;
    std::atomic<int> m_nProgress{0};
};

// A started renderer over a document whose first pages have starts.
struct CRendererRig {
    CRendererRig() {
        for (int p = 0; p < 100; ++p)
            doc.PageStarts().Set(p, 10 * p);
        if (!renderer.StartRendering(view, doc)) std::abort();
    }
    ~CRendererRig() { renderer.Stop(); }
    void Show(int nPage) {
        renderer.Request(nPage, u"book");
        renderer.WaitRendered();
    }
    // The step runs on to its pre-render; the next request would wait for it.
    void Settle() { renderer.WaitIdle(); }

    CBenchConfig config;
    CTatebonDoc doc;
    CFillComposer view;
    CPageRenderer renderer;  // stopped first
};

// One page forward onto the pre-rendered page. Untimed between turns: the pre-render,
// and a turn back that makes the same forward turn possible again.
void BM_RendererForwardTurn(benchmark::State& state) {
    CRendererRig rig;
    rig.Show(10);
    rig.Settle();
    const int nLayouts = rig.view.m_nLayouts;
    for (auto _ : state) {
        rig.Show(11);
        state.PauseTiming();
        rig.Settle();
        rig.Show(10);
        rig.Settle();
        state.ResumeTiming();
    }
    if (rig.view.m_nLayouts != nLayouts) state.SkipWithError("a turn laid its page out");
}
BENCHMARK(BM_RendererForwardTurn)->Iterations(2000)->UseRealTime();

// One page back onto the previous page, after a forward turn.
void BM_RendererBackwardTurn(benchmark::State& state) {
    CRendererRig rig;
    rig.Show(10);
    rig.Settle();
    rig.Show(11);
    rig.Settle();
    const int nLayouts = rig.view.m_nLayouts;
    for (auto _ : state) {
        rig.Show(10);
        state.PauseTiming();
        rig.Settle();
        rig.Show(11);
        rig.Settle();
        state.ResumeTiming();
    }
    if (rig.view.m_nLayouts != nLayouts) state.SkipWithError("a turn laid its page out");
}
BENCHMARK(BM_RendererBackwardTurn)->Iterations(2000)->UseRealTime();

// For comparison: a jump, rendered afresh (fill, status line, turn into the image).
void BM_RendererJump(benchmark::State& state) {
    CRendererRig rig;
    int nPage = 0;
    for (auto _ : state) {
        nPage = (nPage + 7) % 90;
        rig.Show(nPage);
        state.PauseTiming();
        rig.Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RendererJump)->Iterations(1000)->UseRealTime();

}  // namespace
