// app/Main.cpp: tatebon [BOOK] | tatebon -opendoc BOOK — the reader's window.
//
// Exit status: 0 after the window closed, or when a running reader was asked to
// raise its window; 1 when the book cannot be opened, the runtime folder cannot be
// used or a running reader does not answer; 2 for a bad command line; 3 when there is
// no display to open a window on.
#include <QApplication>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "app/MainFrame.h"
#include "app/SingleInstance.h"
#include "reader/TatebonApp.h"

namespace {

struct CommandLine {
    std::optional<std::string> strBook;
};

std::optional<CommandLine> ParseCommandLine(int argc, char** argv) {
    const auto isOption = [](const char* sz) { return sz[0] == '-'; };
    if (argc == 1) return CommandLine{};
    if (argc == 2 && !isOption(argv[1])) return CommandLine{argv[1]};
    if (argc == 3 && std::string_view(argv[1]) == "-opendoc") return CommandLine{argv[2]};
    return std::nullopt;
}

bool Set(const char* szName) {
    const char* v = std::getenv(szName);
    return v && *v;
}

// The book named in the advice: as given, or the word BOOK.
std::string g_strBookForAdvice = "BOOK";

void SayNoDisplay() {
    std::fprintf(stderr,
                 "tatebon: no display to open a window on\n"
                 "tatebon: without a window: tatebon-cli session %s  or  tatebon-cli render %s "
                 "--pages 0 --out page.png\n",
                 g_strBookForAdvice.c_str(), g_strBookForAdvice.c_str());
    std::fflush(stderr);
}

// While QApplication is made: Qt ends the program with a fatal message (and a core
// dump) when no platform plugin can start; that is a missing display too.
QtMessageHandler g_previousHandler = nullptr;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& strMessage) {
    if (type == QtFatalMsg) {
        SayNoDisplay();
        _exit(3);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, strMessage);
    else
        std::fprintf(stderr, "%s\n", qPrintable(strMessage));
}

// TATEBON_PROBE_FIRST_PAGE=1: says "first page painted" at the first paint that shows
// a page, then ends the program (start-up measurements and hooks wait for it).
void InstallFirstPageProbe(CMainFrame& frame, CTatebonApp& app) {
    const char* v = std::getenv("TATEBON_PROBE_FIRST_PAGE");
    if (!v || std::string_view(v) != "1") return;
    frame.Host().SetPaintListener([&frame, &app](const CRect&) {
        if (!app.View().m_renderer.IsShowingRequest()) return;
        frame.Host().SetPaintListener({});
        std::printf("first page painted\n");
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}

int RunReader(const CommandLine& cl, const std::string& strSocketPath, char* szProgram) {
    // Qt keeps these for the life of the application: the program name only.
    static int nQtArgc = 1;
    static char* qtArgv[] = {szProgram, nullptr};
    g_previousHandler = qInstallMessageHandler(StartupMessageHandler);
    QApplication qapp(nQtArgc, qtArgv);
    qInstallMessageHandler(g_previousHandler);

    CMainFrame frame;
    CRaiseServer server(strSocketPath, [&frame] { frame.Host().Raise(); });
    if (!server.IsListening()) std::fprintf(stderr, "tatebon: %s\n", server.Why().c_str());
    frame.Host().InstallErrorReporter();

    CTatebonApp app(frame.Host());
    frame.AttachApp(app);
    if (!app.InitInstance(cl.strBook)) {
        frame.Detach();
        const std::string& strWhy = app.LastOpenError();
        if (cl.strBook)
            std::fprintf(stderr, "tatebon: %s: %s\n", cl.strBook->c_str(),
                         strWhy.empty() ? "cannot be opened" : strWhy.c_str());
        else
            std::fprintf(stderr, "tatebon: %s\n", strWhy.empty() ? "cannot start" : strWhy.c_str());
        return 1;
    }
    InstallFirstPageProbe(frame, app);
    frame.show();
    const int nStatus = qapp.exec();
    frame.Detach();
    return nStatus;
}

}  // namespace

int main(int argc, char** argv) {
    const auto cl = ParseCommandLine(argc, argv);
    if (!cl) {
        std::fprintf(stderr, "usage: tatebon [BOOK] | tatebon -opendoc BOOK\n");
        return 2;
    }
    if (cl->strBook) g_strBookForAdvice = *cl->strBook;

    std::string strWhy;
    const auto strFolder = RuntimeFolder(strWhy);
    if (!strFolder) {
        std::fprintf(stderr, "tatebon: %s\n", strWhy.c_str());
        return 1;
    }
    CSingleInstance instance(*strFolder);
    switch (instance.Start()) {
        case CSingleInstance::Outcome::First:
            break;
        case CSingleInstance::Outcome::Raised:
            return 0;
        case CSingleInstance::Outcome::NoAnswer:
            std::fprintf(stderr, "tatebon: another instance does not answer\n");
            return 1;
        case CSingleInstance::Outcome::Failed:
            std::fprintf(stderr, "tatebon: %s\n", instance.Why().c_str());
            return 1;
    }

    // Without any of these Qt cannot open a window; an explicit QT_QPA_PLATFORM is
    // trusted, and a platform that still fails to start is caught as it fails.
    if (!Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        SayNoDisplay();
        return 3;
    }
    return RunReader(*cl, instance.SocketPath(), argv[0]);
}
