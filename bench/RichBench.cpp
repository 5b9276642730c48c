// bench/RichBench.cpp
// Rich typesetting against the plain rules: pagination of the generated 10 MB book with
// the annotation forms of real books mixed in at real-book rates, and of four corpus
// books; a warm page of a rich book laid out on the portrait screen (480 x 640).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/GeneratedBook.h"
#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/Profile.h"
#include "render/DibSurface.h"
#include "typeset/CellRules.h"
#include "typeset/Pagination.h"
#include "typeset/Paginator.h"
#include "typeset/Typesetter.h"

namespace {

// The generated book with one form after about every 400 code units, at line starts
// and inside lines, in the proportions the corpus has them (emphasis, indents, 縦中横,
// bottom alignment, gaiji, headings, 返り点, breaks).
std::u16string WithRichForms(const std::u16string& text) {
    static const std::u16string kAtLineStart[] = {
        u"［＃３字下げ］",           u"［＃ここから２字下げ］",
        u"［＃ここで字下げ終わり］", u"［＃地付き］",
        u"［＃地から１字上げ］",     u"［＃５字下げ］第一［＃「第一」は中見出し］\r\n",
        u"［＃改ページ］\r\n"};
    static const std::u16string kInLine[] = {u"1920［＃「20」は縦中横］",
                                             u"※［＃「木＋越」、第3水準1-85-60］",
                                             u"※［＃白ゴマ、1-3-29］",
                                             u"［＃レ］",
                                             u"［＃一］",
                                             u"［＃「字」に傍点］",
                                             u"／＼"};
    std::u16string out;
    out.reserve(text.size() + text.size() / 20);
    size_t nSince = 0, nPick = 0;
    for (char16_t ch : text) {
        out += ch;
        if (++nSince < 400) continue;
        if (ch == u'\n') {
            out += kAtLineStart[nPick++ % std::size(kAtLineStart)];
            nSince = 0;
        } else if (ch >= 0x4E00 && ch < 0xA000) {
            out += kInLine[nPick++ % std::size(kInLine)];
            nSince = 0;
        }
    }
    return out;
}

const std::u16string& RichTenMegabyteText() {
    static const std::u16string text = [] {
        const std::string sjis = GenerateAozoraBookSjis(10 * 1000 * 1000);
        return WithRichForms(
            DecodeCp932({reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size()})
                .value_or(u""));
    }();
    return text;
}

void Walk(benchmark::State& state, const std::u16string& text, bool bRich, bool bHide) {
    const WalkGrid grid{29, 33, false, bHide, bRich};
    for (auto _ : state) {
        CBufferSource src(text.data(), static_cast<int32_t>(text.size()));
        uint64_t nState = 0;
        while (!src.AtEnd()) {
            CPaginationOrderSink sink;
            WalkPage(src, sink, grid, nState);
            nState = sink.nNextState;
        }
        benchmark::ClobberMemory();
    }
    state.counters["code_units_per_s"] = benchmark::Counter(
        static_cast<double>(text.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

// Args: rich off (0) or on (1); annotations shown (0, the default) or hidden (1).
void BM_RichWalkGenerated(benchmark::State& state) {
    Walk(state, RichTenMegabyteText(), state.range(0) != 0, state.range(1) != 0);
}
BENCHMARK(BM_RichWalkGenerated)
    ->ArgNames({"rich", "hide"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

const char* const kBooks[] = {"nakaya_yuki.txt", "terada_kakino_tane.txt",
                              "kuwabara_shinajin_shokujinniku.txt", "mori_izawa_ranken.txt"};

std::u16string CorpusText(const char* szName) {
    std::ifstream in(std::string(TATEBON_SOURCE_DIR) + "/../shared/corpus/" + szName,
                     std::ios::binary);
    const std::string sjis((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeCp932({reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size()}).value_or(u"");
}

// Args: the book (index into kBooks), rich off (0) or on (1), annotations shown (0) or
// hidden (1).
void BM_RichWalkCorpus(benchmark::State& state) {
    const std::u16string text = CorpusText(kBooks[state.range(0)]);
    if (text.empty()) {
        state.SkipWithError("corpus book not found");
        return;
    }
    state.SetLabel(kBooks[state.range(0)]);
    Walk(state, text, state.range(1) != 0, state.range(2) != 0);
}
BENCHMARK(BM_RichWalkCorpus)
    ->ArgNames({"book", "rich", "hide"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A warm page of nakaya_yuki (its headings, indents and alignment) at 480 x 640, real
// fonts, pages cycled as in the layout benchmark. Arg: rich off (0) or on (1).
void BM_RichLayoutPage(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "tatebon-rich-bench";
    std::filesystem::create_directories(dir);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ResetAppProfile();
    CTatebonDoc doc;
    CPaginator paginator;
    CTypesetter ts;
    CDibSurface page;
    std::vector<std::u16string> notes;
    std::atomic<int> nProgress{0};
    if (!doc.OnOpenDocument(std::string(TATEBON_SOURCE_DIR) + "/../shared/corpus/" + kBooks[0]) ||
        !page.Create(480, 640)) {
        state.SkipWithError("corpus book not found");
        return;
    }
    page.CreateDC();
    TypesetSettings s;
    s.bRich = state.range(0) != 0;
    ts.ComputeLayoutMetrics(s, {0, 0, 480, 640});
    if (!StartPagination(paginator, doc, ts.Grid()) || !WaitForPagination(paginator)) {
        state.SkipWithError("cannot paginate");
        return;
    }
    const int nPages = std::min(40, doc.GetLastPage() + 1);
    const auto layout = [&](int p) {
        page.BlendToward(0xFFFFFF, 100);
        ts.LayoutPage(*page.GetDC(), doc, p, notes, false, &nProgress);
    };
    for (int p = 0; p < nPages; ++p)
        layout(p);
    int nPage = 0;
    for (auto _ : state) {
        layout(nPage);
        nPage = (nPage + 1) % nPages;
    }
}
BENCHMARK(BM_RichLayoutPage)->ArgName("rich")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
