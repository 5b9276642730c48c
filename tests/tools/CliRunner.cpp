// tests/tools/CliRunner.cpp
#include "tests/tools/CliRunner.h"

#include <sys/wait.h>

#include <cstdio>

#include "tests/support/TestEnv.h"

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char ch : s)
        q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

RunResult RunCli(const std::string& strArgs) {
    CTempHome scratch;
    const std::string errPath = scratch.File("stderr");
    const std::string cmd =
        Quote(BinaryDir() + "/tools/tatebon-cli") + " " + strArgs + " 2>" + Quote(errPath);
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.strOut.append(buf, n);
    const int status = pclose(p);
    r.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.strErr = ReadBytes(errPath);
    return r;
}
