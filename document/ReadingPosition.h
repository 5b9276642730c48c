// document/ReadingPosition.h
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/PageStartTable.h"

// A book's reading position ("Cur") and bookmark ("Siori") are page numbers of the
// layout they were stored under. Beside each page the profile keeps where that page
// began in the text ("CurPos", "SioriPos": an offset in code units, -1 when it was not
// known), so that after a change of font size, spacing or annotations the same text
// opens again, on whatever page it now falls.

// Where an offset lies in the pages delimited so far.
struct PageOfOffset {
    enum class State {
        Outside,  // no offset, or not inside the text: the stored page stands
        Pending,  // pagination has not yet delimited the page holding it
        Found,
    };
    State state = State::Outside;
    int nPage = -1;  // Found: the last page whose start is at or before the offset
};

// The page holding nOffset: the last page p whose recorded start is <= nOffset, known
// once the start of p + 1 is recorded (and lies beyond nOffset) or pagination has
// finished (Outside if it finished without recording a page). Starts are read from page 0 up to the
// first unrecorded one, as pagination records them in order. Any thread; entries are read whole.
PageOfOffset FindPageOfOffset(const PageStartTable& starts, int32_t nOffset, int32_t nTextLength,
                              bool bPaginationFinished);

// The profile section of a page entry's offset: "Cur" -> "CurPos", "Siori" -> "SioriPos".
std::u16string PositionSection(std::u16string_view strPageSection);

// Writes strSection/strTitle = nPage and its offset entry = nOffset together. Nothing
// for an empty title.
void WriteReadingPosition(std::u16string_view strSection, std::u16string_view strTitle, int nPage,
                          int32_t nOffset);

// The offset stored beside strSection/strTitle; -1 when there is none.
int32_t ReadPositionOffset(std::u16string_view strSection, std::u16string_view strTitle);
