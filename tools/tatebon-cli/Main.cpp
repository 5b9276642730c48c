// tools/tatebon-cli/Main.cpp
// Headless commands over the reader's core, for scripts, tests and real books.
#include <CLI/CLI.hpp>

#include <iostream>

#include "tools/tatebon-cli/Commands.h"
#include "tools/tatebon-cli/TestSeams.h"

// Registers the subcommands, then parses; the chosen command runs inside app.parse and leaves its
// exit status in nStatus, which must therefore outlive the parse.
int main(int argc, char** argv) {
    ApplyStartupTestSeams();
    CLI::App app{"Tatebon: vertical reader for Aozora Bunko texts, headless commands"};
    app.require_subcommand(1);
    int nStatus = 0;
    AddInfoCommand(app, &nStatus);
    AddPagesCommands(app, &nStatus);
    AddRenderCommand(app, &nStatus);
    AddShowCommand(app, &nStatus);
    AddSessionCommand(app, &nStatus);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help requests are also ParseErrors, so they are caught first and keep CLI11's own
        // status, 0.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    return nStatus;
}
