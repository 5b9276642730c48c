// platform/Files.cpp
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// Reads, creates, appends to, replaces, renames and removes files through POSIX calls, and finds
// the user's folders from the environment. ReplaceFile and RemoveFile first follow links with
// ResolveLinks, so a link stays and the file behind it changes. ReplaceFile fills a temporary
// neighbour and renames it over the target, which leaves the old bytes in place until the new ones
// are complete. The read, create and append functions hold their descriptor in a CFd, which closes
// it on every return.
class CFd {
public:
    explicit CFd(int fd) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0) close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take only part of the bytes, so the loop goes on with the rest. A signal
        // before anything was written just repeats the call.
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SyncFolder(const std::string& strFolder) {
    const int fd = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // the rename is done either way; this only makes it durable sooner
    close(fd);
}

// Takes the error number by value, so callers pass errno before a closing descriptor can change
// it. pError may be null.
std::optional<std::vector<uint8_t>> Fail(const std::string& strPath, int err, FileError* pError) {
    if (pError) *pError = FileError{strPath, std::strerror(err)};
    return std::nullopt;
}

bool IsFolder(const std::string& strPath) {
    struct stat st {};
    return !strPath.empty() && stat(strPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string EnvOr(const char* szName, const std::string& strFallback) {
    const char* v = std::getenv(szName);
    // A variable that is set but empty counts as unset.
    return (v && *v) ? std::string(v) : strFallback;
}

std::string HomeFolder() {
    return EnvOr("HOME", "/");
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" from user-dirs.dirs, with $HOME expanded.
std::string DocumentsFromUserDirs() {
    std::ifstream in(ConfigFolder() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string v = line.substr(key.size());
        // The length test keeps a lone quote, which is both front and back, from being stripped as
        // a pair.
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // "$HOME" is 5 characters, so with HOME=/home/u the value $HOME/Documents becomes
        // /home/u/Documents.
        if (v.compare(0, 5, "$HOME") == 0) v = HomeFolder() + v.substr(5);
        return v;
    }
    return {};
}

std::string WithoutTrailingSlash(std::string s) {
    // Stops at one character, so the root "/" survives.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& strPath, FileError* pError) {
    CFd fd(open(strPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) return Fail(strPath, errno, pError);
    struct stat st {};
    if (fstat(fd.Get(), &st) != 0) return Fail(strPath, errno, pError);
    // Opening a folder for reading succeeds, so it has to be turned away here.
    if (S_ISDIR(st.st_mode)) return Fail(strPath, EISDIR, pError);
    std::vector<uint8_t> bytes;
    // The size is only a hint for the allocation. The loop reads to the end, so a file that grows
    // or reports size 0 is still read whole.
    bytes.reserve(S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0);
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = read(fd.Get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(strPath, errno, pError);
        if (n == 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    return bytes;
}

bool CreateFileWith(const std::string& strPath, std::string_view bytes) {
    CFd fd(open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.Get() < 0) return false;
    return WriteAll(fd.Get(), bytes);
}

bool AppendToFile(const std::string& strPath, std::string_view bytes) {
    // With O_APPEND each write goes to the end the file has at that moment, even if another
    // process has added to it.
    CFd fd(open(strPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (fd.Get() < 0) return false;
    return WriteAll(fd.Get(), bytes);
}

std::string DocumentsFolder() {
    const char* env = std::getenv("XDG_DOCUMENTS_DIR");
    if (env && *env) return WithoutTrailingSlash(env);
    std::string fromFile = DocumentsFromUserDirs();
    // The folder named in user-dirs.dirs counts only if it exists; one from the environment is
    // taken as it is.
    if (IsFolder(fromFile)) return WithoutTrailingSlash(fromFile);
    std::string home = HomeFolder();
    if (IsFolder(home + "/Documents")) return WithoutTrailingSlash(home + "/Documents");
    return WithoutTrailingSlash(home);
}

std::string FileNameOf(const std::string& strPath) {
    std::string s = WithoutTrailingSlash(strPath);
    size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

std::string FolderOf(const std::string& strPath) {
    const size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos) return ".";
    // "/x" lies in "/"; cutting at the slash would give an empty path.
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

// Like mkdir -p; created folders are private to the user, as for ~/.config itself.
bool MakeFolders(const std::string& strFolder) {
    // Starts at 1 to skip a leading slash: "/a/b" creates "/a", then "/a/b". When no slash is
    // left, substr yields the whole path and the loop ends.
    for (size_t nSlash = strFolder.find('/', 1);; nSlash = strFolder.find('/', nSlash + 1)) {
        const std::string strPart = strFolder.substr(0, nSlash);
        if (mkdir(strPart.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (nSlash == std::string::npos) break;
    }
    // mkdir also reports EEXIST for a plain file, so the last part is checked to be a folder.
    struct stat st {};
    return stat(strFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Replaces the file as a whole: readers and crashes see the old bytes or the new ones.
bool ReplaceFile(const std::string& strLink, std::string_view bytes, std::string& strWhy) {
    const std::string strPath = ResolveLinks(strLink);
    const std::string strFolder = FolderOf(strPath);
    if (!MakeFolders(strFolder)) {
        strWhy = "cannot create " + strFolder + ": " + std::strerror(errno);
        return false;
    }
    // In the target's own folder, because rename cannot cross file systems. mkostemp writes the
    // chosen name over the X's.
    std::string strTemp = strFolder + "/." + FileNameOf(strPath) + ".tmp-XXXXXX";
    const int fd = mkostemp(strTemp.data(), O_CLOEXEC);
    if (fd < 0) {
        strWhy = "cannot create a file in " + strFolder + ": " + std::strerror(errno);
        return false;
    }
    // mkostemp made it 0600; a file that exists keeps the mode it has.
    struct stat st {};
    bool bOk = stat(strPath.c_str(), &st) != 0 || fchmod(fd, st.st_mode & 07777) == 0;
    // Synced before the rename; otherwise a crash could leave the final name on incomplete data.
    bOk = bOk && WriteAll(fd, bytes) && fsync(fd) == 0;
    // close stands first so that it runs even after a failure, and its own error counts too.
    bOk = close(fd) == 0 && bOk;
    if (bOk) bOk = rename(strTemp.c_str(), strPath.c_str()) == 0;
    if (!bOk) {
        strWhy = "cannot write " + strTemp + " or rename it: " + std::strerror(errno);
        unlink(strTemp.c_str());
        return false;
    }
    SyncFolder(strFolder);
    return true;
}

bool RemoveFile(const std::string& strLink, std::string& strWhy) {
    const std::string strPath = ResolveLinks(strLink);
    if (unlink(strPath.c_str()) != 0 && errno != ENOENT) {
        strWhy = "cannot remove " + strPath + ": " + std::strerror(errno);
        return false;
    }
    SyncFolder(FolderOf(strPath));
    return true;
}

std::string ResolveLinks(const std::string& strPath) {
    std::string p = strPath;
    // The limit ends a circle of links such as a to b to a.
    for (int i = 0; i < 40; ++i) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string target(4096, '\0');
        const ssize_t n = readlink(p.c_str(), target.data(), target.size());
        // A target that fills the buffer may have been cut short, so the link's own path is
        // returned instead.
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return p;
        target.resize(static_cast<size_t>(n));
        // A relative target starts from the link's folder: /a/link pointing to ../b gives /a/../b.
        p = target[0] == '/' ? target : FolderOf(p) + "/" + target;
    }
    return p;
}

bool RenameNoReplace(const std::string& strFrom, const std::string& strTo) {
    if (renameat2(AT_FDCWD, strFrom.c_str(), AT_FDCWD, strTo.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Only these two errors mean the flag is not supported; others, such as an existing target,
    // are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without RENAME_NOREPLACE: link fails on an existing name too.
    if (link(strFrom.c_str(), strTo.c_str()) != 0) return false;
    // The file has both names for a moment, so it is never without one.
    unlink(strFrom.c_str());
    return true;
}

std::string ConfigFolder() {
    const char* szConfig = std::getenv("XDG_CONFIG_HOME");
    if (szConfig && szConfig[0] == '/') return szConfig;
    const char* szHome = std::getenv("HOME");
    // Without HOME this gives "/.config".
    return std::string(szHome ? szHome : "") + "/.config";
}

std::string DataFolder() {
    const char* szData = std::getenv("XDG_DATA_HOME");
    if (szData && szData[0] == '/') return szData;
    const char* szHome = std::getenv("HOME");
    return std::string(szHome ? szHome : "") + "/.local/share";
}
