// tools/tatebon-cli/CliProfile.cpp
#include "tools/tatebon-cli/CliProfile.h"

#include <CLI/CLI.hpp>

#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>

#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Profile.h"

namespace {

struct Setting {
    std::u16string strSection, strEntry;
    std::string strValue;
};

// SECTION/ENTRY=VALUE, split at the first "/" and the first "=" after it; neither
// name may be empty.
std::optional<Setting> ParseSetting(const std::string& s) {
    const size_t slash = s.find('/');
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    const size_t eq = s.find('=', slash + 1);
    if (eq == std::string::npos || eq == slash + 1) return std::nullopt;
    return Setting{Utf8ToUtf16(s.substr(0, slash)),
                   Utf8ToUtf16(s.substr(slash + 1, eq - slash - 1)), s.substr(eq + 1)};
}

// A value of an optional "-" and digits within the 32-bit range is stored as an
// integer, as the reader's own writes store it; anything else as text.
void ApplySetting(const Setting& s) {
    if (std::regex_match(s.strValue, std::regex(R"(-?\d{1,10})"))) {
        const long long n = std::stoll(s.strValue);
        if (n >= INT32_MIN && n <= INT32_MAX) {
            WriteProfileInt(s.strSection, s.strEntry, static_cast<int>(n));
            return;
        }
    }
    WriteProfileString(s.strSection, s.strEntry, Utf8ToUtf16(s.strValue));
}

void ApplySettings(const ProfileOptions& o) {
    for (const std::string& s : o.sets)
        if (const auto setting = ParseSetting(s)) ApplySetting(*setting);
}

// A private folder holding Tatebon.ini, a copy of the profile the options name (none
// when that file does not exist); empty when no copy can be made.
std::string MakeCopy(const ProfileOptions& o) {
    namespace fs = std::filesystem;
    const std::string strSource =
        o.strFile.empty() ? ProfilePath(kProfileCompany, kProfileApplication) : o.strFile;
    std::error_code ec;
    const bool bExists = fs::exists(strSource, ec);
    const auto bytes = bExists ? ReadWholeFile(strSource) : std::nullopt;
    if (bExists && !bytes) return {};
    std::string strFolder = (fs::temp_directory_path(ec) / "tatebon-session-XXXXXX").string();
    if (ec || !mkdtemp(strFolder.data())) return {};
    if (bytes && !CreateFileWith(strFolder + "/Tatebon.ini",
                                 std::string_view(reinterpret_cast<const char*>(bytes->data()),
                                                  bytes->size()))) {
        fs::remove_all(strFolder, ec);
        return {};
    }
    return strFolder;
}

}  // namespace

void AddProfileOptions(CLI::App& cmd, ProfileOptions& o) {
    const CLI::Validator setting(
        [](std::string& s) {
            return ParseSetting(s) ? std::string() : "expected SECTION/ENTRY=VALUE, got " + s;
        },
        "SECTION/ENTRY=VALUE");
    // One value an occurrence, so that a book named after the last --set stays the book.
    cmd.add_option("--set", o.sets, "profile entry for this run, applied first (repeatable)")
        ->allow_extra_args(false)
        ->check(setting);
    cmd.add_option("--profile", o.strFile,
                   "read this INI file instead of the user's profile (missing: empty)")
        ->type_name("FILE");
    cmd.add_flag("--write-profile", o.bWrite,
                 "write what the run changed (--set, image size, reading position) to the "
                 "profile; without it the file is left as it is");
}

void OpenProfile(const ProfileOptions& o) {
    UseAppProfile(o.strFile, o.bWrite);
    ApplySettings(o);
}

CStartupProfile::CStartupProfile(const ProfileOptions& o) {
    m_strFolder = o.bWrite ? std::string() : MakeCopy(o);
    if (m_strFolder.empty()) {
        OpenProfile(o);
        return;
    }
    UseAppProfile(m_strFolder + "/Tatebon.ini", true);
    SetAppProfileKept(false);  // the copy goes with the run
    ApplySettings(o);
}

CStartupProfile::~CStartupProfile() {
    if (m_strFolder.empty()) return;
    ResetAppProfile();  // the store's last write lands before the folder goes
    std::error_code ec;
    std::filesystem::remove_all(m_strFolder, ec);
}

bool FinishProfile(const ProfileOptions& o) {
    if (!o.bWrite || AppProfile().Flush()) return true;
    std::cerr << "tatebon-cli: the profile " << AppProfile().Path() << " was not written\n";
    return false;
}
