// reader/RecentFileList.cpp
#include "reader/RecentFileList.h"

#include <algorithm>

#include "platform/Codec.h"
#include "platform/Profile.h"

namespace {

constexpr std::u16string_view kSection = u"Recent File List";

// Load and Save both build their keys here, so they always agree on the numbering: index 0 gives
// "File1", index 3 gives "File4".
std::u16string EntryName(int i) {
    return u"File" + Utf8ToUtf16(std::to_string(i + 1));
}

// A path passes only if it survives the trip to UTF-16 and back unchanged; Save and Load put it
// through the same two conversions, so a path that failed here would come back from the profile as
// a different one.
bool IsUtf8(const std::string& s) {
    return Utf16ToUtf8(Utf8ToUtf16(s)) == s;
}

}  // namespace

void CRecentFileList::Load() {
    m_paths.clear();
    // Skipped entries close up in memory only; the profile keeps its gaps until the next Add or
    // Remove saves.
    for (int i = 0; i < kSize; ++i) {
        std::string strPath = Utf16ToUtf8(GetProfileString(kSection, EntryName(i), u""));
        // A hand-edited profile may leave gaps or repeats; the list has neither.
        if (strPath.empty() || std::find(m_paths.begin(), m_paths.end(), strPath) != m_paths.end())
            continue;
        m_paths.push_back(std::move(strPath));
    }
}

void CRecentFileList::Add(const std::string& strPath) {
    if (strPath.empty() || !IsUtf8(strPath)) return;
    // Erasing first keeps the list free of repeats and stops a reopened file from pushing another
    // one out: with A, B, C, D, adding C gives C, A, B, D.
    std::erase(m_paths, strPath);
    m_paths.insert(m_paths.begin(), strPath);
    if (m_paths.size() > kSize) m_paths.resize(kSize);
    Save();
}

void CRecentFileList::Remove(int i) {
    if (i < 0 || i >= static_cast<int>(m_paths.size())) return;
    m_paths.erase(m_paths.begin() + i);
    Save();
}

void CRecentFileList::Save() const {
    // Runs over all the entries, not just the used ones, so that a slot freed by Remove is blanked
    // and its old path does not return at the next Load.
    for (int i = 0; i < kSize; ++i) {
        const std::string strPath = i < static_cast<int>(m_paths.size()) ? m_paths[i] : "";
        WriteProfileString(kSection, EntryName(i), Utf8ToUtf16(strPath));
    }
}
