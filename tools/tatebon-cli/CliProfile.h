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

// With --write-profile, writes the profile and waits until it is on disk; false, with
// the file named on stderr, when it could not be written. Without it, does nothing.
// Call once the view is gone, so that nothing it stores is left out.
[[nodiscard]] bool FinishProfile(const ProfileOptions& o);
