// fuzz/WalkInput.cpp
#include "fuzz/WalkInput.h"

#include <memory>
#include <span>

#include "platform/Codec.h"

namespace fuzzing {

// Turns fuzz bytes into a grid and a text, and finds where the pages of such a text begin.
// ReadWalkInput takes the grid bytes first, since all that remains becomes the text.
// PaginateExactly walks one source page by page, each walk resuming at the position and in the
// state the last one left.
WalkInput ReadWalkInput(CByteReader& in) {
    WalkInput w;
    w.grid.nColumns = in.Range(1, 40);
    w.grid.nChars = in.Range(1, 60);
    const uint8_t flags = in.Byte();
    w.grid.bKeepLastLine = flags & 1;
    w.grid.bHideAnnotations = flags & 2;
    w.grid.bRich = flags & 8;
    const uint8_t* p = in.Rest();
    const size_t n = in.RestSize();
    if (flags & 4) {
        // A failed decode gives an empty text, so the input still yields a usable grid.
        w.text = DecodeCp932(std::span(p, n)).value_or(std::u16string());
    } else {
        w.text.resize(n / 2);
        for (size_t i = 0; i < n / 2; ++i)
            w.text[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    }
    return w;
}

void PaginateExactly(const std::u16string& text, const WalkGrid& grid,
                     std::vector<PageStart>& starts, int nMaxPages) {
    // Drops what the caller's vector held; page 0 stands even for an empty text.
    starts.assign(1, PageStart{0, 0});
    if (!grid.Advances()) return;
    // A buffer of exactly the text, with no terminator after it.
    const auto pBuffer = std::make_unique<char16_t[]>(text.size());
    std::copy(text.begin(), text.end(), pBuffer.get());
    const int32_t nLength = static_cast<int32_t>(text.size());
    CBufferSource src(pBuffer.get(), nLength);
    int nPage = 0;
    // A pass adds at most one start: with nMaxPages 3, two walks give at most three.
    while (!src.AtEnd() && nPage + 1 < nMaxPages) {
        CPaginationOrderSink sink;
        const int32_t nStart = src.Position();
        WalkPage(src, sink, grid, starts.back().nState);
        FUZZ_CHECK(src.Position() <= nLength, "pagination stays inside the text");
        if (sink.nNextStart >= 0) {
            FUZZ_CHECK(sink.nNextStart > nStart, "every page advances");
            // A start equal to nLength passes, as when a page ends exactly with the text.
            FUZZ_CHECK(sink.nNextStart <= nLength, "a page starts inside the text");
            FUZZ_CHECK(sink.nNextStart == src.Position(),
                       "the next page starts where the walk stopped");
            FUZZ_CHECK(grid.bRich || sink.nNextState == 0, "only rich typesetting carries a state");
            starts.push_back(PageStart{sink.nNextStart, sink.nNextState});
        } else {
            FUZZ_CHECK(src.AtEnd(), "only a page at the end of the text has no end");
        }
        ++nPage;
    }
}

}  // namespace fuzzing
