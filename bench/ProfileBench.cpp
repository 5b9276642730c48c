// bench/ProfileBench.cpp
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/Profile.h"

namespace {

// A store in a fresh temporary folder, removed afterwards.
class CBenchProfile {
public:
    CBenchProfile() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "tatebon-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) m_strFolder = tmpl;
        m_pStore = std::make_unique<CProfileStore>(m_strFolder + "/Rinza/Tatebon.ini");
        for (int i = 0; i < 200; ++i)  // a profile with a few hundred books' positions
            m_pStore->WriteInt(u"Cur", u"book " + std::u16string(1, char16_t(u'A' + i)), i);
    }
    ~CBenchProfile() {
        m_pStore.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_strFolder, ec);
    }
    CProfileStore& Store() { return *m_pStore; }

private:
    std::string m_strFolder = "/tmp";
    std::unique_ptr<CProfileStore> m_pStore;
};

// What a page turn pays to store the reading position: every write changes the value,
// so the flusher keeps replacing the file behind it.
void BM_WriteIntThatChanges(benchmark::State& state) {
    CBenchProfile profile;
    int n = 0;
    for (auto _ : state)
        profile.Store().WriteInt(u"Cur", u"吾輩は猫である.txt", ++n);
}
BENCHMARK(BM_WriteIntThatChanges);

// The same write one at a time, as a page turn makes it: the flusher is idle, so the
// write also wakes it. The flush in between is not timed.
void BM_WriteIntAfterIdle(benchmark::State& state) {
    CBenchProfile profile;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        (void)profile.Store().Flush();
        state.ResumeTiming();
        profile.Store().WriteInt(u"Cur", u"吾輩は猫である.txt", ++n);
    }
}
BENCHMARK(BM_WriteIntAfterIdle)->Iterations(300)->UseRealTime();

void BM_WriteStringThatChanges(benchmark::State& state) {
    CBenchProfile profile;
    std::u16string text = u"/home/reader/books/aozora/000000";
    int n = 0;
    for (auto _ : state) {
        text.back() = char16_t(u'0' + (++n % 10));
        profile.Store().WriteString(u"FOLDER", u"LAST", text);
    }
}
BENCHMARK(BM_WriteStringThatChanges);

void BM_WriteIntUnchanged(benchmark::State& state) {
    CBenchProfile profile;
    for (auto _ : state)
        profile.Store().WriteInt(u"ZOOM", u"PARAM", 30);
}
BENCHMARK(BM_WriteIntUnchanged);

// What page drawing pays per glyph for the colour.
void BM_GetInt(benchmark::State& state) {
    CBenchProfile profile;
    profile.Store().WriteInt(u"ZOOM", u"COLOR", 0xFFFFFF);
    for (auto _ : state)
        benchmark::DoNotOptimize(profile.Store().GetInt(u"ZOOM", u"COLOR", 0xFFFFFF));
}
BENCHMARK(BM_GetInt);

}  // namespace
