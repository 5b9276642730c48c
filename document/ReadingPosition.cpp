// document/ReadingPosition.cpp
#include "document/ReadingPosition.h"

#include <string>

#include "platform/Profile.h"

// Saves a reading position as a page and a text offset in paired profile sections, and turns an
// offset back into a page of the current layout. The offset read back can be passed to
// FindPageOfOffset, where the -1 default yields Outside.
PageOfOffset FindPageOfOffset(const PageStartTable& starts, int32_t nOffset, int32_t nTextLength,
                              bool bPaginationFinished) {
    if (nOffset < 0 || nOffset >= nTextLength) return {};
    int nPage = -1;
    for (int p = 0; p < PageStartTable::kSize; ++p) {
        const int32_t nStart = starts.Get(p);
        if (nStart < 0) break;
        // With starts 0, 100 and 250, offset 120 stops at p = 2 and gives page 1; offset 100 also
        // gives page 1.
        if (nStart > nOffset) return {PageOfOffset::State::Found, nPage};
        nPage = p;
    }
    // Until pagination ends, the last recorded page may turn out to stop before the offset.
    if (!bPaginationFinished) return {PageOfOffset::State::Pending, -1};
    // A finished pagination records page 0 at offset 0; without it there is no answer.
    if (nPage < 0) return {};
    return {PageOfOffset::State::Found, nPage};
}

std::u16string PositionSection(std::u16string_view strPageSection) {
    return std::u16string(strPageSection) + u"Pos";
}

void WriteReadingPosition(std::u16string_view strSection, std::u16string_view strTitle, int nPage,
                          int32_t nOffset) {
    if (strTitle.empty()) return;
    WriteProfileInt(strSection, strTitle, nPage);
    WriteProfileInt(PositionSection(strSection), strTitle, nOffset);
}

int32_t ReadPositionOffset(std::u16string_view strSection, std::u16string_view strTitle) {
    if (strTitle.empty()) return -1;
    return GetProfileInt(PositionSection(strSection), strTitle, -1);
}
