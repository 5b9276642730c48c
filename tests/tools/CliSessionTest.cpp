// tests/tools/CliSessionTest.cpp: tatebon-cli session — its script lines, the lines its
// window says, its profile, its exit statuses, and reviewed transcripts of the reader's
// navigation.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Png.h"
#include "platform/Profile.h"
#include "tests/support/TestEnv.h"
#include "tests/tools/CliRunner.h"
#include "tools/tatebon-cli/CliProfile.h"
#include "tools/tatebon-cli/SessionHost.h"
#include "tools/tatebon-cli/SessionScript.h"

namespace {

std::string Sample() {
    return SourceDir() + "/samples/sample.txt";
}

// ---- Script lines ----------------------------------------------------------------

struct LineCase {
    const char* szLine;
    SessionLine expected;
};

TEST(SessionScriptTest, ReadsEveryKindOfLine) {
    const LineCase cases[] = {
        {"tap 10 20", TapLine{10, 20}},
        {" \ttap  0\t639  ", TapLine{0, 639}},
        {"tap 007 99999\r", TapLine{7, 99999}},
        {"menu 32771", MenuLine{32771}},
        {"menu 65535", MenuLine{65535}},
        {"wait 0", WaitLine{0}},
        {"wait 86400000", WaitLine{86'400'000}},
        {"shot out dir/p 1.png", ShotLine{"out dir/p 1.png"}},
        {"expect-page 0", ExpectPageLine{0}},
        {"expect-page 4999", ExpectPageLine{4999}},
        {"answer popup none", PopupAnswer{0}},
        {"answer popup 32825", PopupAnswer{32825}},
        {"answer goto cancel", GotoAnswer{std::nullopt}},
        {"answer goto ok 12", GotoAnswer{u"12"}},
        {"answer goto ok  -3 ", GotoAnswer{u" -3 "}},
        {"answer goto ok", GotoAnswer{u""}},
        {"answer goto ok ３ページ", GotoAnswer{u"３ページ"}},
        {"answer goto ok 5\r", GotoAnswer{u"5"}},
        {"answer open /b/a b.txt", OpenAnswer{"/b/a b.txt"}},
        {"answer open cancel", OpenAnswer{std::nullopt}},
        {"answer box yes", BoxAnswer{IDYES}},
        {"answer box no", BoxAnswer{IDNO}},
        {"answer box ok", BoxAnswer{IDOK}},
    };
    for (const LineCase& c : cases) {
        std::string strError;
        const std::optional<SessionLine> line = ParseSessionLine(c.szLine, &strError);
        EXPECT_EQ(strError, "") << c.szLine;
        EXPECT_TRUE(line && *line == c.expected) << c.szLine;
    }
}

TEST(SessionScriptTest, SkipsBlankAndCommentLines) {
    for (const char* sz : {"", "   ", "\t", "\r", "# tap 1 2", "  #tap 1 2", "#"}) {
        std::string strError = "left over";
        EXPECT_FALSE(ParseSessionLine(sz, &strError)) << sz;
        EXPECT_EQ(strError, "") << sz;
    }
}

TEST(SessionScriptTest, BadLinesSayWhatWasExpected) {
    struct Case {
        const char* szLine;
        const char* szError;
    };
    const Case cases[] = {
        {"tapp 1 2", "tapp 1 2: unknown command tapp"},
        {"Tap 1 2", "Tap 1 2: unknown command Tap"},
        {"tap 1", "tap 1: expected tap X Y"},
        {"tap 1 2 3", "tap 1 2 3: expected tap X Y"},
        {"tap -1 2", "tap -1 2: expected tap X Y"},
        {"tap +1 2", "tap +1 2: expected tap X Y"},
        {"tap 1x 2", "tap 1x 2: expected tap X Y"},
        {"tap 100000 2", "tap 100000 2: expected tap X Y"},
        {"key", "key: expected key NAME"},
        {"key Space Enter", "key Space Enter: expected key NAME"},
        {"key Tab", "key Tab: unknown key Tab"},
        {"menu", "menu: expected menu ID, ID from 1 to 65535"},
        {"menu 0", "menu 0: expected menu ID, ID from 1 to 65535"},
        {"menu 65536", "menu 65536: expected menu ID, ID from 1 to 65535"},
        {"wait -1", "wait -1: expected wait MS, MS from 0 to 86400000"},
        {"wait 86400001", "wait 86400001: expected wait MS, MS from 0 to 86400000"},
        {"wait 1.5", "wait 1.5: expected wait MS, MS from 0 to 86400000"},
        {"shot", "shot: expected shot FILE"},
        {"expect-page", "expect-page: expected expect-page P"},
        {"expect-page -1", "expect-page -1: expected expect-page P"},
        {"expect-page 1 2", "expect-page 1 2: expected expect-page P"},
        {"answer", "answer: expected answer popup|goto|open|box ..."},
        {"answer menu 1", "answer menu 1: expected answer popup|goto|open|box ..."},
        {"answer popup", "answer popup: expected answer popup ID|none, ID from 1 to 65535"},
        {"answer popup 0", "answer popup 0: expected answer popup ID|none, ID from 1 to 65535"},
        {"answer popup none 1", "answer popup none 1: expected answer popup ID|none"},
        {"answer goto", "answer goto: expected answer goto ok TEXT|cancel"},
        {"answer goto 5", "answer goto 5: expected answer goto ok TEXT|cancel"},
        {"answer goto cancel now", "answer goto cancel now: expected answer goto ok TEXT|cancel"},
        {"answer open", "answer open: expected answer open PATH|cancel"},
        {"answer box", "answer box: expected answer box yes|no|ok"},
        {"answer box maybe", "answer box maybe: expected answer box yes|no|ok"},
        {"answer box yes no", "answer box yes no: expected answer box yes|no|ok"},
        {"tap 1\r", "tap 1: expected tap X Y"},
    };
    for (const Case& c : cases) {
        std::string strError;
        EXPECT_FALSE(ParseSessionLine(c.szLine, &strError)) << c.szLine;
        EXPECT_EQ(strError, c.szError);
    }
}

// reader/Resources.h says which names there are.
TEST(SessionScriptTest, KeysAreNamedAsTheReaderNamesThem) {
    struct Case {
        const char* szName;
        CKeyStroke key;
    };
    const Case good[] = {
        {"Space", {VK_SPACE}},
        {"Enter", {VK_RETURN}},
        {"Escape", {VK_ESCAPE}},
        {"Backspace", {VK_BACK}},
        {"Insert", {VK_INSERT}},
        {"Delete", {VK_DELETE}},
        {"Left", {VK_LEFT}},
        {"Right", {VK_RIGHT}},
        {"Up", {VK_UP}},
        {"Down", {VK_DOWN}},
        {"F1", {VK_F1}},
        {"F10", {VK_F1 + 9}},
        {"F12", {VK_F1 + 11}},
        {"A", {'A'}},
        {"P", {'P'}},
        {"Z", {'Z'}},
        {"0", {'0'}},
        {"9", {'9'}},
        {"Ctrl+O", {'O', true, false, false}},
        {"Ctrl+Insert", {VK_INSERT, true, false, false}},
        {"Shift+Delete", {VK_DELETE, false, true, false}},
        {"Alt+Backspace", {VK_BACK, false, false, true}},
        {"Ctrl+Shift+Alt+F5", {VK_F1 + 4, true, true, true}},
        {"Shift+Alt+0", {'0', false, true, true}},
    };
    for (const Case& c : good) {
        std::string strError;
        const std::optional<SessionLine> line =
            ParseSessionLine(std::string("key ") + c.szName, &strError);
        EXPECT_EQ(strError, "") << c.szName;
        EXPECT_TRUE(line && *line == SessionLine{KeyLine{c.key}}) << c.szName;
    }
    for (const char* sz :
         {"space", "SPACE", "Return", "Esc", "Tab", "F0", "F13", "a", "AB", "10", "Ctrl+", "Ctrl",
          "Shift+Ctrl+A", "Alt+Ctrl+A", "Ctrl+Ctrl+A", "ctrl+A", "Ctrl-A", "+A", "Ｐ"}) {
        std::string strError;
        EXPECT_FALSE(ParseSessionLine(std::string("key ") + sz, &strError)) << sz;
        EXPECT_EQ(strError, std::string("key ") + sz + ": unknown key " + sz);
    }
}

// ---- What the window says --------------------------------------------------------

TEST(SessionHostTest, SaysWhatTheReaderAsksAsItAsks) {
    std::ostringstream out;
    CSessionHost host(480, 640, out);
    host.QueueAnswer(BoxAnswer{IDYES}, 1);
    EXPECT_EQ(host.MessageBox(u"読了\\に\r\nする?", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(host.MessageBox(u"DIB", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_EQ(host.MessageBox(u"w", MB_YESNO | MB_ICONWARNING), IDNO);
    host.MessageBox(u"n", MB_OK);
    // Unanswered: nothing chosen, cancelled.
    EXPECT_EQ(host.TrackPopupMenu(CMenu{0, {CMenuItem::Command(32771, u"次のページ")}}, {30, 40},
                                  [](CCmdUI&) {}),
              0u);
    EXPECT_EQ(host.RunGotoDialog(u"3/22", 1, 22, 3), std::nullopt);
    EXPECT_EQ(host.RunOpenDialog("/b/c d\\e"), std::nullopt);
    EXPECT_EQ(host.RunOpenDialog(""), std::nullopt);
    EXPECT_EQ(out.str(),
              "box question 読了\\\\に\\r\\nする?\n"
              "box information DIB\n"
              "box warning w\n"
              "box none n\n"
              "popup 0 30 40\n"
              "chose none\n"
              "goto 3/22\n"
              "open /b/c d\\\\e\n"
              "open\n");
    // The text as the host's own record has it.
    ASSERT_FALSE(host.Record().empty());
    EXPECT_EQ(host.Record()[0], "MessageBox question yesno 読了\\\\に\\r\\nする?");
    EXPECT_TRUE(host.UnusedAnswerLines().empty());
}

TEST(SessionHostTest, KeepsTheLinesOfAnswersNothingAskedFor) {
    std::ostringstream out;
    CSessionHost host(480, 640, out);
    host.QueueAnswer(BoxAnswer{IDNO}, 3);
    host.QueueAnswer(PopupAnswer{32771}, 4);
    host.QueueAnswer(BoxAnswer{IDYES}, 7);
    host.QueueAnswer(GotoAnswer{u"2"}, 2);
    host.QueueAnswer(OpenAnswer{std::nullopt}, 9);
    host.QueueAnswer(BoxAnswer{IDOK}, 8);
    EXPECT_EQ(host.MessageBox(u"q", MB_YESNO), IDNO);  // the oldest box answer, line 3
    EXPECT_EQ(host.UnusedAnswerLines(), (std::vector<int>{2, 4, 7, 8, 9}));
    EXPECT_EQ(host.MessageBox(u"q", MB_YESNO), IDYES);
    EXPECT_EQ(host.MessageBox(u"q", MB_OK), IDOK);
    EXPECT_EQ(host.MessageBox(u"q", MB_YESNO), IDNO);  // none left: the default
    EXPECT_EQ(host.UnusedAnswerLines(), (std::vector<int>{2, 4, 9}));
    EXPECT_EQ(host.UnusedAnswers(), 3u);
}

TEST(SessionHostTest, MenusAndDialogsTakeTheirAnswers) {
    std::ostringstream out;
    CSessionHost host(480, 640, out);
    host.QueueAnswer(PopupAnswer{32825}, 1);
    host.QueueAnswer(GotoAnswer{u" 12 "}, 2);
    host.QueueAnswer(OpenAnswer{"/b/a.txt"}, 3);
    host.QueueAnswer(GotoAnswer{std::nullopt}, 4);
    const CMenu menu{132, {CMenuItem::Command(32825, u"指定のページへ...")}};
    const unsigned nChosen = host.TrackPopupMenu(menu, {390, 266}, [](CCmdUI&) {});
    EXPECT_EQ(nChosen, 32825u);
    EXPECT_EQ(host.RunGotoDialog(u"1/22", 1, 22, 1), u" 12 ");
    EXPECT_EQ(host.RunOpenDialog("/b"), "/b/a.txt");
    EXPECT_EQ(host.RunGotoDialog(u"1/22", 1, 22, 1), std::nullopt);
    EXPECT_EQ(out.str(), "popup 132 390 266\nchose 32825\ngoto 1/22\nopen /b\ngoto 1/22\n");
    EXPECT_TRUE(host.UnusedAnswerLines().empty());
}

// ---- The profile of a run --------------------------------------------------------

class StartupProfileTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAppProfile(); }
    void TearDown() override { ResetAppProfile(); }
    CTempHome m_home;
};

TEST_F(StartupProfileTest, TheRunsWritesOutliveTheApplicationsReopening) {
    const std::string own = m_home.File("own.ini");
    WriteBytes(own, "[FONT]\nBODY=120\n");
    ProfileOptions o;
    o.strFile = own;
    o.sets = {"PAGE/NO_ACTION=1"};
    std::string strFolder;
    {
        CStartupProfile profile(o);
        strFolder = profile.CopyFolder();
        ASSERT_NE(strFolder, "");
        SetRegistryKey(kProfileCompany);  // as the application starts
        EXPECT_EQ(GetProfileInt(u"PAGE", u"NO_ACTION", 0), 1);
        EXPECT_EQ(GetProfileInt(u"FONT", u"BODY", 100), 120);
        WriteProfileInt(u"Cur", u"a.txt", 3);
        SetRegistryKey(kProfileCompany);
        EXPECT_EQ(GetProfileInt(u"Cur", u"a.txt", 0), 3);
        EXPECT_TRUE(FinishProfile(o));
    }
    EXPECT_EQ(ReadBytes(own), "[FONT]\nBODY=120\n");
    EXPECT_FALSE(std::filesystem::exists(strFolder));

    // The user's profile, not there: it stays away.
    o.strFile.clear();
    {
        CStartupProfile profile(o);
        SetRegistryKey(kProfileCompany);
        EXPECT_EQ(GetProfileInt(u"PAGE", u"NO_ACTION", 0), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(m_home.ConfigHome() + "/Rinza"));
}

TEST_F(StartupProfileTest, WritingRunsUseTheProfileItself) {
    const std::string own = m_home.File("own.ini");
    ProfileOptions o;
    o.strFile = own;
    o.sets = {"PAGE/NO_ACTION=1"};
    o.bWrite = true;
    {
        CStartupProfile profile(o);
        EXPECT_EQ(profile.CopyFolder(), "");
        SetRegistryKey(kProfileCompany);
        WriteProfileInt(u"Cur", u"a.txt", 3);
        EXPECT_TRUE(FinishProfile(o));
    }
    EXPECT_EQ(ReadBytes(own), "[Cur]\na.txt=3\n\n[PAGE]\nNO_ACTION=1\n");
}

// ---- Runs of the command ---------------------------------------------------------

RunResult RunSession(const std::string& strArgs, const std::string& strScript,
                     const CTempHome& home) {
    const std::string strFile = home.File("script.txt");
    WriteBytes(strFile, strScript);
    return RunCli("session " + strArgs + " < " + Quote(strFile));
}

TEST(CliSessionTest, UnusableBooksAndBadArgumentsEndTheRunBeforeItStarts) {
    CTempHome home;
    struct Case {
        std::string strArgs;
        int nStatus;
        std::string strErr;
    };
    const std::string missing = home.File("none.txt");
    for (const Case& c : {Case{Quote(missing), 1, "tatebon-cli: cannot read "},
                          Case{Quote(home.Path()), 1, "tatebon-cli: cannot read "},
                          Case{Quote(Sample()) + " --client 0x5", 2, "--client takes WxH"},
                          Case{Quote(Sample()) + " --client 640", 2, "--client takes WxH"},
                          Case{Quote(Sample()) + " --set NOSLASH=1", 2, "SECTION/ENTRY=VALUE"}}) {
        RunResult r = RunSession(c.strArgs, "tap 1 1\n", home);
        EXPECT_EQ(r.nStatus, c.nStatus) << c.strArgs << "\n" << r.strErr;
        EXPECT_NE(r.strErr.find(c.strErr), std::string::npos) << c.strArgs << "\n" << r.strErr;
        EXPECT_EQ(r.strOut, "") << c.strArgs;
    }
    EXPECT_NE(RunSession(Quote(missing), "", home).strErr.find(missing), std::string::npos);
}

TEST(CliSessionTest, BadLinesStopAtOnceAndFailuresAtTheEnd) {
    CTempHome home;
    struct Case {
        const char* szName;
        std::string strArgs;
        std::string strScript;
        int nStatus;
        std::string strOut;
        std::string strErr;
    };
    const std::string sample = Quote(Sample());
    const std::string shot = home.File("no/such/folder/p.png");
    const Case cases[] = {
        {"BadLine", sample, "menu 32771\n\n# turn\nfrobnicate now\nmenu 32771\n", 2,
         "page 0\npage 1\n", "session: line 4: frobnicate now: unknown command frobnicate\n"},
        {"TapOutside", sample + " --client 240x294", "# the window's width\ntap 240 0\n", 2,
         "page 0\n", "session: line 2: tap 240 0: outside the 240x294 window\n"},
        {"UnknownKey", sample, "key Tab\n", 2, "page 0\n",
         "session: line 1: key Tab: unknown key Tab\n"},
        {"FailedExpect", sample, "expect-page 3\nmenu 32771\nexpect-page 1\nexpect-page 2\n", 1,
         "page 0\npage 1\nend page 1 last 5\n",
         "session: line 1: expected page 3, got 0 (shown 0)\n"
         "session: line 4: expected page 2, got 1 (shown 1)\n"},
        {"NothingShown", "", "expect-page 0\n", 1, "end page 0 last 0\n",
         "session: line 1: expected page 0, got 0 (shown none)\n"},
        {"UnusedAnswers", sample,
         "answer box yes\nanswer popup none\nmenu 32822\nanswer goto ok 3\n", 1,
         "page 0\npopup 132 30 30\nchose none\nend page 0 last 5\n",
         "session: line 1: answer never asked for\nsession: line 4: answer never asked for\n"},
        {"ShotNotWritten", sample, "shot " + shot + "\n", 1, "page 0\nend page 0 last 5\n",
         "session: line 1: cannot write " + shot + "\n"},
    };
    for (const Case& c : cases) {
        RunResult r = RunSession(c.strArgs, c.strScript, home);
        EXPECT_EQ(r.nStatus, c.nStatus) << c.szName << "\n" << r.strErr;
        EXPECT_EQ(r.strOut, c.strOut) << c.szName;
        EXPECT_EQ(r.strErr, c.strErr) << c.szName;
    }
}

TEST(CliSessionTest, ShotIsWhatTheWindowShows) {
    CTempHome home;
    // Both runs start at the last page, so both lay out the same pages in the same
    // order, after pagination has ended; without the wipe the session's clock stays
    // before the indicator's first tick.
    const std::string sessionShot = home.File("session.png"), showShot = home.File("show.png");
    RunResult r = RunSession(Quote(Sample()) + " --set Cur/sample.txt=5 --set PAGE/NO_ACTION=1",
                             "shot " + sessionShot + "\n", home);
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(r.strOut, "page 5\nend page 5 last 5\n");
    r = RunCli("show " + Quote(Sample()) + " --page 5 --set PAGE/NO_ACTION=1 --out " +
               Quote(showShot));
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    CBitmap session, show;
    ASSERT_TRUE(ReadPng(sessionShot, &session));
    ASSERT_TRUE(ReadPng(showShot, &show));
    ASSERT_EQ(session.Width(), 480);
    ASSERT_EQ(session.Height(), 640);
    ASSERT_EQ(show.Width(), 480);
    ASSERT_EQ(show.Height(), 640);
    int nDiffering = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 480; ++x)
            nDiffering += session.GetPixel(x, y) != show.GetPixel(x, y);
    EXPECT_EQ(nDiffering, 0);
}

TEST(CliSessionTest, AskedForItWritesTheProfileElseLeavesItAlone) {
    CTempHome home;
    const std::string own = home.File("own.ini");
    const std::string args = Quote(Sample()) + " --set PAGE/NO_ACTION=1 --profile " + Quote(own);
    RunResult r = RunSession(args, "menu 32771\nmenu 32771\n", home);
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_FALSE(std::filesystem::exists(own));
    r = RunSession(args + " --write-profile", "menu 32771\nmenu 32771\n", home);
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    CProfileStore profile(own, false);
    EXPECT_EQ(profile.GetInt(u"Cur", u"sample.txt", -1), 2);
    EXPECT_EQ(profile.GetInt(u"PAGE", u"NO_ACTION", 0), 1);
    // A bad line stops the run; what ran before it is kept. The run starts where the last
    // one was left.
    r = RunSession(args + " --write-profile", "menu 32771\nbad\n", home);
    EXPECT_EQ(r.nStatus, 2);
    EXPECT_EQ(r.strOut, "page 2\npage 3\n");
    EXPECT_EQ(CProfileStore(own, false).GetInt(u"Cur", u"sample.txt", -1), 3);
}

// ---- Transcripts -----------------------------------------------------------------

// A transcript: tests/tools/data/session/NAME.txt is the script, its first line
// "# tatebon-cli session ARGS" the command's arguments (a double-quoted word may hold
// spaces), and NAME.expected the reviewed stdout. @SRC@ stands for the source folder,
// @HOME@ for the test's home, which holds two books more: short.txt (a single page)
// and empty.txt (no text). TATEBON_UPDATE_GOLDEN=1 rewrites the expected outputs.
struct Transcript {
    const char* szName;
    int nStatus;
};

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size()))
        s.replace(i, from.size(), to);
    return s;
}

std::vector<std::string> SplitArgs(const std::string& s) {
    std::vector<std::string> args;
    std::string word;
    bool bQuoted = false, bInWord = false;
    for (char c : s) {
        if (c == '"') {
            bQuoted = !bQuoted;
            bInWord = true;
        } else if (c == ' ' && !bQuoted) {
            if (bInWord) args.push_back(word);
            word.clear();
            bInWord = false;
        } else {
            word += c;
            bInWord = true;
        }
    }
    if (bInWord) args.push_back(word);
    return args;
}

void PrintTo(const Transcript& t, std::ostream* os) {
    *os << t.szName;
}

class CliSessionTranscriptTest : public ::testing::TestWithParam<Transcript> {};

TEST_P(CliSessionTranscriptTest, MatchesTheReviewedTranscript) {
    const Transcript& t = GetParam();
    CTempHome home;
    WriteBytes(home.File("short.txt"), Sjis("短い本\n作者\n\n本文。\n"));
    WriteBytes(home.File("empty.txt"), "");
    const std::string strDir = SourceDir() + "/tests/tools/data/session/";
    auto resolve = [&](const std::string& s) {
        return ReplaceAll(ReplaceAll(s, "@SRC@", SourceDir()), "@HOME@", home.Path());
    };
    const std::string strScript = resolve(ReadBytes(strDir + t.szName + ".txt"));
    const std::string kHeader = "# tatebon-cli session";
    ASSERT_EQ(strScript.rfind(kHeader, 0), 0u) << t.szName;
    std::string strArgs;
    for (const std::string& arg :
         SplitArgs(strScript.substr(kHeader.size(), strScript.find('\n') - kHeader.size())))
        strArgs += " " + Quote(arg);

    RunResult r = RunSession(strArgs, strScript, home);
    const std::string strOut =
        ReplaceAll(ReplaceAll(r.strOut, home.Path(), "@HOME@"), SourceDir(), "@SRC@");
    const std::string strExpected = strDir + t.szName + ".expected";
    const char* szUpdate = std::getenv("TATEBON_UPDATE_GOLDEN");
    if (szUpdate && std::string(szUpdate) == "1") WriteBytes(strExpected, strOut);
    EXPECT_EQ(r.nStatus, t.nStatus) << r.strErr;
    EXPECT_EQ(strOut, ReadBytes(strExpected));
}

INSTANTIATE_TEST_SUITE_P(Navigation, CliSessionTranscriptTest,
                         ::testing::Values(Transcript{"taps_turned", 0},
                                           Transcript{"taps_upright", 0}, Transcript{"wipe", 0},
                                           Transcript{"keys", 0}, Transcript{"unbound_keys", 0},
                                           Transcript{"ten_pages", 0}, Transcript{"goto", 0},
                                           Transcript{"one_page", 0}, Transcript{"empty_text", 0},
                                           Transcript{"no_book", 0}, Transcript{"reopen_last", 0},
                                           Transcript{"open_file", 0},
                                           Transcript{"new_and_exit", 0}),
                         [](const auto& p) { return std::string(p.param.szName); });

}  // namespace

namespace {

INSTANTIATE_TEST_SUITE_P(Rich, CliSessionTranscriptTest, ::testing::Values(Transcript{"rich", 0}),
                         [](const auto& p) { return std::string(p.param.szName); });

}  // namespace
