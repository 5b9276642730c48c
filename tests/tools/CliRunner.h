// tests/tools/CliRunner.h
#pragma once
#include <string>

struct RunResult {
    int nStatus = -1;
    std::string strOut;
    std::string strErr;
};

// Quotes a string for the shell.
std::string Quote(const std::string& s);
// Runs build/tools/tatebon-cli with the arguments (already quoted where needed), and
// with the environment assignments strEnv ("NAME=VALUE ...") added for this run.
RunResult RunCli(const std::string& strArgs, const std::string& strEnv = "");
