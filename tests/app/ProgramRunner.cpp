// tests/app/ProgramRunner.cpp
#include "tests/app/ProgramRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/support/TestEnv.h"

// Runs a program for the tests: Start builds its arguments and environment, forks and executes it
// with output going to two temporary files, and Wait polls for its end. Wait stores the exit
// status once, and Kill, IsRunning and the destructor rely on it to tell a finished program from a
// running one. Out and Err read the files back, which the destructor deletes.
extern char** environ;

namespace {

std::string TempFile(const char* szStem) {
    std::string path = (std::filesystem::temp_directory_path() / szStem).string() + "-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd >= 0) close(fd);
    return path;
}

// A later change of the same name wins, since each change first erases the old entry: "A=1" then
// "A=2" leaves only "A=2".
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p)
        env.emplace_back(*p);
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(env, [&](const std::string& e) {
            // The "=" belongs to the comparison, so removing "DISPLAY" leaves a variable such as
            // "DISPLAY_2=x" alone.
            return e.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (change.find('=') != std::string::npos) env.push_back(change);
    }
    return env;
}

}  // namespace

CProgram::~CProgram() {
    if (m_pid > 0 && !m_nStatus) {
        Kill(SIGKILL);
        Wait();
    }
    if (!m_strOut.empty()) std::filesystem::remove(m_strOut);
    if (!m_strErr.empty()) std::filesystem::remove(m_strErr);
}

bool CProgram::Start(const std::string& strPath, const std::vector<std::string>& args,
                     const std::vector<std::string>& envChanges) {
    m_strOut = TempFile("tatebon-out");
    m_strErr = TempFile("tatebon-err");
    std::vector<std::string> argStrings{strPath};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    const std::vector<std::string> envStrings = Environment(envChanges);
    // These arrays only point into the strings above, which must stay unchanged until execve.
    std::vector<char*> argv, envp;
    for (auto& s : argStrings)
        argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    for (auto& s : envStrings)
        envp.push_back(const_cast<char*>(s.c_str()));
    envp.push_back(nullptr);
    m_pid = fork();
    if (m_pid < 0) return false;
    if (m_pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(m_strOut.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(m_strErr.c_str(), O_WRONLY | O_TRUNC);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(strPath.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit keeps the child from running the test program's
        // exit handlers; Start has already returned true, and Wait then gives 127.
        _exit(127);
    }
    return true;
}

std::optional<int> CProgram::Wait(std::chrono::milliseconds timeout) {
    // waitpid can collect a child only once, so later calls answer from the stored status.
    if (m_nStatus) return m_nStatus;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_bSignalled = WIFSIGNALED(status);
            m_nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return m_nStatus;
        }
        // Checked after waitpid, so a timeout of 0 still polls once, as IsRunning needs.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void CProgram::Kill(int nSignal) {
    if (m_pid > 0 && !m_nStatus) kill(m_pid, nSignal);
}

bool CProgram::IsRunning() {
    return m_pid > 0 && !Wait(std::chrono::milliseconds(0));
}

std::string CProgram::Out() const {
    return ReadBytes(m_strOut);
}

std::string CProgram::Err() const {
    return ReadBytes(m_strErr);
}

std::string TatebonPath() {
    return BinaryDir() + "/app/tatebon";
}
