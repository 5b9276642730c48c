// tests/app/ProgramRunner.h
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A program run in the background with an environment of the test's choosing, its
// standard output and error in files, standard input empty.
class CProgram {
public:
    CProgram() = default;
    ~CProgram();  // kills a program still running
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    // The test's environment, then each change: "NAME=VALUE" sets, "NAME" removes.
    bool Start(const std::string& strPath, const std::vector<std::string>& args,
               const std::vector<std::string>& envChanges = {});
    // The exit status (-1 after a signal), or none while it still runs after timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool KilledBySignal() const { return m_bSignalled; }
    void Kill(int nSignal);
    bool IsRunning();
    std::string Out() const;
    std::string Err() const;

private:
    pid_t m_pid = -1;
    std::optional<int> m_nStatus;
    bool m_bSignalled = false;
    std::string m_strOut, m_strErr;
};

// The reader program of this build.
std::string TatebonPath();
