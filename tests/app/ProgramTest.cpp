// tests/app/ProgramTest.cpp: tatebon as a program — its command line, its exit codes and
// lines, the runtime folder, and one reader per user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/Codec.h"
#include "platform/Profile.h"
#include "tests/app/ProgramRunner.h"
#include "tests/support/TestEnv.h"

using namespace std::chrono_literals;

namespace {

// Starts the built tatebon as a real process and checks its exit codes, its exact output lines and
// the files it leaves. ProgramTest gives each test a temporary home, and its Run helper starts the
// program, waits for it and returns the code. SingleInstanceTest adds a book and keeps one reader
// in the background, so that later starts have to find it through its socket. The codes expected
// here are 2 for a bad command line, 3 for no display, 1 for a start that fails and 0 for one
// handed to the running reader.
const std::string kUsage = "usage: tatebon [BOOK] | tatebon -opendoc BOOK\n";

// The book name goes in as given, without quotes, so "my book.txt" appears with its bare space in
// both commands.
std::string NoDisplayLines(const std::string& strBook) {
    return "tatebon: no display to open a window on\n"
           "tatebon: without a window: tatebon-cli session " +
           strBook + "  or  tatebon-cli render " + strBook + " --pages 0 --out page.png\n";
}

// Names without "=" remove the variables, so a display of the desktop running the tests cannot
// reach the program.
const std::vector<std::string> kNoDisplay{"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
const std::vector<std::string> kOffscreen{"QT_QPA_PLATFORM=offscreen"};

class ProgramTest : public ::testing::Test {
protected:
    // m_home is a member, so it exists before SetUp and outlives TearDown; both resets run while
    // the temporary home is there.
    void SetUp() override { ResetAppProfile(); }
    void TearDown() override { ResetAppProfile(); }

    // Runs tatebon to its end.
    int Run(CProgram& p, const std::vector<std::string>& args,
            const std::vector<std::string>& env = kOffscreen) {
        // EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns int.
        EXPECT_TRUE(p.Start(TatebonPath(), args, env));
        const auto status = p.Wait();
        EXPECT_TRUE(status) << "still running";
        // -2 stands apart from the exit codes 0 to 255 and from the -1 that Wait gives after a
        // signal.
        return status.value_or(-2);
    }
    std::string Socket() const { return m_home.RuntimeDir() + "/tatebon.socket"; }

    CTempHome m_home;
};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- Command line and display ------------------------------------------------------------

TEST_F(ProgramTest, ABadCommandLineShowsTheUsage) {
    const std::vector<std::vector<std::string>> cases{{"-x"},
                                                      {"-opendoc"},
                                                      {"a.txt", "b.txt"},
                                                      {"-opendoc", "a.txt", "b.txt"},
                                                      {"a.txt", "-opendoc"}};
    for (const auto& args : cases) {
        CProgram p;
        EXPECT_EQ(Run(p, args), 2) << args.front();
        EXPECT_EQ(p.Err(), kUsage);
    }
    // Nothing was started: no lock was taken.
    EXPECT_FALSE(std::filesystem::exists(m_home.RuntimeDir() + "/tatebon.lock"));
}

TEST_F(ProgramTest, WithoutADisplayItSaysHowToReadWithoutAWindow) {
    // With no arguments there is no book to name, so the lines show the placeholder BOOK.
    const struct {
        std::vector<std::string> args;
        std::string strBook;
    } cases[] = {{{"my book.txt"}, "my book.txt"}, {{"-opendoc", "a.txt"}, "a.txt"}, {{}, "BOOK"}};
    for (const auto& c : cases) {
        CProgram p;
        EXPECT_EQ(Run(p, c.args, kNoDisplay), 3);
        EXPECT_EQ(p.Err(), NoDisplayLines(c.strBook));
    }
}

TEST_F(ProgramTest, APlatformThatCannotStartIsNoDisplayWithoutACoreDump) {
    CProgram p;
    // Qt aborts when it cannot load its platform plugin, which would give -1 here; 3 shows that
    // the program ended by its own exit.
    EXPECT_EQ(Run(p, {"a.txt"}, {"QT_QPA_PLATFORM=no-such-platform"}), 3);
    EXPECT_FALSE(p.KilledBySignal());
    // A search and not a comparison, as Qt may print lines of its own around these.
    EXPECT_NE(p.Err().find(NoDisplayLines("a.txt")), std::string::npos) << p.Err();
}

TEST_F(ProgramTest, ABookThatCannotBeOpenedOpensNoWindow) {
    CProgram p;
    EXPECT_EQ(Run(p, {"missing.txt"}), 1);
    // rfind from position 0 is a starts-with test; the reason after the file name is left open.
    EXPECT_EQ(p.Err().rfind("tatebon: missing.txt: ", 0), 0u) << p.Err();
    EXPECT_EQ(p.Out(), "");
}

// ---- The runtime folder ------------------------------------------------------------------

// Without XDG_RUNTIME_DIR the folder is <tmp>/tatebon-UID; the test seam puts <tmp> in
// the test's home so the real /tmp stays untouched.
TEST_F(ProgramTest, TheFallbackRuntimeFolderMustBePrivate) {
    const std::string strTmp = m_home.File("tmp");
    std::filesystem::create_directories(strTmp);
    const std::string strFolder = strTmp + "/tatebon-" + std::to_string(getuid());
    // Without a display, a start that gets past the folder check ends with 3 and opens no window,
    // so 1 and 3 tell refusal from acceptance.
    const std::vector<std::string> env =
        With({"XDG_RUNTIME_DIR", "TATEBON_TEST_SEAM_TMP_FOLDER=" + strTmp}, kNoDisplay);
    const std::string strRefused =
        "tatebon: " + strFolder + " is not a private folder of this user\n";
    // The link's target has the right mode and owner, so only the link itself can cause the
    // refusal.
    const std::string strReal = m_home.File("real");
    mkdir(strReal.c_str(), 0700);

    const struct {
        const char* szName;
        std::function<void()> make;
    } refused[] = {
        {"symbolic link to a private folder", [&] { symlink(strReal.c_str(), strFolder.c_str()); }},
        {"open to others",
         [&] {
             mkdir(strFolder.c_str(), 0700);
             // mkdir's mode is cut by the umask (0755 under 077 becomes 0700), while chmod sets it
             // exactly.
             chmod(strFolder.c_str(), 0755);
         }},
        {"not writable by its owner",
         [&] {
             mkdir(strFolder.c_str(), 0700);
             chmod(strFolder.c_str(), 0500);
         }},
        {"a file", [&] { WriteBytes(strFolder, "x"); }},
    };
    for (const auto& c : refused) {
        // remove_all deletes a symbolic link and not its target, so each case starts from an
        // absent folder.
        std::filesystem::remove_all(strFolder);
        c.make();
        CProgram p;
        EXPECT_EQ(Run(p, {"a.txt"}, env), 1) << c.szName;
        EXPECT_EQ(p.Err(), strRefused) << c.szName;
    }

    // Absent: made private, and the start goes on (to the display check here).
    std::filesystem::remove_all(strFolder);
    CProgram p;
    EXPECT_EQ(Run(p, {"a.txt"}, env), 3);
    struct stat st {};
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check.
    ASSERT_EQ(lstat(strFolder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // 07777 drops the file type but keeps the set-id and sticky bits, so none of those may be set
    // either.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(strFolder + "/tatebon.lock"));
}

TEST_F(ProgramTest, AHolderThatNeverAnswersEndsTheStartAfterTwoSeconds) {
    // The test holds the lock itself and opens no socket, so the program finds a holder that
    // cannot be reached.
    const int fd = open((m_home.RuntimeDir() + "/tatebon.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    CProgram p;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(p, {"a.txt"}), 1);
    // Only the lower bound is checked here; the upper one is the ten seconds Run waits before it
    // reports a failure.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(p.Err(), "tatebon: another instance does not answer\n");
    close(fd);
}

// ---- One reader per user -------------------------------------------------------------------

class SingleInstanceTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        m_strBook = m_home.File("book.txt");
        WriteBytes(m_strBook, Sjis("題名\n著者\n\n本文。\n"));
    }
    // Starts a reader and waits until its socket takes connections (a socket a killed
    // reader left behind refuses them).
    void StartReader(CProgram& p) {
        ASSERT_TRUE(p.Start(TatebonPath(), {}, kOffscreen));
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // The running check comes first in the loop, so a reader that exits early is reported at
        // once with its error output and not as a missing socket after five seconds.
        while (!Connectable()) {
            ASSERT_TRUE(p.IsRunning()) << p.Err();
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no socket";
            std::this_thread::sleep_for(10ms);
        }
    }
    // A connection that sends nothing (the reader drops it after a second), or -1.
    int Connect() const {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Copying one byte less than the size leaves the last byte of the zeroed array as the
        // terminator.
        std::strncpy(addr.sun_path, Socket().c_str(), sizeof addr.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
        close(fd);
        return -1;
    }
    bool Connectable() const {
        const int fd = Connect();
        if (fd >= 0) close(fd);
        return fd >= 0;
    }
    // The default is empty, so a missing entry and an empty one both give "".
    std::string RecentFile() {
        ResetAppProfile();
        return Utf16ToUtf8(GetProfileString(u"Recent File List", u"File1", u""));
    }

    std::string m_strBook;
};

TEST_F(SingleInstanceTest, ALaterStartOnlyRaisesTheRunningReader) {
    CProgram first;
    StartReader(first);
    const std::vector<std::vector<std::string>> starts{{m_strBook}, {"-opendoc", m_strBook}, {}};
    for (const auto& args : starts) {
        CProgram later;
        EXPECT_EQ(Run(later, args), 0) << later.Err();
        EXPECT_EQ(later.Err(), "");
        EXPECT_EQ(later.Out(), "");
    }
    // Gives the running reader time to act on the requests; without it, a book it opened late
    // would go unnoticed below.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(first.IsRunning());
    EXPECT_EQ(RecentFile(), "") << "the running reader opened the book";
}

TEST_F(SingleInstanceTest, AStalledClientBlocksNobodyAndIsDropped) {
    CProgram first;
    StartReader(first);
    // Connected before the later start, so that start has to be served while this client is still
    // silent.
    const int fd = Connect();
    ASSERT_GE(fd, 0);
    CProgram later;
    EXPECT_EQ(Run(later, {}), 0);
    char c = 0;
    // recv waits until the reader acts: 0 is an orderly close, while an error would give -1.
    EXPECT_EQ(recv(fd, &c, 1, 0), 0);  // closed after a second without a request
    close(fd);
}

TEST_F(SingleInstanceTest, AfterTheReaderIsKilledANewStartComesUp) {
    CProgram first;
    StartReader(first);
    first.Kill(SIGKILL);
    // Collects the killed process, so it and its lock are gone before the second start. SIGKILL
    // allows no cleanup, which is why the socket file stays.
    first.Wait();
    ASSERT_TRUE(std::filesystem::exists(Socket()));  // left behind
    CProgram second;
    StartReader(second);
    // The new reader replaced the stale socket: a third start reaches it.
    CProgram third;
    EXPECT_EQ(Run(third, {}), 0) << third.Err();
    EXPECT_TRUE(second.IsRunning()) << second.Err();
}

}  // namespace
