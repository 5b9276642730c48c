// platform/MimeApps.cpp
#include "platform/MimeApps.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "platform/Files.h"

namespace mimeapps {
namespace {

// The length of the valid UTF-8 sequence at s[i] (no overlong forms, no surrogates,
// nothing past U+10FFFF), or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    // The bytes are read as unsigned, since a plain char may be signed and 0xC3 would then fail
    // the range tests below.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n = 0;
    // The range the second byte must fall in. Four lead bytes narrow it below; third and fourth
    // bytes may be anything from 80 to BF.
    unsigned lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // E0 80 to E0 9F would spell a code point below U+0800, which has a shorter form; ED A0 to
        // ED BF would be the surrogates from U+D800.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        // F0 80 to F0 8F would spell a code point below U+10000, an overlong form; F4 90 is
        // already U+110000.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads of the bytes that follow: a sequence cut off by the end of the
    // text counts as invalid.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

// The offset of the first byte that is not UTF-8 text (a NUL included), or npos.
size_t FirstNonText(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        // A NUL is valid UTF-8 of length 1, so it has to be singled out here to stop the scan.
        const size_t n = s[i] == '\0' ? 0 : Utf8Length(s, i);
        if (n == 0) return i;
        i += n;
    }
    return std::string_view::npos;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    // A CR goes only from the end. It is still there when the last line ends in a lone CR, or when
    // a line ends in CR CR LF and the split took just one.
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// strText and strEnd together hold the line's exact bytes, and Join writes nothing else. Kind,
// name and value are only Classify's reading of strText, so an edit has to change strText to reach
// the file.
struct Line {
    Line() = default;
    Line(std::string text, std::string end) : strText(std::move(text)), strEnd(std::move(end)) {}

    std::string strText;  // without its end
    std::string strEnd;   // "\n", "\r\n" or "" (the last line only)
    enum class Kind { Blank, Comment, Group, Entry } kind = Kind::Blank;
    std::string strName;   // the group's name, or the entry's key
    std::string strValue;  // the entry's value, trimmed
};

// Splits without losing a byte, so Join on the result gives the input back. "a\n" is one line with
// an end, not a line and an empty one after it; empty input gives no lines.
std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    while (!bytes.empty()) {
        const size_t nl = bytes.find('\n');
        Line line;
        std::string_view text = nl == std::string_view::npos ? bytes : bytes.substr(0, nl);
        if (nl != std::string_view::npos) {
            line.strEnd = "\n";
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                line.strEnd = "\r\n";
            }
        }
        line.strText = std::string(text);
        lines.push_back(std::move(line));
        bytes.remove_prefix(nl == std::string_view::npos ? bytes.size() : nl + 1);
    }
    return lines;
}

// Classifies the line; false when it is none of the kinds a file may hold.
bool Classify(Line& line) {
    // The trimmed view is only for recognising the line; strText keeps its blanks and any CR for
    // writing back.
    const std::string_view t = Trim(line.strText);
    if (t.empty()) {
        line.kind = Line::Kind::Blank;
        return true;
    }
    if (t.front() == '#') {
        line.kind = Line::Kind::Comment;
        return true;
    }
    if (t.front() == '[') {
        // At least one character is needed between the brackets, so "[]" is refused, and so is a
        // header with text after the closing bracket.
        if (t.size() < 3 || t.back() != ']') return false;
        const std::string_view name = t.substr(1, t.size() - 2);
        if (name.find_first_of("[]") != std::string_view::npos) return false;
        line.kind = Line::Kind::Group;
        line.strName = std::string(name);
        return true;
    }
    // The first "=" splits the line, so a value may hold further ones: "a=b=c" has the key "a" and
    // the value "b=c".
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view key = Trim(t.substr(0, eq));
    if (key.empty()) return false;
    line.kind = Line::Kind::Entry;
    line.strName = std::string(key);
    line.strValue = std::string(Trim(t.substr(eq + 1)));
    return true;
}

// The file's lines, classified, or why it is refused.
std::variant<std::vector<Line>, Refusal> Parse(std::string_view bytes) {
    if (const size_t nBad = FirstNonText(bytes); nBad != std::string_view::npos) {
        int nLine = 1;
        for (size_t i = 0; i < nBad; ++i)
            nLine += bytes[i] == '\n';
        return Refusal{nLine, "not UTF-8 text"};
    }
    std::vector<Line> lines = SplitLines(bytes);
    std::set<std::string> groups;
    std::set<std::string> keys;  // of the group being read
    for (size_t i = 0; i < lines.size(); ++i) {
        const int nLine = static_cast<int>(i) + 1;
        Line& line = lines[i];
        if (!Classify(line))
            return Refusal{nLine, "neither blank, a comment, a group nor key=value"};
        if (line.kind == Line::Kind::Group) {
            if (!groups.insert(line.strName).second)
                return Refusal{nLine, "group [" + line.strName + "] a second time"};
            // The same key may appear in different groups. Entries ahead of the first header are
            // checked against each other as a group of their own.
            keys.clear();
        } else if (line.kind == Line::Kind::Entry && !keys.insert(line.strName).second) {
            return Refusal{nLine, "key " + line.strName + " a second time in its group"};
        }
    }
    return lines;
}

std::string Join(const std::vector<Line>& lines) {
    std::string s;
    for (const Line& line : lines)
        s += line.strText + line.strEnd;
    return s;
}

// Where [Default Applications] and its text/plain line are (npos for none), and where
// the group ends (the index after its last line).
struct Place {
    size_t nGroup = std::string::npos, nKey = std::string::npos, nEnd = std::string::npos;
};

// Relies on Parse having refused repeated groups and keys, so there is at most one match for each.
// For "[Default Applications]", "text/plain=x", "[Other]" it gives nGroup 0, nKey 1, nEnd 2. Blank
// lines and comments before the next header count as part of the group.
Place Find(const std::vector<Line>& lines) {
    Place p;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (line.kind == Line::Kind::Group) {
            if (p.nGroup != std::string::npos && p.nEnd == std::string::npos) p.nEnd = i;
            if (line.strName == kGroup) p.nGroup = i;
        } else if (line.kind == Line::Kind::Entry && p.nGroup != std::string::npos &&
                   p.nEnd == std::string::npos && line.strName == kKey) {
            p.nKey = i;
        }
    }
    if (p.nGroup != std::string::npos && p.nEnd == std::string::npos) p.nEnd = lines.size();
    return p;
}

// The value must be our id alone, with or without one closing semicolon. A list that names other
// entries too is not ours, so Associate replaces it and Undo leaves it.
bool IsOurs(const Line& line) {
    return line.strValue == kDesktopId || line.strValue == std::string(kDesktopId) + ";";
}

std::string LineEnd(const std::vector<Line>& lines) {
    return !lines.empty() && !lines.front().strEnd.empty() ? lines.front().strEnd : "\n";
}

}  // namespace

// Uses the same Parse as Associate and Undo, so the bytes it takes are bytes those two can read.
std::optional<Refusal> Check(std::string_view bytes) {
    auto parsed = Parse(bytes);
    if (auto* pRefusal = std::get_if<Refusal>(&parsed)) return *pRefusal;
    return std::nullopt;
}

std::variant<Associated, Refusal> Associate(std::string_view bytes, bool bExists) {
    auto parsed = Parse(bytes);
    if (auto* pRefusal = std::get_if<Refusal>(&parsed)) return *pRefusal;
    std::vector<Line>& lines = std::get<std::vector<Line>>(parsed);
    // Taken before any edit, while the first line still has the end it came with.
    const std::string strEnd = LineEnd(lines);
    const Place p = Find(lines);
    Associated a;
    Line ours{std::string(kOurLine), strEnd};
    if (p.nKey != std::string::npos) {
        Line& line = lines[p.nKey];
        if (IsOurs(line)) {
            a.strBytes = std::string(bytes);
            a.bAlreadyOurs = true;
            return a;
        }
        // The whole line is kept, blanks included, so that undo can restore it exactly. Its line
        // end is not touched, so this case sets no flags.
        a.strPrevious = line.strText;
        line.strText = kOurLine;
    } else if (p.nGroup != std::string::npos) {
        // The header is the file's last line. Without an end added first, our line would run on
        // behind the "]" and the header would be lost.
        if (lines[p.nGroup].strEnd.empty()) {
            lines[p.nGroup].strEnd = strEnd;
            a.nMade |= kMadeNewline;
        }
        lines.insert(lines.begin() + static_cast<ptrdiff_t>(p.nGroup) + 1, ours);
    } else {
        // A missing file has no lines and so always lands in this branch; the flag is needed
        // nowhere else.
        if (!bExists) a.nMade |= kMadeFile;
        // "[A]\nx=1" gets an LF after "x=1", then the header and our line, and nMade becomes
        // kMadeGroup + kMadeNewline = 6.
        if (!lines.empty() && lines.back().strEnd.empty()) {
            lines.back().strEnd = strEnd;
            a.nMade |= kMadeNewline;
        }
        lines.push_back(Line{"[" + std::string(kGroup) + "]", strEnd});
        lines.push_back(ours);
        a.nMade |= kMadeGroup;
    }
    a.strBytes = Join(lines);
    return a;
}

std::variant<Undone, Refusal> Undo(std::string_view bytes, std::string_view strPrevious,
                                   unsigned nMade) {
    auto parsed = Parse(bytes);
    if (auto* pRefusal = std::get_if<Refusal>(&parsed)) return *pRefusal;
    std::vector<Line>& lines = std::get<std::vector<Line>>(parsed);
    const Place p = Find(lines);
    Undone u;
    // Checked before strPrevious is looked at, so a saved line that could not be used causes no
    // refusal when there is nothing to undo.
    if (p.nKey == std::string::npos || !IsOurs(lines[p.nKey])) {
        u.strBytes = std::string(bytes);  // a default chosen since stays
        return u;
    }
    // A line was replaced in place, so the group and the file were there before and nMade plays no
    // part.
    if (!strPrevious.empty()) {
        Line previous{std::string(strPrevious), "\n"};
        // Only an LF ends a line here: a CR inside the line is part of it, as it stood.
        if (strPrevious.find('\n') != std::string_view::npos || !Classify(previous) ||
            previous.kind != Line::Kind::Entry || previous.strName != kKey)
            return Refusal{0, "the saved line is no text/plain line"};
        lines[p.nKey].strText = std::string(strPrevious);
        u.strBytes = Join(lines);
        return u;
    }
    // Worked out before the erase, which moves the later lines down. From here on p still holds
    // the old indexes: with the header at 2, our line at 3 and nEnd 4, the test below finds 4 - 1
    // == 2 + 1, an otherwise empty group.
    bool bAtEnd = p.nKey + 1 == lines.size();
    lines.erase(lines.begin() + static_cast<ptrdiff_t>(p.nKey));
    // The group's header is its only line left.
    if ((nMade & kMadeGroup) && p.nEnd - 1 == p.nGroup + 1) {
        // The header must now be the last line too; otherwise the added line end separates lines
        // that are still there.
        bAtEnd = bAtEnd && p.nGroup + 1 == lines.size();
        lines.erase(lines.begin() + static_cast<ptrdiff_t>(p.nGroup));
    } else if (nMade & kMadeGroup) {
        // The group has gained other lines and stays, so the line end added before its header is
        // still needed.
        bAtEnd = false;
    }
    if ((nMade & kMadeNewline) && bAtEnd && !lines.empty()) {
        // The end added was the first line's (LF for a file of one line). An LF added
        // after a line that ended in a CR reads back as a CR LF end: the CR is the line's.
        const std::string strAdded = lines.size() == 1 ? "\n" : LineEnd(lines);
        if (strAdded == "\n" && lines.back().strEnd == "\r\n") lines.back().strText += '\r';
        lines.back().strEnd.clear();
    }
    u.strBytes = Join(lines);
    // Emptiness alone is not enough: a file that existed but was empty before the association
    // stays as an empty file.
    u.bRemoveFile = (nMade & kMadeFile) && u.strBytes.empty();
    return u;
}

// Both alternatives are strings, so only the index tells them apart: 0 is the entry's text, 1 the
// reason for a refusal.
std::variant<std::string, std::string> DesktopEntry(std::string_view strProgram) {
    using Result = std::variant<std::string, std::string>;
    if (FirstNonText(strProgram) != std::string_view::npos)
        return Result(std::in_place_index<1>, "the program's path is not UTF-8");
    std::string strArg;
    // An empty path would leave no word at all in Exec, so it is written as a pair of quotes.
    bool bReserved = strProgram.empty();
    for (char c : strProgram) {
        // Without the cast, bytes of non-ASCII characters could be negative and be taken for
        // control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return Result(std::in_place_index<1>, "the program's path holds a control character");
        if (std::string_view(" \t\n\"'\\><~|&;$*?#()`=").find(c) != std::string_view::npos)
            bReserved = true;
        // Quoting first; then the string value's own escape doubles every backslash.
        if (c == '"' || c == '`' || c == '$' || c == '\\') strArg += "\\\\";
        // A backslash comes out as four: two from the line above, which escape it inside the
        // quotes, and two for itself. A "$" gets only the first two and then stands as it is.
        if (c == '\\') {
            strArg += "\\\\";
        } else if (c == '%') {
            // A single "%" would start a field code such as the %f added below. It does not force
            // quotes.
            strArg += "%%";
        } else {
            strArg += c;
        }
    }
    // Quoted only where it must be: xdg-mime's own lookup takes the first word of Exec
    // as it stands, quotes and all, and would not find a quoted program.
    if (bReserved) strArg = "\"" + strArg + "\"";
    return Result(std::in_place_index<0>,
                  "[Desktop Entry]\nType=Application\nName=Tatebon\nExec=" + strArg +
                      " %f\nMimeType=text/plain;\nTerminal=false\n");
}

// ---- Files ---------------------------------------------------------------------------

std::string DesktopEntryPath() {
    return DataFolder() + "/applications/" + std::string(kDesktopId);
}

std::string MimeAppsPath() {
    return ConfigFolder() + "/mimeapps.list";
}

namespace {

// The file's bytes, none when it is missing; a message when it cannot be read.
std::variant<std::optional<std::string>, Failure> Read(const std::string& strPath) {
    FileError error;
    if (const auto bytes = ReadWholeFile(strPath, &error))
        return std::optional<std::string>(std::string(bytes->begin(), bytes->end()));
    // A missing file is no failure: it gives an empty optional, which callers tell apart from a
    // file of no bytes. errno must still hold the failed read's value here, so no other call may
    // come in between.
    if (errno == ENOENT) return std::optional<std::string>();
    return Failure{strPath, 0, error.strReason};
}

// No bytes means the file is to be absent, so the same call serves for writing, for removing and
// for putting either back.
bool Write(const std::string& strPath, const std::optional<std::string>& bytes,
           std::string& strWhy) {
    return bytes ? ReplaceFile(strPath, *bytes, strWhy) : RemoveFile(strPath, strWhy);
}

}  // namespace

std::variant<Plan, Failure> PlanAssociate(std::string_view strProgram) {
    const std::string strEntryPath = DesktopEntryPath(), strListPath = MimeAppsPath();
    // The path is checked before either file is read; this failure has no file to name.
    auto entry = DesktopEntry(strProgram);
    if (entry.index() == 1) return Failure{"", 0, std::get<1>(entry)};
    auto entryBefore = Read(strEntryPath);
    if (auto* pMsg = std::get_if<Failure>(&entryBefore)) return *pMsg;
    auto listBefore = Read(strListPath);
    if (auto* pMsg = std::get_if<Failure>(&listBefore)) return *pMsg;
    const auto& oldEntry = std::get<0>(entryBefore);
    const auto& oldList = std::get<0>(listBefore);
    // The previous entry is kept in the profile as text.
    if (oldEntry && FirstNonText(*oldEntry) != std::string_view::npos)
        return Failure{strEntryPath, 0, "not UTF-8 text"};

    // Associate sees a missing file and an empty one as the same bytes; the second argument is
    // what lets it set kMadeFile.
    auto associated = Associate(oldList.value_or(""), oldList.has_value());
    if (auto* pRefusal = std::get_if<Refusal>(&associated))
        return Failure{strListPath, pRefusal->nLine, pRefusal->strReason};
    const Associated& a = std::get<Associated>(associated);

    Plan plan;
    const std::string& strOurs = std::get<0>(entry);
    // Both changes are listed even when one alters nothing; Apply skips those.
    plan.changes.push_back({strEntryPath, oldEntry, strOurs});
    plan.changes.push_back({strListPath, oldList, a.strBytes});
    // A value already ours is never kept as the previous one: a retry after a half-done
    // association would lose the real one.
    if (oldEntry != strOurs) plan.strPrevEntry = oldEntry.value_or("");
    if (!a.bAlreadyOurs) {
        plan.strPrevLine = a.strPrevious;
        plan.nMade = a.nMade;
    }
    return plan;
}

std::variant<Plan, Failure> PlanUndo(std::string_view strProgram, std::string_view strPrevEntry,
                                     std::string_view strPrevLine, unsigned nMade) {
    const std::string strEntryPath = DesktopEntryPath(), strListPath = MimeAppsPath();
    auto listBefore = Read(strListPath);
    if (auto* pMsg = std::get_if<Failure>(&listBefore)) return *pMsg;
    auto entryBefore = Read(strEntryPath);
    if (auto* pMsg = std::get_if<Failure>(&entryBefore)) return *pMsg;
    const auto& oldList = std::get<0>(listBefore);
    const auto& oldEntry = std::get<0>(entryBefore);

    Plan plan;
    // With no list file there is no line to take back, but the entry below is still looked at.
    if (oldList) {
        auto undone = Undo(*oldList, strPrevLine, nMade);
        if (auto* pRefusal = std::get_if<Refusal>(&undone))
            return Failure{strListPath, pRefusal->nLine, pRefusal->strReason};
        const Undone& u = std::get<Undone>(undone);
        plan.changes.push_back(
            {strListPath, oldList, u.bRemoveFile ? std::nullopt : std::optional(u.strBytes)});
    }
    // Our entry is recognised by building it again and comparing every byte. One that was edited,
    // or that starts a different program path, is left in place.
    auto entry = DesktopEntry(strProgram);
    if (entry.index() == 0 && oldEntry == std::get<0>(entry)) {
        std::optional<std::string> after;
        if (!strPrevEntry.empty()) after = std::string(strPrevEntry);
        plan.changes.push_back({strEntryPath, oldEntry, after});
    }
    return plan;
}

std::string Failure::Text() const {
    std::string s = strPath.empty() ? std::string() : strPath + ": ";
    if (nLine > 0) s += "line " + std::to_string(nLine) + ": ";
    return s + strReason;
}

bool Apply(const Plan& plan, std::string& strWhy) {
    for (size_t i = 0; i < plan.changes.size(); ++i) {
        const FileChange& c = plan.changes[i];
        if (!c.Changes() || Write(c.strPath, c.after, strWhy)) continue;
        // Goes back from the change before the failed one to the first, and does nothing when i is
        // 0. The failed change itself is not written again.
        for (size_t k = i; k-- > 0;) {
            const FileChange& done = plan.changes[k];
            // A separate string, so that a failure to put a file back is added to the first reason
            // and does not replace it.
            std::string strBack;
            if (done.Changes() && !Write(done.strPath, done.before, strBack))
                strWhy += "; " + done.strPath + " could not be put back: " + strBack;
        }
        return false;
    }
    return true;
}

}  // namespace mimeapps
