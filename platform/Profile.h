// platform/Profile.h
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// The application profile: section name, then entry name, to a value. Settings,
// reading positions, bookmarks and the recent-file list live here.
//
// File: $XDG_CONFIG_HOME/Rinza/Tatebon.ini, UTF-8, one [section] per section:
//
//   [FONT]
//   BODY=110
//   NAME=IPAexMincho
//
// Escapes keep any name and value intact while ordinary ones stay as they are:
//   \\ backslash   \n LF   \r CR   \t tab   \s a space (written only at either end
//   of a name or value, so that editors that strip or trim spaces cannot lose it)
//   in entry names also \= for "=", and \[ \; \# for those characters at the start.
// A backslash before any other character stands for itself, so a hand-typed
// "C:\dir" survives. A section line is "[" + name + "]" taken whole, so "]" inside
// a section name needs no escape. Lines end in LF; one CR before it is dropped.
// Lines starting with ";" or "#" are comments; comments are not kept when the program
// rewrites the file. Lone UTF-16 surrogates cannot be written and become U+FFFD.
//
// Values are stored as text. WriteInt stores the decimal form ("-12"); GetInt reads
// an entry whose whole text is an optional "-" and ASCII digits within the signed
// 32-bit range, and gives the default for anything else (absent, "", "abc", " 5",
// "+5", "0x10", "2147483648"). So WriteInt then GetString gives "-12", and
// WriteString("42") then GetInt gives 42.
//
// The file cannot be parsed when it is not valid UTF-8, or when a line is none of:
// blank (spaces and tabs only), comment, section ("[" ... "]"), or entry (a name, an
// unescaped "=", a value) under a section. Such a file is renamed to
// "<file>.broken-YYYYMMDD-HHMMSS" (with "-2", "-3" ... added rather than replacing
// an existing file), the store starts empty, and one message goes to stderr. When the
// file exists but cannot be read or moved aside, the store starts empty and never
// writes, so that the file is left as it was.
//
// Writes: a write changes the in-memory copy under the lock and returns, never
// touching the disk, so a page turn does not wait for it. A flusher thread (started
// by the first write that changes something) writes the whole profile 20 ms after the
// first change of a burst, so the burst costs one replace; a change reaches the file
// within 20 ms plus the replace under way and its own. The file is only ever replaced:
// a temporary ".<file>.tmp-XXXXXX" in the same folder, fsync, rename over the profile,
// fsync of the folder. A kill at any moment leaves the old or the new file (and, when
// it lands mid-replace, the temporary beside it). A write that stores the text already
// there writes nothing, and a flush whose content equals what is on disk leaves the
// file untouched. Writes that fail (disk full, folder not writable) are reported once
// on stderr and tried again with the next change; callers never see them.
//
// A store made with bWrites false never touches the file: it reads it once, keeps
// every write in memory (seen by later reads as usual), never starts the flusher, and
// leaves a damaged file where it is. Tools that only look at pages use it, so that
// their run changes no reading position or setting of the user.
class CProfileStore {
public:
    using Entries = std::map<std::u16string, std::u16string, std::less<>>;
    using Sections = std::map<std::u16string, Entries, std::less<>>;

    // Loads strPath now; a missing file is an empty profile.
    explicit CProfileStore(std::string strPath, bool bWrites = true);
    // Writes what is not on disk yet and stops the flusher. No call may run
    // concurrently with the destructor.
    ~CProfileStore();
    CProfileStore(const CProfileStore&) = delete;
    CProfileStore& operator=(const CProfileStore&) = delete;

    // Every read and write may come from any thread at any time; a write is seen by
    // the next read on every thread.
    int GetInt(std::u16string_view strSection, std::u16string_view strEntry, int nDefault) const;
    std::u16string GetString(std::u16string_view strSection, std::u16string_view strEntry,
                             std::u16string_view strDefault) const;
    void WriteInt(std::u16string_view strSection, std::u16string_view strEntry, int nValue);
    void WriteString(std::u16string_view strSection, std::u16string_view strEntry,
                     std::u16string_view strValue);
    // Every section with its entries as the store holds them now, sections that a file
    // gave without entries too.
    Sections Contents() const;

    // Writes every change made before the call without the pause that gathers a
    // burst, and waits until that is done. False when the last write failed or the
    // file could not be taken over (see above); true at once for a store made not to
    // write.
    bool Flush();

    const std::string& Path() const { return m_strPath; }
    bool Writes() const { return m_bWrites; }

private:
    void Load();
    void Store(std::u16string_view strSection, std::u16string_view strEntry,
               std::u16string_view strValue);
    void FlusherLoop();

    const std::string m_strPath;
    const bool m_bWrites;
    // Set by the constructor only: the file exists but could not be taken over.
    bool m_bReadOnly = false;
    // What the file holds as far as this store knows: set by the constructor, then
    // read and written by the flusher alone.
    std::string m_strOnDisk;

    mutable std::mutex m_mutex;        // guards every field below
    std::condition_variable m_cvWork;  // a change is waiting, or stop
    std::condition_variable m_cvDone;  // a write finished
    Sections m_sections;
    // Changes counted by writers; m_nWritten is the count the last finished write
    // covered (set by the flusher). Equal when the file is up to date.
    uint64_t m_nChanges = 0;
    uint64_t m_nWritten = 0;
    bool m_bDirty = false;       // writers set it, the flusher clears it when it snapshots
    bool m_bStop = false;        // set by the destructor
    bool m_bFlushNow = false;    // set by Flush, cleared by the flusher when it snapshots
    bool m_bLastWriteOk = true;  // set by the flusher
    bool m_bFailureReported = false;
    std::thread m_flusher;  // started by the first change, joined by the destructor
};

// The profile file of a company key and application key:
// $XDG_CONFIG_HOME/<company>/<application>.ini, with $HOME/.config in place of
// XDG_CONFIG_HOME when that is unset, empty or not an absolute path.
std::string ProfilePath(std::u16string_view strCompany, std::u16string_view strApplication);

// The process-wide profile and the framework-style calls over it. Until
// SetRegistryKey, the company key is "Rinza"; the application key is always "Tatebon".
inline constexpr std::u16string_view kProfileCompany = u"Rinza";
inline constexpr std::u16string_view kProfileApplication = u"Tatebon";

// Opened on first use from the environment of that moment.
CProfileStore& AppProfile();
// SetRegistryKey and ResetAppProfile close the current store (flushing it); the next
// use opens ProfilePath() again, so tests call ResetAppProfile after changing
// XDG_CONFIG_HOME. Only while no other thread uses the profile.
void SetRegistryKey(std::u16string_view strCompany);
// Also forgets what UseAppProfile chose: the next store is the user's and writes.
void ResetAppProfile();
// Closes the current store (flushing it) and opens, now, the file strPath (an empty
// path: ProfilePath() of the moment) as a store that writes or not. A later
// SetRegistryKey reopens with the same choice. Only while no other thread uses the
// profile.
void UseAppProfile(std::string strPath, bool bWrites);

// Whether what the profile stores outlives the run: false for a store made not to
// write, and for a private copy a tool's run works on (SetAppProfileKept(false) after
// UseAppProfile). What keeps state for a later run (the text-file association) does
// nothing while it is false. ResetAppProfile and UseAppProfile set it again.
bool IsAppProfileKept();
void SetAppProfileKept(bool bKept);

int GetProfileInt(std::u16string_view strSection, std::u16string_view strEntry, int nDefault);
std::u16string GetProfileString(std::u16string_view strSection, std::u16string_view strEntry,
                                std::u16string_view strDefault);
void WriteProfileInt(std::u16string_view strSection, std::u16string_view strEntry, int nValue);
void WriteProfileString(std::u16string_view strSection, std::u16string_view strEntry,
                        std::u16string_view strValue);
