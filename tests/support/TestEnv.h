// tests/support/TestEnv.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A temporary folder that stands in for the user's home while it lives: HOME,
// XDG_CONFIG_HOME (home/.config), XDG_DATA_HOME (home/.local/share, where the desktop
// entry of the text-file association goes), XDG_DOCUMENTS_DIR (home/Documents) and
// XDG_RUNTIME_DIR (home/run, mode 0700, where the reader keeps its single-instance lock
// and socket) point into it, the folders exist, and everything is put back and removed
// on destruction. Every test that touches the profile, the log or the documents
// folder, or starts the reader, makes one.
class CTempHome {
public:
    CTempHome();
    ~CTempHome();
    CTempHome(const CTempHome&) = delete;
    CTempHome& operator=(const CTempHome&) = delete;

    const std::string& Path() const { return m_strPath; }
    std::string Documents() const { return m_strPath + "/Documents"; }
    std::string ConfigHome() const { return m_strPath + "/.config"; }
    std::string DataHome() const { return m_strPath + "/.local/share"; }
    std::string RuntimeDir() const { return m_strPath + "/run"; }
    // A path for a file of the test's own inside the folder.
    std::string File(std::string_view name) const { return m_strPath + "/" + std::string(name); }

private:
    std::string m_strPath;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Root passes every permission check. A test about permissions calls this first: as
// root it runs this very test again in a child process made nobody (setpriv, no
// capabilities) and returns the child's exit status and output, and the test only
// checks those; in that child, or when not root, it returns nullopt and the test runs
// here. A child that is still root fails.
struct ChildRun {
    int nStatus = -1;
    std::string strOutput;
    // Exit status 0 and gtest's line for one passed test.
    bool Passed() const;
};
std::optional<ChildRun> RerunUnprivileged();

// Writes bytes to a file, replacing it.
void WriteBytes(const std::string& strPath, std::string_view bytes);
std::string ReadBytes(const std::string& strPath);
// A fixture line's text with its escapes resolved: \r, \n, \0 (U+0000) and \\.
std::string UnescapeFixture(std::string_view s);
// UTF-8 source text to UTF-16, and to the Shift-JIS (CP932) bytes of a book file.
std::u16string U16(std::string_view utf8);
std::string Sjis(std::string_view utf8);
// The folder of the project's sources (fixtures, shared corpus next to it).
std::string SourceDir();
// ../shared/corpus beside the repository, or empty when it is absent.
std::string CorpusDir();
// The folder of the build (tatebon-cli lives in BinaryDir()/tools).
std::string BinaryDir();
