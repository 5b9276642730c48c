// tests/tools/CliShowTest.cpp: tatebon-cli show, the reader's start on a book.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Png.h"
#include "platform/Profile.h"
#include "tests/support/TestEnv.h"
#include "tests/tools/CliRunner.h"

namespace {

// Quoted because the path is spliced into a single command string, where a space in the source
// directory would split it into two arguments.
std::string Sample() {
    return Quote(SourceDir() + "/samples/sample.txt");
}

// Pages are counted from 0, so "5 of 6" names the last of six pages: 999 is pulled back to 5 and
// the command still succeeds.
TEST(CliShowTest, AStoredPageBeyondTheEndShowsTheLastPage) {
    CTempHome home;
    RunResult r = RunCli("show " + Sample() + " --page 999 --set PAGE/ACTION=0 --out " +
                         Quote(home.File("shown.png")));
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    // regex_match has to cover the whole output, so an extra line fails the test as well. Only the
    // elapsed time is left open, since it differs from run to run.
    EXPECT_TRUE(
        std::regex_match(r.strOut, std::regex(R"(shown page 5 of 6 in \d+ ms \(paused 0 ms\)\n)")))
        << r.strOut;
    CBitmap shown;
    ASSERT_TRUE(ReadPng(home.File("shown.png"), &shown));
    // No --client is given here, so this is the size the picture takes by default.
    EXPECT_EQ(shown.Width(), 480);
    EXPECT_EQ(shown.Height(), 640);
    // Looking never moves the reading position: no profile was written.
    EXPECT_FALSE(std::filesystem::exists(home.ConfigHome() + "/Rinza"));
}

TEST(CliShowTest, PausesAreCountedAndThePositionIsWrittenOnlyWhenAsked) {
    CTempHome home;
    const std::string own = home.File("own.ini");
    RunResult r = RunCli("show " + Sample() + " --page 2 --profile " + Quote(own) +
                         " --write-profile --client 240x294");
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    // The forward wipe at 240 x 294 pauses 178 times for 3 ms.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        r.strOut, m, std::regex(R"(shown page 2 of \d+ in (\d+) ms \(paused (\d+) ms\)\n)")))
        << r.strOut;
    // Only lower bounds can hold for timings: 178 pauses of 3 ms make at least 534 ms, and the
    // total time includes them.
    EXPECT_GE(std::stoi(m[2]), 178 * 3);
    EXPECT_GE(std::stoi(m[1]), std::stoi(m[2]));
    // The store is opened only after the command has ended, and the default of -1 tells a missing
    // entry from the stored page 2.
    CProfileStore profile(own, false);
    EXPECT_EQ(profile.GetInt(u"Cur", u"sample.txt", -1), 2);
}

TEST(CliShowTest, BadArgumentsAndUnusableFilesExitWithTheirStatus) {
    CTempHome home;
    struct Case {
        std::string strArgs;
        int nStatus;
    };
    // Status 2 stands for arguments that are refused, the empty list among them, and 1 for a file
    // that cannot be read or written.
    for (const Case& c :
         {Case{Sample() + " --page -1", 2}, Case{Sample() + " --client 0x5", 2},
          Case{Sample() + " --set NOSLASH=1", 2}, Case{"", 2},
          Case{Quote(home.File("none.txt")), 1},
          Case{Sample() + " --set PAGE/ACTION=0 --out " + Quote(home.File("no/such/folder.png")),
               1}}) {
        RunResult r = RunCli("show " + c.strArgs);
        EXPECT_EQ(r.nStatus, c.nStatus) << c.strArgs << "\n" << r.strErr;
        // The success line must be absent in the last case too, where the book is fine and only
        // writing the picture fails.
        EXPECT_EQ(r.strOut.find("shown"), std::string::npos) << c.strArgs;
    }
}

}  // namespace
