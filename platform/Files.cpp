// platform/Files.cpp
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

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
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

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
    return (v && *v) ? std::string(v) : strFallback;
}

std::string HomeFolder() {
    return EnvOr("HOME", "/");
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" from user-dirs.dirs, with $HOME expanded.
std::string DocumentsFromUserDirs() {
    std::string config = EnvOr("XDG_CONFIG_HOME", HomeFolder() + "/.config");
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.compare(0, 5, "$HOME") == 0) v = HomeFolder() + v.substr(5);
        return v;
    }
    return {};
}

std::string WithoutTrailingSlash(std::string s) {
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
    if (S_ISDIR(st.st_mode)) return Fail(strPath, EISDIR, pError);
    std::vector<uint8_t> bytes;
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
    CFd fd(open(strPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (fd.Get() < 0) return false;
    return WriteAll(fd.Get(), bytes);
}

std::string DocumentsFolder() {
    const char* env = std::getenv("XDG_DOCUMENTS_DIR");
    if (env && *env) return WithoutTrailingSlash(env);
    std::string fromFile = DocumentsFromUserDirs();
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
