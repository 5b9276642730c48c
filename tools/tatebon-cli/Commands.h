// tools/tatebon-cli/Commands.h
#pragma once
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

// Each command registers its subcommand and returns the exit status through *pStatus
// when it runs: 0 done, 1 the book could not be used or paginated (or check found a
// mismatch, or a session's expectation failed), 2 bad arguments (or a bad script line).
void AddInfoCommand(CLI::App& app, int* pStatus);
void AddPagesCommands(CLI::App& app, int* pStatus);  // pages, check
void AddRenderCommand(CLI::App& app, int* pStatus);
void AddShowCommand(CLI::App& app, int* pStatus);
void AddSessionCommand(CLI::App& app, int* pStatus);

// `session` on BOOK (empty: none) with its default options but the client area (WxH),
// the script read from in; the exit status. What the run prints goes to std::cout and
// std::cerr as usual.
int RunSessionScript(const std::string& strBook, std::istream& in,
                     const std::string& strClient = "480x640");
