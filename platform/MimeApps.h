// platform/MimeApps.h
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The reader as the desktop's default application for text files: its desktop entry
// ($XDG_DATA_HOME/applications/tatebon.desktop) and the text/plain line of the
// [Default Applications] group in $XDG_CONFIG_HOME/mimeapps.list.
//
// The edits are pure functions over a file's bytes, so that what they do can be checked
// byte for byte: every byte but the one line they change stays as it was, and undoing
// an association gives back the bytes it started from. The file-level part reads both
// files, plans the change and writes it in an order that can be put back.

namespace mimeapps {

inline constexpr std::string_view kDesktopId = "tatebon.desktop";
inline constexpr std::string_view kGroup = "Default Applications";
inline constexpr std::string_view kKey = "text/plain";
// The line the association puts in, without its line end.
inline constexpr std::string_view kOurLine = "text/plain=tatebon.desktop";

// What the association made that was not there, so that undo takes it away again.
enum : unsigned {
    kMadeFile = 1,     // mimeapps.list did not exist
    kMadeGroup = 2,    // [Default Applications] was appended
    kMadeNewline = 4,  // the file's last line had no line end; one was added after it
    kMadeCrLf = 8,     // with kMadeNewline: the end added was CR LF, not LF
};

// Why a file is left alone: its 1-based line (0: the file as a whole) and the reason.
struct Refusal {
    int nLine = 0;
    std::string strReason;
    friend bool operator==(const Refusal&, const Refusal&) = default;
};

// A file is taken when it is UTF-8 without NUL bytes and each line is blank (spaces,
// tabs), a comment ("#..."), a group header ("[name]") or "key=value" (key not empty),
// leading and trailing blanks aside, no group comes twice and no key twice in a group.
// Lines end in LF or CR LF; the last one may have no end.
std::optional<Refusal> Check(std::string_view bytes);

struct Associated {
    std::string strBytes;       // the file with our line in it
    std::string strPrevious;    // the text/plain line it replaced as it stood, "" for none
    unsigned nMade = 0;         // kMade... flags
    bool bAlreadyOurs = false;  // the line was ours: bytes unchanged, nothing to save
};
// Our line replaces the text/plain line of [Default Applications] in place, else goes
// right after the group's header, else the group is appended with it. A line we add
// ends like the file's first line (LF when that has no end). bExists false: the file is
// missing (bytes must be empty).
std::variant<Associated, Refusal> Associate(std::string_view bytes, bool bExists);

struct Undone {
    std::string strBytes;
    bool bRemoveFile = false;  // the file was ours and is empty again: it goes
};
// Puts strPrevious back in place of our line, or removes our line when there was none,
// only while our line is there (a default chosen since stays); then removes what nMade
// says the association made, where it is empty again. strPrevious must be a text/plain
// line on one line (no LF; a CR inside it is part of the line, as in the file).
std::variant<Undone, Refusal> Undo(std::string_view bytes, std::string_view strPrevious,
                                   unsigned nMade);

// The desktop entry that starts strProgram with the file: Exec="PROGRAM" %f, escaped by
// the Desktop Entry rules (quoting, then the string value's backslashes, % as %%); a
// path without a character the rules reserve (space, quotes, \, $, ;, = ...) goes
// unquoted, Exec=PROGRAM %f, which every reader of the format, xdg-mime included, takes.
// Refused, with the reason, when the path is not UTF-8 or holds a control character.
std::variant<std::string, std::string> DesktopEntry(std::string_view strProgram);

// ---- Files ---------------------------------------------------------------------------

std::string DesktopEntryPath();  // DataFolder()/applications/tatebon.desktop
std::string MimeAppsPath();      // ConfigFolder()/mimeapps.list

// One file's change: its bytes before (none: missing) and after (none: removed).
struct FileChange {
    std::string strPath;
    std::optional<std::string> before, after;
    bool Changes() const { return before != after; }
};

// What associating or undoing will write, in order, and what to keep for undo.
struct Plan {
    std::vector<FileChange> changes;  // written in this order
    // Associating: the previous entry and line to keep (none: already ours, keep the
    // ones kept before), and the flags.
    std::optional<std::string> strPrevEntry, strPrevLine;
    unsigned nMade = 0;
};

// Why nothing was planned: the file (empty for the program's path), its 1-based line
// (0: the file as a whole) and the reason.
struct Failure {
    std::string strPath;
    int nLine = 0;
    std::string strReason;
    // "PATH: line N: REASON", without the parts that are not there.
    std::string Text() const;
};

// Reads both files and plans the association of strProgram: the entry first, then the
// line, so that the default never names a missing entry. A failure when the program's
// path or a file is refused or cannot be read.
std::variant<Plan, Failure> PlanAssociate(std::string_view strProgram);
// Plans the undo: the line first, then the entry, each only where ours is still there.
// strPrevEntry "" removes our entry.
std::variant<Plan, Failure> PlanUndo(std::string_view strProgram, std::string_view strPrevEntry,
                                     std::string_view strPrevLine, unsigned nMade);

// Writes the plan's changes in order; when one fails, those before it are put back.
// False with the reason (and any failure to put back) in strWhy.
bool Apply(const Plan& plan, std::string& strWhy);

}  // namespace mimeapps
