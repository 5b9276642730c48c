// reader/RecentFileList.h
#pragma once
#include <string>
#include <vector>

// The four most recently opened files, newest first, kept in the profile section
// "Recent File List" as "File1".."File4" (unused entries empty) and written at each
// change. Paths are native bytes; only UTF-8 paths enter the list (the profile is text).
class CRecentFileList {
public:
    static constexpr int kSize = 4;

    // Reads the list from the profile.
    void Load();
    // Puts strPath first (moving it up when it is there already) and writes the list.
    void Add(const std::string& strPath);
    // Removes entry i (0-based) and writes the list.
    void Remove(int i);
    const std::vector<std::string>& Paths() const { return m_paths; }

private:
    void Save() const;
    std::vector<std::string> m_paths;
};
