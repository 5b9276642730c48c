// platform/Power.cpp
#include "platform/Power.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <vector>

namespace {

// One attribute file of a supply. Absent files are normal (not every driver has every
// attribute); an error on a file that is there means the state cannot be told now.
struct Attribute {
    enum class Kind { Absent, Failed, Text } kind = Kind::Absent;
    std::string strText;  // without surrounding white space
};

bool IsAbsentError(int nErrno) {
    return nErrno == ENOENT || nErrno == ENOTDIR;
}

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

Attribute ReadAttribute(const std::string& strPath) {
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {IsAbsentError(errno) ? Attribute::Kind::Absent : Attribute::Kind::Failed, {}};
    std::string strText;
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return {Attribute::Kind::Failed, {}};
        }
        strText.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return {Attribute::Kind::Text, Trimmed(strText)};
}

// The supplies' folder names, sorted; nullopt when the folder is there but cannot be
// listed. A missing folder has none.
std::optional<std::vector<std::string>> ListSupplies(const std::string& strRoot) {
    std::vector<std::string> names;
    DIR* pDir = ::opendir(strRoot.c_str());
    if (!pDir) {
        if (IsAbsentError(errno)) return names;
        return std::nullopt;
    }
    while (const dirent* pEntry = ::readdir(pDir)) {
        const std::string strName = pEntry->d_name;
        if (strName != "." && strName != "..") names.push_back(strName);
    }
    ::closedir(pDir);
    std::sort(names.begin(), names.end());
    return names;
}

// 0..100, else 255.
int ParsePercent(const std::string& s) {
    int n = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || p != s.data() + s.size() || n < 0 || n > 100) return 255;
    return n;
}

// What one pass over the supplies found.
struct Survey {
    bool bFailed = false;
    bool bBattery = false;
    bool bOnline = false;  // a supply that is no battery is online
    int nPercent = 255;    // of the first battery
};

// An attribute's text, "" when absent; marks the survey failed on an error.
std::string Read(Survey& survey, const std::string& strSupply, const char* szName) {
    Attribute a = ReadAttribute(strSupply + "/" + szName);
    if (a.kind == Attribute::Kind::Failed) survey.bFailed = true;
    return a.strText;
}

void Examine(Survey& survey, const std::string& strSupply) {
    if (Read(survey, strSupply, "type") != "Battery") {
        if (Read(survey, strSupply, "online") == "1") survey.bOnline = true;
        return;
    }
    // A mouse's or a pen's battery, or an empty battery bay, says nothing about ours.
    if (Read(survey, strSupply, "scope") == "Device") return;
    if (Read(survey, strSupply, "present") == "0") return;
    if (survey.bBattery) return;
    survey.bBattery = true;
    survey.nPercent = ParsePercent(Read(survey, strSupply, "capacity"));
}

}  // namespace

CSysfsPowerSource::CSysfsPowerSource(std::string strRoot) : m_strRoot(std::move(strRoot)) {}

std::optional<PowerStatus> CSysfsPowerSource::Read() {
    const auto names = ListSupplies(m_strRoot);
    if (!names) return std::nullopt;
    Survey survey;
    for (const std::string& strName : *names) {
        Examine(survey, m_strRoot + "/" + strName);
        if (survey.bFailed) return std::nullopt;
    }
    // Without a battery (a desktop) neither the line nor the charge means anything here.
    if (!survey.bBattery) return PowerStatus{};
    return PowerStatus{survey.bOnline ? 1 : 0, survey.nPercent};
}
