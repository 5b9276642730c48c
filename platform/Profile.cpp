// platform/Profile.cpp
#include "platform/Profile.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include "platform/Codec.h"
#include "platform/Files.h"

namespace {

// How long the flusher waits after the first change of a burst before it writes, so
// that a command writing several entries costs one replace. Together with one fsync
// this keeps a change well within 100 ms of the disk.
constexpr auto kGatherWrites = std::chrono::milliseconds(20);

// Where a piece of text will stand in the file, which decides what has to be escaped. An entry
// name starts its line and ends at the first bare '=', so it needs the most care; a section name
// stands between brackets and a value runs to the end of its line.
enum class Part { Section, Entry, Value };

std::string Escape(std::string_view text, Part part) {
    std::string out;
    out.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only an outer space becomes \s: " a b " is written as "\sa b\s". A text of one space is
        // both first and last and becomes a single \s.
        const bool bEdge = i == 0 || i + 1 == text.size();
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case ' ':
                out += bEdge ? "\\s" : " ";
                break;
            case '=':
                out += part == Part::Entry ? "\\=" : "=";
                break;
            case '[':
            case ';':
            case '#':
                // At the start of a line these would make a section or a comment.
                if (part == Part::Entry && i == 0) out += '\\';
                out += c;
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

// Takes each escape whatever the kind of text, so one decoder serves section names, entry names
// and values. nullopt tells Unescape to keep the backslash.
std::optional<char> Unescaped(char c) {
    switch (c) {
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 's':
            return ' ';
        case '\\':
        case '=':
        case '[':
        case ';':
        case '#':
            return c;
        default:
            return std::nullopt;
    }
}

// Works on UTF-8 bytes and converts at the end; this holds because no byte of a multi-byte
// character is below 0x80, so a backslash byte is a real backslash. A hand-typed "a\qb" stays as
// it is, while "a\tb" gets a tab. A backslash at the very end stays too.
std::u16string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        std::optional<char> c;
        if (text[i] == '\\' && i + 1 < text.size()) c = Unescaped(text[i + 1]);
        if (c) {
            out += *c;
            ++i;
        } else {
            out += text[i];  // a backslash before anything else stands for itself
        }
    }
    return Utf8ToUtf16(out);
}

// A backslash hides the character after it, whatever that is: in "a\=b=c" the result is 4, and in
// "a\\=c" it is 3, as the second backslash is the hidden one.
size_t FindUnescapedEquals(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return std::string_view::npos;
}

// The bounds check makes a sequence cut off at the end of the text count as invalid instead of
// being read past the end.
bool IsContinuation(std::string_view text, size_t i) {
    return i < text.size() && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80;
}

// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        size_t nLength = 1;
        // The smallest code point that needs this length. E0 80 80 decodes to 0, below 0x800, and
        // is refused as overlong.
        uint32_t nMin = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 are left out because they could only start overlong forms, and F5 upwards
        // because they lie beyond U+10FFFF.
        if (b >= 0xC2 && b <= 0xDF) {
            nLength = 2, nMin = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            nLength = 3, nMin = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            nLength = 4, nMin = 0x10000;
        } else {
            return false;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3
        // and 4. E2 82 AC gives 2, then 0x82, then 0x20AC.
        uint32_t cp = b & (0x7Fu >> nLength);
        for (size_t k = 1; k < nLength; ++k) {
            if (!IsContinuation(text, i + k)) return false;
            cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3Fu);
        }
        if (cp < nMin || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += nLength;
    }
    return true;
}

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

using Entries = std::map<std::u16string, std::u16string, std::less<>>;
using Sections = std::map<std::u16string, Entries, std::less<>>;

// One line into the sections; false when it is none of the known kinds.
bool ParseLine(std::string_view line, Sections& sections, Entries*& pCurrent) {
    // An empty line counts as blank, so the tests of line[0] from here on have a character to look
    // at.
    if (IsBlank(line) || line[0] == ';' || line[0] == '#') return true;
    if (line[0] == '[') {
        // Only the last bracket closes the name: "[a]b]" is section "a]b", which is why Escape can
        // leave ']' alone. "[]" is a section with an empty name.
        if (line.size() < 2 || line.back() != ']') return false;
        // A header that comes up again continues the earlier section. The pointer stays valid
        // while other sections are added, since std::map does not move its elements.
        pCurrent = &sections[Unescape(line.substr(1, line.size() - 2))];
        return true;
    }
    const size_t nEquals = FindUnescapedEquals(line);
    // An entry before the first header has no section to go to and makes the file invalid. When an
    // entry is repeated within a section, the last value wins.
    if (nEquals == std::string_view::npos || !pCurrent) return false;
    (*pCurrent)[Unescape(line.substr(0, nEquals))] = Unescape(line.substr(nEquals + 1));
    return true;
}

// One bad line refuses the whole text. Sections may then be partly filled, so the caller has to
// drop them on false, as Load does with its local map.
bool Parse(std::string_view text, Sections& sections, std::string& strWhy) {
    if (!IsValidUtf8(text)) {
        strWhy = "not valid UTF-8";
        return false;
    }
    // Editors that mark UTF-8 put a byte order mark first; the file is written without.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    Entries* pCurrent = nullptr;
    int nLine = 0;
    for (size_t nPos = 0; nPos < text.size();) {
        size_t nEnd = text.find('\n', nPos);
        if (nEnd == std::string_view::npos) nEnd = text.size();
        std::string_view line = text.substr(nPos, nEnd - nPos);
        // Without a final newline this ends up one past the size, which also ends the loop.
        nPos = nEnd + 1;
        ++nLine;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!ParseLine(line, sections, pCurrent)) {
            strWhy = "line " + std::to_string(nLine) +
                     " is no section, entry under a section, comment or blank line";
            return false;
        }
    }
    return true;
}

// The maps are sorted, so equal contents give equal text; FlusherLoop relies on that when it
// compares with what is on disk. Comments and the line order of a file edited by hand are not held
// in the maps and do not come back out.
std::string Serialize(const Sections& sections) {
    std::string out;
    for (const auto& [strSection, entries] : sections) {
        if (!out.empty()) out += '\n';
        out += '[' + Escape(Utf16ToUtf8(strSection), Part::Section) + "]\n";
        for (const auto& [strEntry, strValue] : entries) {
            out += Escape(Utf16ToUtf8(strEntry), Part::Entry) + '=' +
                   Escape(Utf16ToUtf8(strValue), Part::Value) + '\n';
        }
    }
    return out;
}

// Takes an optional '-' and decimal digits, nothing else: "+5", " 5", "5px", "-" and an empty text
// give nullopt.
std::optional<int> ParseInt(std::u16string_view text) {
    size_t i = 0;
    const bool bNegative = !text.empty() && text[0] == u'-';
    if (bNegative) i = 1;
    if (i == text.size()) return std::nullopt;
    int64_t n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
        n = n * 10 + (text[i] - u'0');
        // Checked at each digit, so a long run of digits cannot overflow n. 2147483648 itself has
        // to pass here because "-2147483648" is a valid int; without the sign it is refused below.
        if (n > int64_t{1} << 31) return std::nullopt;
    }
    if (bNegative) n = -n;
    if (n > INT32_MAX) return std::nullopt;
    return static_cast<int>(n);
}

// Returns the new name. On nullopt errno still tells why, and Load prints it. A second damaged
// file within the same second gets "-2" after the time stamp.
std::optional<std::string> MoveAside(const std::string& strPath) {
    char szStamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(szStamp, sizeof szStamp, "%Y%m%d-%H%M%S", &local);
    const std::string strBase = strPath + ".broken-" + szStamp;
    for (int n = 1; n <= 1000; ++n) {
        std::string strName = n == 1 ? strBase : strBase + "-" + std::to_string(n);
        if (RenameNoReplace(strPath, strName)) return strName;
        // Only a name already taken is worth another try; another error would come back for the
        // next name as well.
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// The decimal text of a value, in a buffer of the caller: a write allocates only
// when it changes something.
std::u16string_view IntText(int nValue, char16_t (&buffer)[16]) {
    // The longest text, "-2147483648", has 11 characters, so both buffers are large enough. The
    // result points into the caller's buffer and must not outlive it.
    char sz[16];
    const char* pEnd = std::to_chars(sz, sz + sizeof sz, nValue).ptr;
    size_t n = 0;
    for (const char* p = sz; p != pEnd; ++p)
        buffer[n++] = static_cast<char16_t>(*p);
    return std::u16string_view(buffer, n);
}

}  // namespace

CProfileStore::CProfileStore(std::string strPath, bool bWrites)
    : m_strPath(std::move(strPath)), m_bWrites(bWrites) {
    Load();
}

// The flag is set under the mutex, or the flusher could test it, miss the change and then sleep
// through the notification. A change still pending is written before join returns, because
// FlusherLoop leaves only when nothing is dirty.
CProfileStore::~CProfileStore() {
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_cvWork.notify_one();
    if (m_flusher.joinable()) m_flusher.join();
}

// Called from the constructor, before the flusher exists, so it takes no lock.
void CProfileStore::Load() {
    struct stat st {};
    // No file yet is the normal first start: the store is empty and may create the file later.
    if (stat(m_strPath.c_str(), &st) != 0 && errno == ENOENT) return;
    FileError error;
    const auto bytes = ReadWholeFile(m_strPath, &error);
    if (!bytes) {
        // From now on Store changes only the memory, so a file that could not be read is not
        // overwritten with defaults.
        m_bReadOnly = true;
        std::fprintf(stderr,
                     "tatebon: cannot read the profile (%s); it is left as it is, settings "
                     "start from their defaults and are not saved\n",
                     error.Message().c_str());
        return;
    }
    std::string strText(bytes->begin(), bytes->end());
    std::string strWhy;
    Sections sections;
    if (Parse(strText, sections, strWhy)) {
        m_sections = std::move(sections);
        // Kept exactly as read, including a byte order mark or hand formatting, so a file laid out
        // differently from Serialize's output does not compare equal.
        m_strOnDisk = std::move(strText);
        return;
    }
    // A store that does not write must not rename the file either.
    if (!m_bWrites) {
        std::fprintf(stderr,
                     "tatebon: the profile %s is damaged (%s); it is left as it is and settings "
                     "start from their defaults\n",
                     m_strPath.c_str(), strWhy.c_str());
        return;
    }
    // The store stays writable after the move: the next change creates a new file under the old
    // name.
    if (const auto strAside = MoveAside(m_strPath)) {
        std::fprintf(stderr,
                     "tatebon: the profile %s is damaged (%s); it was kept as %s and settings "
                     "start from their defaults\n",
                     m_strPath.c_str(), strWhy.c_str(), strAside->c_str());
        return;
    }
    m_bReadOnly = true;
    std::fprintf(stderr,
                 "tatebon: the profile %s is damaged (%s) and cannot be moved aside (%s); it is "
                 "left as it is, settings start from their defaults and are not saved\n",
                 m_strPath.c_str(), strWhy.c_str(), std::strerror(errno));
}

int CProfileStore::GetInt(std::u16string_view strSection, std::u16string_view strEntry,
                          int nDefault) const {
    std::lock_guard lock(m_mutex);
    const auto itSection = m_sections.find(strSection);
    if (itSection == m_sections.end()) return nDefault;
    const auto it = itSection->second.find(strEntry);
    if (it == itSection->second.end()) return nDefault;
    // A text that is no int, or is out of range, counts as if the entry were missing.
    return ParseInt(it->second).value_or(nDefault);
}

std::u16string CProfileStore::GetString(std::u16string_view strSection,
                                        std::u16string_view strEntry,
                                        std::u16string_view strDefault) const {
    std::lock_guard lock(m_mutex);
    const auto itSection = m_sections.find(strSection);
    if (itSection == m_sections.end()) return std::u16string(strDefault);
    const auto it = itSection->second.find(strEntry);
    if (it == itSection->second.end()) return std::u16string(strDefault);
    // A copy made under the lock, so a later write to the entry cannot touch what the caller
    // holds.
    return it->second;
}

void CProfileStore::WriteInt(std::u16string_view strSection, std::u16string_view strEntry,
                             int nValue) {
    char16_t buffer[16];
    Store(strSection, strEntry, IntText(nValue, buffer));
}

void CProfileStore::WriteString(std::u16string_view strSection, std::u16string_view strEntry,
                                std::u16string_view strValue) {
    Store(strSection, strEntry, strValue);
}

CProfileStore::Sections CProfileStore::Contents() const {
    std::lock_guard lock(m_mutex);
    return m_sections;
}

void CProfileStore::Store(std::u16string_view strSection, std::u16string_view strEntry,
                          std::u16string_view strValue) {
    std::unique_lock lock(m_mutex);
    auto itSection = m_sections.find(strSection);
    if (itSection == m_sections.end())
        itSection = m_sections.emplace(std::u16string(strSection), Entries()).first;
    Entries& entries = itSection->second;
    const auto it = entries.find(strEntry);
    // Writing the value already there is no change: nothing is counted and the flusher sleeps on.
    if (it != entries.end() && it->second == strValue) return;
    if (it == entries.end())
        entries.emplace(std::u16string(strEntry), std::u16string(strValue));
    else
        it->second = strValue;
    ++m_nChanges;
    // Such a store still answers reads with the new value; it just never reaches the disk.
    if (m_bReadOnly || !m_bWrites) return;
    // The thread starts with the first change to be saved, so a store that is only read has none.
    // Being under the lock, two writers cannot both start it.
    if (!m_flusher.joinable()) m_flusher = std::thread(&CProfileStore::FlusherLoop, this);
    // Only the first change of a burst wakes the flusher: later ones ride along
    // without a system call.
    if (m_bDirty) return;
    m_bDirty = true;
    // Unlocked first, so that the woken flusher does not run straight into a held mutex.
    lock.unlock();
    m_cvWork.notify_one();
}

// Waits until the changes made before the call have been through a write and tells whether the
// latest write succeeded. With 5 changes made and 3 written it waits for m_nWritten to reach 5;
// changes made meanwhile by others do not prolong the wait.
bool CProfileStore::Flush() {
    if (!m_bWrites) return true;
    std::unique_lock lock(m_mutex);
    if (m_bReadOnly) return false;
    const uint64_t nTarget = m_nChanges;
    // A failed write counts as done too, so with no newer change this returns its false again
    // without another attempt.
    if (m_nWritten >= nTarget) return m_bLastWriteOk;
    if (m_bDirty) {  // otherwise the write under way already holds every change
        // Cuts the flusher's gathering wait short.
        m_bFlushNow = true;
        m_cvWork.notify_one();
    }
    m_cvDone.wait(lock, [&] { return m_nWritten >= nTarget; });
    return m_bLastWriteOk;
}

void CProfileStore::FlusherLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_cvWork.wait(lock, [&] { return m_bDirty || m_bStop; });
        // Reached without a change only when stopping, so this is the one way out of the loop.
        if (!m_bDirty) return;
        m_cvWork.wait_for(lock, kGatherWrites, [&] { return m_bStop || m_bFlushNow; });
        // Cleared in the same locked stretch that takes the text. A change arriving during the
        // write sets it again and gets a round of its own.
        m_bDirty = false;
        m_bFlushNow = false;
        const uint64_t nCovered = m_nChanges;
        std::string strText = Serialize(m_sections);
        // The disk work runs unlocked, so reads and writes of settings do not wait for it.
        lock.unlock();

        std::string strWhy;
        // A value changed and changed back within one burst gives the old text and costs no write.
        // m_strOnDisk needs no lock: after Load only this thread uses it.
        const bool bOk = strText == m_strOnDisk || ReplaceFile(m_strPath, strText, strWhy);
        if (bOk) m_strOnDisk = std::move(strText);

        lock.lock();
        // Raised after a failure as well, or Flush would wait for ever; m_bLastWriteOk carries the
        // outcome.
        m_nWritten = nCovered;
        m_bLastWriteOk = bOk;
        // Only the first failure is printed, so a full disk does not bring a message with every
        // change.
        const bool bReport = !bOk && !m_bFailureReported;
        if (bReport) m_bFailureReported = true;
        lock.unlock();
        m_cvDone.notify_all();
        if (bReport)
            std::fprintf(stderr, "tatebon: the profile %s was not saved (%s)\n", m_strPath.c_str(),
                         strWhy.c_str());
        lock.lock();
    }
}

std::string ProfilePath(std::u16string_view strCompany, std::u16string_view strApplication) {
    return ConfigFolder() + "/" + Utf16ToUtf8(strCompany) + "/" + Utf16ToUtf8(strApplication) +
           ".ini";
}

namespace {

// The one profile of the process and the settings it is opened with. The store is made when first
// asked for and replaced when those settings change.
struct CAppProfile {
    std::mutex mutex;  // guards every field but pStore
    std::unique_ptr<CProfileStore> pOwned;
    std::u16string strCompany{kProfileCompany};
    std::string strPath;  // UseAppProfile's file; empty: ProfilePath()
    bool bWrites = true;
    bool bKept = true;
    // Published copy of pOwned.get(), so that a read does not take a second lock.
    std::atomic<CProfileStore*> pStore{nullptr};

    // Takes the mutex itself, so it must be called before locking, not under the lock. Destroying
    // the store waits for its pending write, and references handed out by AppProfile end here.
    void Close() {
        std::lock_guard lock(mutex);
        pStore.store(nullptr, std::memory_order_release);
        pOwned.reset();
    }
    // Under the lock.
    CProfileStore& Open() {
        if (!pOwned) {
            pOwned = std::make_unique<CProfileStore>(
                strPath.empty() ? ProfilePath(strCompany, kProfileApplication) : strPath, bWrites);
            // Published only once fully loaded; the release pairs with the acquire in AppProfile,
            // so a thread that sees the pointer sees the loaded store.
            pStore.store(pOwned.get(), std::memory_order_release);
        }
        return *pOwned;
    }
};

// Made on first use, so that static objects of other files may use the profile too.
CAppProfile& App() {
    static CAppProfile app;
    return app;
}

}  // namespace

CProfileStore& AppProfile() {
    CAppProfile& app = App();
    // The usual path, without a lock. Threads that find null meet at the mutex, and Open makes the
    // store for the first of them only.
    if (CProfileStore* p = app.pStore.load(std::memory_order_acquire)) return *p;
    std::lock_guard lock(app.mutex);
    return app.Open();
}

// The file under the new company is opened on the next use. A path given to UseAppProfile still
// takes precedence.
void SetRegistryKey(std::u16string_view strCompany) {
    CAppProfile& app = App();
    app.Close();
    std::lock_guard lock(app.mutex);
    app.strCompany = strCompany;
}

// Goes back to the default path and to writing, but leaves the company as last set.
void ResetAppProfile() {
    CAppProfile& app = App();
    app.Close();
    std::lock_guard lock(app.mutex);
    app.strPath.clear();
    app.bWrites = true;
    app.bKept = true;
}

void UseAppProfile(std::string strPath, bool bWrites) {
    CAppProfile& app = App();
    app.Close();
    std::lock_guard lock(app.mutex);
    app.strPath = std::move(strPath);
    app.bWrites = bWrites;
    app.bKept = bWrites;
    // Opened at once rather than on first use, so the file has been read, and a damaged one dealt
    // with, when this returns.
    app.Open();
}

bool IsAppProfileKept() {
    CAppProfile& app = App();
    std::lock_guard lock(app.mutex);
    return app.bKept;
}

// Only a note for whoever asks IsAppProfileKept: it does not change whether the store writes.
// UseAppProfile and ResetAppProfile set it anew.
void SetAppProfileKept(bool bKept) {
    CAppProfile& app = App();
    std::lock_guard lock(app.mutex);
    app.bKept = bKept;
}

// Like the three functions below, opens the profile if it is not open yet, so the first call may
// read the file.
int GetProfileInt(std::u16string_view strSection, std::u16string_view strEntry, int nDefault) {
    return AppProfile().GetInt(strSection, strEntry, nDefault);
}

std::u16string GetProfileString(std::u16string_view strSection, std::u16string_view strEntry,
                                std::u16string_view strDefault) {
    return AppProfile().GetString(strSection, strEntry, strDefault);
}

void WriteProfileInt(std::u16string_view strSection, std::u16string_view strEntry, int nValue) {
    AppProfile().WriteInt(strSection, strEntry, nValue);
}

void WriteProfileString(std::u16string_view strSection, std::u16string_view strEntry,
                        std::u16string_view strValue) {
    AppProfile().WriteString(strSection, strEntry, strValue);
}
