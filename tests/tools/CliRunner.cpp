// tests/tools/CliRunner.cpp
#include "tests/tools/CliRunner.h"

#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/TestEnv.h"

// Wraps the text in single quotes, where the shell expands nothing. An embedded quote closes the
// string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'. Empty text gives '', still
// one argument.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char ch : s)
        q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

RunResult RunCli(const std::string& strArgs, const std::string& strEnv) {
    // A file of its own for stderr; the environment (the test's home) stays as it is.
    std::string errPath =
        (std::filesystem::temp_directory_path() / "tatebon-cli-stderr-XXXXXX").string();
    const int fd = mkstemp(errPath.data());
    if (fd < 0) return {};
    close(fd);
    const std::string cmd = (strEnv.empty() ? "" : "env " + strEnv + " ") +
                            Quote(BinaryDir() + "/tools/tatebon-cli") + " " + strArgs + " 2>" +
                            Quote(errPath);
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    // Only stdout comes through this pipe; stderr goes to the file, so the child cannot block on a
    // second, undrained pipe.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.strOut.append(buf, n);
    const int status = pclose(p);
    // Anything but a normal exit gives -1, the value also returned when the file or pipe cannot be
    // opened.
    r.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.strErr = ReadBytes(errPath);
    std::filesystem::remove(errPath);
    return r;
}
