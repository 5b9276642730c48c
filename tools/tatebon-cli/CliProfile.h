// tools/tatebon-cli/CliProfile.h
#pragma once
#include <string>
#include <vector>

namespace CLI {
class App;
}

// The profile of a command that runs the view. A run reads the user's profile, or the
// file of --profile, but keeps what it writes (each --set, and what the view stores
// itself: "ZOOM"/"PARAM", the reading positions under "Cur") in memory, so that
// looking at pages never moves the user's reading position or changes a setting.
// --write-profile writes all of it to the file read. A --profile file that does not
// exist is an empty profile (and is created by --write-profile).
struct ProfileOptions {
    std::vector<std::string> sets;  // SECTION/ENTRY=VALUE, checked while parsing
    std::string strFile;            // empty: the user's profile
    bool bWrite = false;
};

// Adds --set SECTION/ENTRY=VALUE (repeatable), --profile FILE and --write-profile to a
// subcommand. A malformed --set is a parse error (exit status 2).
void AddProfileOptions(CLI::App& cmd, ProfileOptions& o);

// Makes the process-wide profile the one the options name and applies every --set in
// order. Call before the view is made; no other thread may use the profile yet.
void OpenProfile(const ProfileOptions& o);

// The profile of a run whose start-up reopens it, as the application's does
// (SetRegistryKey closes the store and loads its file again, which would drop what a
// store that does not write keeps in memory). Without --write-profile the run reads and
// writes a copy of the profile in a private temporary folder instead, so that --set and
// the run's own writes outlive the reopening and still never reach the profile read;
// the copy goes with this object. With --write-profile, or when no copy can be made,
// this is OpenProfile. Same rules as OpenProfile; destroy it once the view is gone.
class CStartupProfile {
public:
    explicit CStartupProfile(const ProfileOptions& o);
    ~CStartupProfile();
    CStartupProfile(const CStartupProfile&) = delete;
    CStartupProfile& operator=(const CStartupProfile&) = delete;

    // The copy's folder; empty when the run uses the profile itself.
    const std::string& CopyFolder() const { return m_strFolder; }

private:
    std::string m_strFolder;
};

// With --write-profile, writes the profile and waits until it is on disk; false, with
// the file named on stderr, when it could not be written. Without it, does nothing.
// Call once the view is gone, so that nothing it stores is left out.
[[nodiscard]] bool FinishProfile(const ProfileOptions& o);
