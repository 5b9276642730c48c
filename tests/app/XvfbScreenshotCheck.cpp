// tests/app/XvfbScreenshotCheck.cpp: the reader in a real window on a virtual X server.
// Starts Xvfb, starts tatebon on the sample there, takes screenshots of the X screen
// until the window shows the sample's first page turned clockwise (the reviewed device
// image tests/golden/device/sample-page-0.png), and writes the last screenshot to
// BINARY_DIR/tests/app/xvfb-screenshot.png. Exit 77 (skipped) without Xvfb or while the
// reader application does not start.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "platform/Profile.h"
#include "tests/app/ProgramRunner.h"
#include "tests/support/TestEnv.h"

namespace {

constexpr int kSkip = 77;

std::optional<std::string> FindInPath(const char* szName) {
    std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string dir; std::getline(path, dir, ':');) {
        const std::string candidate = dir + "/" + szName;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// Xvfb on a display number it picks itself; killed on destruction.
class CXvfb {
public:
    bool Start(const std::string& strPath) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execl(strPath.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        m_strDisplay = ":" + number;
        return !number.empty();
    }
    ~CXvfb() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    const std::string& Display() const { return m_strDisplay; }

private:
    pid_t m_pid = -1;
    std::string m_strDisplay;
};

struct Match {
    QPoint at;
    double dInk = 0, dAll = 0;  // fractions of the ink pixels and of all that match
};

// Where the expected image lies in the screenshot, judged on a sparse sample first.
std::optional<Match> Find(const QImage& shot, const QImage& expected) {
    std::vector<QPoint> ink;
    for (int y = 0; y < expected.height(); y += 3)
        for (int x = 0; x < expected.width(); x += 3)
            if (qGray(expected.pixel(x, y)) < 128) ink.push_back({x, y});
    if (ink.size() < 50) return std::nullopt;
    std::optional<Match> best;
    for (int oy = 0; oy + expected.height() <= shot.height(); ++oy)
        for (int ox = 0; ox + expected.width() <= shot.width(); ++ox) {
            int nHit = 0;
            for (size_t i = 0; i < ink.size(); i += 7)
                nHit += shot.pixel(ox + ink[i].x(), oy + ink[i].y()) == expected.pixel(ink[i]);
            if (nHit * 7 < static_cast<int>(ink.size()) * 8 / 10) continue;
            Match m{{ox, oy}};
            int nInk = 0, nAll = 0;
            for (const QPoint& p : ink)
                nInk += shot.pixel(p + m.at) == expected.pixel(p);
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x)
                    nAll += shot.pixel(ox + x, oy + y) == expected.pixel(x, y);
            m.dInk = double(nInk) / double(ink.size());
            m.dAll = double(nAll) / (double(expected.width()) * expected.height());
            if (!best || m.dInk + m.dAll > best->dInk + best->dAll) best = m;
        }
    return best;
}

}  // namespace

int main() {
    const auto xvfb = FindInPath("Xvfb");
    if (!xvfb) {
        std::printf("skipped: no Xvfb\n");
        return kSkip;
    }
    CTempHome home;
    ResetAppProfile();
    WriteProfileInt(u"PAGE", u"NO_ACTION", 1);
    ResetAppProfile();  // written out for the reader to read

    CXvfb server;
    if (!server.Start(*xvfb)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    CProgram reader;
    if (!reader.Start(TatebonPath(), {SourceDir() + "/samples/sample.txt"},
                      {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY=" + server.Display()})) {
        std::fprintf(stderr, "tatebon did not start\n");
        return 1;
    }

    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char name[] = "xvfb_screenshot_check";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    const QImage device(
        QString::fromStdString(SourceDir() + "/tests/golden/device/sample-page-0.png"));
    // The window shows the device turned clockwise: device (x, y) at (639 - y, x).
    const QImage expected =
        device.convertToFormat(QImage::Format_RGB32).transformed(QTransform().rotate(90));
    const std::string strShot = BinaryDir() + "/tests/app/xvfb-screenshot.png";
    std::optional<Match> match;
    QImage shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline && reader.IsRunning()) {
        QThread::msleep(250);
        shot = app.primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        match = Find(shot, expected);
        if (match && match->dInk >= 0.98 && match->dAll >= 0.95) break;
    }
    shot.save(QString::fromStdString(strShot));
    if (!reader.IsRunning()) {
        std::fprintf(stderr, "tatebon ended: %s\n", reader.Err().c_str());
        return 1;
    }
    if (!match || match->dInk < 0.98 || match->dAll < 0.95) {
        std::fprintf(
            stderr,
            "the window does not show the first page turned (best: ink %.3f, all %.3f); see %s\n",
            match ? match->dInk : 0.0, match ? match->dAll : 0.0, strShot.c_str());
        return 1;
    }
    std::printf("the page at (%d, %d): ink %.3f, all %.3f; %s\n", match->at.x(), match->at.y(),
                match->dInk, match->dAll, strShot.c_str());
    return 0;
}
