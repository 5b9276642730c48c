// tests/support/TestEnv.cpp
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/Codec.h"

namespace {

// An unset variable gives nullopt and an empty one gives "", so that CTempHome can later unset the
// first and restore the second.
std::optional<std::string> GetEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

}  // namespace

CTempHome::CTempHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tatebon-home-XXXXXX").string();
    // mkdtemp replaces the six X characters in tmpl itself, so the final path is known only after
    // this call and every other folder is derived from it.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    m_strPath = tmpl;
    std::filesystem::create_directories(ConfigHome());
    std::filesystem::create_directories(Documents());
    std::filesystem::create_directories(DataHome());
    // The umask can take bits away from mkdir's mode; chmod then sets exactly 0700.
    if (mkdir(RuntimeDir().c_str(), 0700) != 0 || chmod(RuntimeDir().c_str(), 0700) != 0)
        throw std::runtime_error("cannot make the runtime folder");
    const std::pair<const char*, std::string> vars[] = {{"HOME", m_strPath},
                                                        {"XDG_CONFIG_HOME", ConfigHome()},
                                                        {"XDG_DATA_HOME", DataHome()},
                                                        {"XDG_DOCUMENTS_DIR", Documents()},
                                                        {"XDG_RUNTIME_DIR", RuntimeDir()}};
    for (const auto& [name, value] : vars) {
        // The old value has to be read before setenv overwrites it.
        m_saved.emplace_back(name, GetEnv(name));
        setenv(name, value.c_str(), 1);
    }
}

CTempHome::~CTempHome() {
    for (const auto& [name, value] : m_saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    // With an error_code, remove_all reports failure without throwing a filesystem error out of
    // the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_strPath, ec);
}

void WriteBytes(const std::string& strPath, std::string_view bytes) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ReadBytes(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string UnescapeFixture(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        // The escaped character is consumed here, so two backslashes followed by n give one
        // backslash and the letter n, not a line feed. A character with no special meaning stands
        // for itself.
        const char e = s[++i];
        out += e == 'r' ? '\r' : e == 'n' ? '\n' : e == '0' ? '\0' : e;
    }
    return out;
}

std::u16string U16(std::string_view utf8) {
    return Utf8ToUtf16(utf8);
}
std::string Sjis(std::string_view utf8) {
    return EncodeCp932(Utf8ToUtf16(utf8));
}

std::string SourceDir() {
    // The environment wins over the path compiled in as the default.
    auto v = GetEnv("TATEBON_SOURCE_DIR");
    return v ? *v : std::string(TATEBON_DEFAULT_SOURCE_DIR);
}

std::string BinaryDir() {
    auto v = GetEnv("TATEBON_BINARY_DIR");
    return v ? *v : std::string(TATEBON_DEFAULT_BINARY_DIR);
}

std::string CorpusDir() {
    std::filesystem::path p = std::filesystem::path(SourceDir()) / ".." / "shared" / "corpus";
    std::error_code ec;
    // A missing folder makes is_directory return false, not throw. The ".." is folded away in the
    // result: /a/repo/../shared/corpus becomes /a/shared/corpus.
    return std::filesystem::is_directory(p, ec) ? p.lexically_normal().string() : std::string();
}

bool ChildRun::Passed() const {
    // The exit status alone is not enough: gtest also exits with 0 when the filter matches no test
    // or the test skips itself, but then it reports 0 tests passed.
    return nStatus == 0 && strOutput.find("[  PASSED  ] 1 test.") != std::string::npos;
}

std::optional<ChildRun> RerunUnprivileged() {
    constexpr const char* kChildVar = "TATEBON_UNPRIVILEGED_CHILD";
    // This check comes before the one for root so that a child still running as root fails here
    // and does not start another child. ADD_FAILURE does not return, so the test body still runs
    // after it.
    if (std::getenv(kChildVar)) {
        if (geteuid() == 0) ADD_FAILURE() << "the unprivileged child runs as root";
        return std::nullopt;
    }
    if (geteuid() != 0) return std::nullopt;
    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    // The link is resolved in this process, because in the shell's command /proc/self/exe would
    // name a different program.
    const std::string strSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    // The assignment in front of setpriv sets the marker for the child only. The filter names the
    // current test alone, and 2>&1 is needed because popen captures just standard output.
    const std::string strCommand = std::string(kChildVar) +
                                   "=1 setpriv --reuid=65534 --regid=65534 --clear-groups "
                                   "--inh-caps=-all '" +
                                   strSelf + "' '--gtest_filter=" + pInfo->test_suite_name() + "." +
                                   pInfo->name() + "' 2>&1";
    ChildRun run;
    FILE* pipe = popen(strCommand.c_str(), "r");
    // The default status of -1 stays, so Passed() is false.
    if (!pipe) return run;
    char buf[4096];
    // Output is drained to end of file before pclose, so the child cannot block on a full pipe
    // while it is being waited for.
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        run.strOutput.append(buf, n);
    const int nWait = pclose(pipe);
    // An exit status exists only after a normal exit; any other ending becomes -1, which no exit
    // status can equal.
    run.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : -1;
    return run;
}
