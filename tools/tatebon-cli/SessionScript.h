// tools/tatebon-cli/SessionScript.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "reader/Resources.h"  // CKeyStroke

// The lines of a tatebon-cli session script, one per line of stdin:
//
//   tap X Y                     a tap at device point (X, Y)
//   key NAME                    a key stroke, named as ParseKeyName reads it
//   menu ID                     command ID (1 to 65535), as a menu item sends it
//   wait MS                     the clock moves on MS ms (0 to 86400000); timers fire
//   shot FILE                   the window surface written as a PNG file
//   expect-page P               the current page and the page shown are P (0-based)
//   expect-profile SECTION/ENTRY=VALUE   the profile as the view reads it holds VALUE
//   expect-profile SECTION/ENTRY absent  (the rest of the line: split at the first "/"
//                               and the first "=" after it; a name may hold spaces)
//   expect-item ID WORD...      the update handler leaves menu item ID so: each WORD is
//                               checked, unchecked, enabled, disabled or, last,
//                               text=REST (REST the rest of the line, the item's text)
//   expect-relayouts N          the re-layouts since the session started are N
//   expect-host TEXT            a host record line since the last expect-host begins
//                               with TEXT (the record's escaped UTF-8)
//   answer popup ID|none        the next popup menu chooses ID, or nothing
//   answer goto ok TEXT|cancel  the next go-to-page dialog ends with OK and TEXT, or
//                               is cancelled
//   answer open PATH|cancel     the next file-open dialog chooses PATH, or is cancelled
//   answer box yes|no|ok        the next message box's answer
//
// Words are separated by runs of spaces or tabs, leading and trailing ones included.
// TEXT, PATH and FILE are the rest of the line after the single blank that follows the
// word before them, taken as they are, spaces and all, so that a go-to text can have
// spaces around its number; TEXT may be empty. One CR at the end of a line is dropped
// (scripts written on Windows). Blank lines and lines whose first non-blank character
// is # are skipped. Numbers are ASCII digits, without sign.

struct TapLine {
    int nX = 0, nY = 0;  // 0..99999; the run checks them against the window
    friend bool operator==(const TapLine&, const TapLine&) = default;
};
struct KeyLine {
    CKeyStroke key;
    friend bool operator==(const KeyLine&, const KeyLine&) = default;
};
struct MenuLine {
    unsigned nId = 0;
    friend bool operator==(const MenuLine&, const MenuLine&) = default;
};
struct WaitLine {
    int64_t nMs = 0;
    friend bool operator==(const WaitLine&, const WaitLine&) = default;
};
struct ShotLine {
    std::string strFile;
    friend bool operator==(const ShotLine&, const ShotLine&) = default;
};
struct ExpectPageLine {
    int nPage = 0;
    friend bool operator==(const ExpectPageLine&, const ExpectPageLine&) = default;
};
struct ExpectProfileLine {
    std::u16string strSection, strEntry;
    std::optional<std::u16string> strValue;  // none: absent
    friend bool operator==(const ExpectProfileLine&, const ExpectProfileLine&) = default;
};
struct ExpectItemLine {
    unsigned nId = 0;
    std::optional<bool> bChecked, bEnabled;  // none: not asked
    std::optional<std::u16string> strText;
    friend bool operator==(const ExpectItemLine&, const ExpectItemLine&) = default;
};
struct ExpectRelayoutsLine {
    int nCount = 0;
    friend bool operator==(const ExpectRelayoutsLine&, const ExpectRelayoutsLine&) = default;
};
struct ExpectHostLine {
    std::string strPrefix;
    friend bool operator==(const ExpectHostLine&, const ExpectHostLine&) = default;
};
struct PopupAnswer {
    unsigned nId = 0;  // 0: nothing chosen
    friend bool operator==(const PopupAnswer&, const PopupAnswer&) = default;
};
struct GotoAnswer {
    std::optional<std::u16string> strText;  // none: cancelled
    friend bool operator==(const GotoAnswer&, const GotoAnswer&) = default;
};
struct OpenAnswer {
    std::optional<std::string> strPath;  // native bytes; none: cancelled
    friend bool operator==(const OpenAnswer&, const OpenAnswer&) = default;
};
struct BoxAnswer {
    int nAnswer = 0;  // IDYES, IDNO or IDOK
    friend bool operator==(const BoxAnswer&, const BoxAnswer&) = default;
};

using SessionAnswer = std::variant<PopupAnswer, GotoAnswer, OpenAnswer, BoxAnswer>;
using SessionLine = std::variant<TapLine, KeyLine, MenuLine, WaitLine, ShotLine, ExpectPageLine,
                                 ExpectProfileLine, ExpectItemLine, ExpectRelayoutsLine,
                                 ExpectHostLine, PopupAnswer, GotoAnswer, OpenAnswer, BoxAnswer>;

// The longest wait a line may ask for: one day.
inline constexpr int64_t kLongestWaitMs = 86'400'000;

// One line of a script, without its line end. nullopt for a line to skip (blank or
// comment), with *pError left empty, and for a bad line, with *pError saying why
// ("LINE: REASON", the line as read).
std::optional<SessionLine> ParseSessionLine(std::string_view strLine, std::string* pError);
