// platform/Files.h
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// File operations on native paths (bytes, as the file system has them).

// Why a file could not be read: the path and the system's reason, ready to show.
struct FileError {
    std::string strPath;
    std::string strReason;
    std::string Message() const { return strPath + ": " + strReason; }
};

// Reads a whole regular file. A folder, a missing file or one without read permission
// gives the error instead; so does a read that fails part way.
[[nodiscard]] std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& strPath,
                                                                FileError* pError = nullptr);

// Creates the file and writes bytes into it, only if it does not exist yet. Returns
// true when this call created it. Creation is exclusive, so of two writers only one
// writes the bytes.
bool CreateFileWith(const std::string& strPath, std::string_view bytes);

// Appends bytes at the end of an existing file, never creating it. False on any failure.
bool AppendToFile(const std::string& strPath, std::string_view bytes);

// The user's documents folder: XDG_DOCUMENTS_DIR from the environment or from
// user-dirs.dirs in the configuration folder, else ~/Documents when it exists, else
// $HOME. No trailing "/".
std::string DocumentsFolder();

// Replaces the file as a whole through a temporary file in the same folder (fsync,
// rename, fsync of the folder), creating missing folders (mode 0700): readers and
// crashes see the old bytes or the new ones. A new file gets mode 0600, an existing one
// keeps its mode; a symbolic link stays, and the file it leads to is replaced (created
// when the link dangles). False with the reason in strWhy.
bool ReplaceFile(const std::string& strPath, std::string_view bytes, std::string& strWhy);

// Removes the file a path names, through symbolic links (the link itself stays). A
// missing file counts as removed. False with the reason in strWhy.
bool RemoveFile(const std::string& strPath, std::string& strWhy);

// The file a path leads to: symbolic links followed (relative ones from the link's
// folder), up to 40 of them; the path itself when it is no link or cannot be read.
std::string ResolveLinks(const std::string& strPath);

// Moves a file without ever replacing an existing one; false (errno set) otherwise.
bool RenameNoReplace(const std::string& strFrom, const std::string& strTo);

// Like mkdir -p, creating folders private to the user; true when the folder exists.
bool MakeFolders(const std::string& strFolder);

// The folder of a path ("a/b/c.txt" gives "a/b", "c.txt" gives ".").
std::string FolderOf(const std::string& strPath);

// The user's configuration folder: XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config. No trailing "/".
std::string ConfigFolder();

// The user's data folder: XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share. No trailing "/".
std::string DataFolder();

// The last component of a path ("a/b/c.txt" gives "c.txt").
std::string FileNameOf(const std::string& strPath);
