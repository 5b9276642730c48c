// tests/tools/CliPagesTest.cpp
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestEnv.h"
#include "tests/tools/CliRunner.h"

namespace {

struct PagesCase {
    std::string strName, strArgs, strText, strExpected;
    int nExit = 0;
};

std::vector<PagesCase> LoadCases() {
    std::ifstream in(SourceDir() + "/tests/tools/data/pages_cases.txt");
    std::vector<PagesCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("case ", 0) == 0)
            cases.push_back({line.substr(5), "", "", ""});
        else if (line.rfind("args ", 0) == 0)
            cases.back().strArgs = line.substr(5);
        else if (line.rfind("text", 0) == 0)
            cases.back().strText = UnescapeFixture(line.substr(std::min<size_t>(5, line.size())));
        else if (line.rfind("exit ", 0) == 0)
            cases.back().nExit = std::stoi(line.substr(5));
        else
            cases.back().strExpected += line + "\n";
    }
    return cases;
}

TEST(CliPagesTest, PrintsTheHandWorkedPageStarts) {
    CTempHome home;
    const auto cases = LoadCases();
    ASSERT_FALSE(cases.empty());
    for (const PagesCase& c : cases) {
        WriteBytes(home.File("book.txt"), Sjis(c.strText));
        RunResult r = RunCli("pages " + Quote(home.File("book.txt")) + " " + c.strArgs);
        EXPECT_EQ(r.nStatus, c.nExit) << c.strName << "\n" << r.strErr;
        EXPECT_EQ(r.strOut, c.strExpected) << c.strName;
        if (c.nExit == 2) {
            EXPECT_FALSE(r.strErr.empty()) << c.strName;
        }
    }
}

TEST(CliPagesTest, UnreadableBookExitsWithOneAndBadNumbersWithTwo) {
    CTempHome home;
    EXPECT_EQ(RunCli("pages " + Quote(home.File("none.txt")) + " --columns 2 --rows 2").nStatus, 1);
    EXPECT_EQ(RunCli("check " + Quote(home.Path()) + " --columns 2 --rows 2").nStatus, 1);
    WriteBytes(home.File("b.txt"), "x");
    EXPECT_EQ(RunCli("pages " + Quote(home.File("b.txt")) + " --columns x --rows 2").nStatus, 2);
    EXPECT_EQ(RunCli("check " + Quote(home.File("b.txt")) + " --columns 2 --rows 0").nStatus, 2);
}

// The paginated table of the ten kana at 2 x 2 is 0, 4, 8, 10; the seam moves page 2's
// start to 7 after pagination.
TEST(CliPagesTest, CheckListsAMismatchAndExitsWithOne) {
    CTempHome home;
    WriteBytes(home.File("b.txt"), Sjis("あいうえおかきくけこ"));
    const std::string args = "check " + Quote(home.File("b.txt")) + " --columns 2 --rows 2";
    RunResult r = RunCli(args, "TATEBON_TEST_SEAM_PAGE_START=2:7");
    EXPECT_EQ(r.nStatus, 1) << r.strErr;
    EXPECT_EQ(r.strOut, "page 1 expected 7 got 8\npages 3 mismatches 1\n");
    r = RunCli(args);
    EXPECT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(r.strOut, "pages 3 mismatches 0\n");
}

// With --rich a page start has a state, and check compares it; without it the state is
// not part of a page start. The seam gives page 2 its paginated offset 8 in state 5.
TEST(CliPagesTest, RichCheckListsAStateMismatch) {
    CTempHome home;
    WriteBytes(home.File("b.txt"), Sjis("あいうえおかきくけこ"));
    const std::string args = "check " + Quote(home.File("b.txt")) + " --columns 2 --rows 2";
    RunResult r = RunCli(args + " --rich", "TATEBON_TEST_SEAM_PAGE_START=2:8:5");
    EXPECT_EQ(r.nStatus, 1) << r.strErr;
    // The state got is the walk's own word (here: the line has begun); page 2, walked
    // from the seam's state, may hand on another state too.
    EXPECT_EQ(r.strOut.rfind("page 1 state expected 5 got ", 0), 0u) << r.strOut;
    r = RunCli(args, "TATEBON_TEST_SEAM_PAGE_START=2:8:5");
    EXPECT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(r.strOut, "pages 3 mismatches 0\n");
    // An offset mismatch is reported as one, whatever the states.
    r = RunCli(args + " --rich", "TATEBON_TEST_SEAM_PAGE_START=2:7:5");
    EXPECT_EQ(r.nStatus, 1) << r.strErr;
    EXPECT_EQ(r.strOut.rfind("page 1 expected 7 got 8\n", 0), 0u) << r.strOut;
}

// The heading list holds 1,000: past that pages --rich says the list is cut short
// rather than dropping the rest silently.
TEST(CliPagesTest, RichPagesNotesHeadingsBeyondTheList) {
    CTempHome home;
    for (int n : {1000, 1001}) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "序［＃「序」は中見出し］\r\n";
        WriteBytes(home.File("h.txt"), Sjis(text));
        const RunResult r =
            RunCli("pages " + Quote(home.File("h.txt")) + " --columns 29 --rows 33 --rich");
        ASSERT_EQ(r.nStatus, 0) << r.strErr;
        size_t nListed = 0;
        for (size_t pos = r.strOut.find("\nheading "); pos != std::string::npos;
             pos = r.strOut.find("\nheading ", pos + 1))
            ++nListed;
        EXPECT_EQ(nListed, 1000u) << n;
        EXPECT_EQ(r.strErr.find("note: more than 1000 headings") != std::string::npos, n > 1000)
            << n << ": " << r.strErr;
    }
}

// The reason comes first (the error report), then the command names the book.
TEST(CliPagesTest, CommandsExitWithOneWhenNoThreadCanStart) {
    CTempHome home;
    WriteBytes(home.File("b.txt"), Sjis("あいう"));
    const std::string book = Quote(home.File("b.txt"));
    struct Case {
        std::string strArgs;
        const char* szReason;      // the failed worker's report
        const char* szEnd;         // the command's last word
        const char* szFail = "1";  // the renderer's thread is made before the paginator's
    };
    const char* const kPaginate = "pagination cannot run: no thread can be created";
    const char* const kRender = "page rendering cannot run: no thread can be created";
    for (const Case& c :
         {Case{"pages " + book + " --columns 2 --rows 2", kPaginate, "paginate"},
          Case{"check " + book + " --columns 2 --rows 2", kPaginate, "paginate"},
          Case{"render " + book + " --layout-only --pages 0", kPaginate, "paginate", "all"},
          Case{"render " + book + " --pages 0", kRender, "render"},
          Case{"show " + book, kRender, "render"}}) {
        RunResult r =
            RunCli(c.strArgs, std::string("TATEBON_TEST_SEAM_FAIL_THREAD_START=") + c.szFail);
        EXPECT_EQ(r.nStatus, 1) << c.strArgs;
        EXPECT_NE(r.strErr.find(c.szReason), std::string::npos) << c.strArgs << "\n" << r.strErr;
        EXPECT_NE(
            r.strErr.find(std::string("tatebon-cli: cannot ") + c.szEnd + " " + home.File("b.txt")),
            std::string::npos)
            << r.strErr;
        EXPECT_EQ(r.strOut.find("last_page"), std::string::npos) << r.strOut;
        EXPECT_EQ(r.strOut.find("shown"), std::string::npos) << r.strOut;
    }
}

// The sample book's page starts at two grids, reviewed when they were checked in.
// TATEBON_UPDATE_GOLDEN=1 rewrites them.
TEST(CliPagesTest, SampleBookPageStartsMatchTheReviewedOutputs) {
    struct Case {
        const char* szFile;
        const char* szArgs;
    };
    for (Case c : {Case{"sample_29x33.expected", "--columns 29 --rows 33"},
                   Case{"sample_12x20_keep_hide.expected",
                        "--columns 12 --rows 20 --keep-last-line --hide-annotations"}}) {
        const std::string golden = SourceDir() + "/tests/tools/data/" + c.szFile;
        RunResult r =
            RunCli("pages " + Quote(SourceDir() + "/samples/sample.txt") + " " + c.szArgs);
        ASSERT_EQ(r.nStatus, 0);
        const char* update = std::getenv("TATEBON_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") WriteBytes(golden, r.strOut);
        EXPECT_EQ(r.strOut, ReadBytes(golden)) << c.szFile;
    }
}

TEST(CliPagesTest, CheckFindsNoMismatchOnTheSampleBook) {
    for (const char* args : {"--columns 29 --rows 33", "--columns 2 --rows 2 --keep-last-line",
                             "--columns 60 --rows 80 --hide-annotations"}) {
        RunResult r = RunCli("check " + Quote(SourceDir() + "/samples/sample.txt") + " " + args);
        EXPECT_EQ(r.nStatus, 0) << args;
        EXPECT_NE(r.strOut.find(" mismatches 0\n"), std::string::npos) << r.strOut;
        EXPECT_EQ(r.strOut.find("expected"), std::string::npos) << r.strOut;
    }
}

}  // namespace
