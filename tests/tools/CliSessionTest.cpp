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
#include "tests/platform/GoldenImage.h"
#include "tests/support/TestEnv.h"
#include "tests/tools/CliRunner.h"
#include "tools/tatebon-cli/CliProfile.h"
#include "tools/tatebon-cli/SessionHost.h"
#include "tools/tatebon-cli/SessionScript.h"

namespace {

// The path comes unquoted: callers that put it on a command line pass it through Quote first. The
// runs below keep the book's page in the profile under its bare file name, as Cur/sample.txt.
std::string Sample() {
    return SourceDir() + "/samples/sample.txt";
}

// ---- Script lines ----------------------------------------------------------------

struct LineCase {
    // A line as a script holds it. A few cases keep a trailing carriage return, as lines of a CRLF
    // script have.
    const char* szLine;
    // Optional members left empty mean that the line did not say. That differs from an empty text:
    // "expect-profile FONT/NAME=" expects an entry with an empty value, while "absent" leaves the
    // value without one. Likewise "text=" on an item asks for an empty text, and an item line
    // without it does not ask about the text.
    SessionLine expected;
};

// Compares the parsed line as a whole, so a case fails when the kind is right but one number, flag
// or optional member is not.
TEST(SessionScriptTest, ReadsEveryKindOfLine) {
    // Lines that end in free text keep it as written, inner and trailing blanks included: a shot's
    // file, a host record, a menu text or the goto text. Number lines drop blanks at both ends,
    // and 007 reads as decimal 7. An expect-profile line splits at its first slash and then at the
    // first equals sign after it: "Cur/a b=c.txt=-1" is section Cur, entry "a b", value
    // "c.txt=-1". With "absent" the rest of the name may hold a slash, as in Siori/a/b.txt.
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
        {"expect-profile FONT/BODY=120", ExpectProfileLine{u"FONT", u"BODY", u"120"}},
        {"expect-profile Cur/a b=c.txt=-1", ExpectProfileLine{u"Cur", u"a b", u"c.txt=-1"}},
        {"expect-profile FONT/NAME=", ExpectProfileLine{u"FONT", u"NAME", u""}},
        {"expect-profile Siori/a/b.txt absent", ExpectProfileLine{u"Siori", u"a/b.txt", {}}},
        {"expect-profile Cur/羅生門 .txt absent", ExpectProfileLine{u"Cur", u"羅生門 .txt", {}}},
        {"expect-item 32780 checked", ExpectItemLine{32780, true, {}, {}}},
        {"expect-item 32777 disabled unchecked", ExpectItemLine{32777, false, false, {}}},
        {"expect-item 32820 enabled text=11ポ => 12ポ ",
         ExpectItemLine{32820, {}, true, u"11ポ => 12ポ "}},
        {"expect-item 32794 text=", ExpectItemLine{32794, {}, {}, u""}},
        {"expect-relayouts 0", ExpectRelayoutsLine{0}},
        {"expect-relayouts 12", ExpectRelayoutsLine{12}},
        {"expect-host MessageBox information ok 「るび」",
         ExpectHostLine{"MessageBox information ok 「るび」"}},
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
        {"answer about ok", AboutAnswer{std::nullopt, std::nullopt, true}},
        {"answer about cancel", AboutAnswer{std::nullopt, std::nullopt, false}},
        {"answer about select \"DejaVu Sans\" ok", AboutAnswer{u"DejaVu Sans", std::nullopt, true}},
        {"answer about select  \"a \\\"b\\\\\" shift 1 cancel", AboutAnswer{u"a \"b\\", 1, false}},
        {"answer about shift 0 ok", AboutAnswer{std::nullopt, 0, true}},
        {"answer about select \"\" ok", AboutAnswer{u"", std::nullopt, true}},
        {"answer about select \"游ゴシック\" ok", AboutAnswer{u"游ゴシック", std::nullopt, true}},
        {"answer display ok", DisplayAnswer{std::nullopt, std::nullopt, true}},
        {"answer display gray 25 cancel", DisplayAnswer{25, std::nullopt, false}},
        {"answer display tap 159 23 ok", DisplayAnswer{std::nullopt, CPoint{159, 23}, true}},
        {"answer display gray 0 tap 0 0 ok", DisplayAnswer{0, CPoint{0, 0}, true}},
    };
    for (const LineCase& c : cases) {
        // Starts empty for each case, so a message can only come from the line just parsed.
        std::string strError;
        const std::optional<SessionLine> line = ParseSessionLine(c.szLine, &strError);
        EXPECT_EQ(strError, "") << c.szLine;
        // The optional is tested before it is read, because a refused line gives none; the case
        // then fails with its text instead of reading an empty optional.
        EXPECT_TRUE(line && *line == c.expected) << c.szLine;
    }
}

// A skipped line and a bad line both return no value. The error text tells them apart: empty means
// go on to the next line.
TEST(SessionScriptTest, SkipsBlankAndCommentLines) {
    for (const char* sz : {"", "   ", "\t", "\r", "# tap 1 2", "  #tap 1 2", "#"}) {
        // Filled beforehand, so the check below fails unless the parser clears the text itself; a
        // caller may reuse one string for a whole script.
        std::string strError = "left over";
        EXPECT_FALSE(ParseSessionLine(sz, &strError)) << sz;
        EXPECT_EQ(strError, "") << sz;
    }
}

// A message repeats the line, then a colon, then what was expected there. It is compared whole, so
// a change of wording in the parser has to be made here as well.
TEST(SessionScriptTest, BadLinesSayWhatWasExpected) {
    struct Case {
        const char* szLine;
        const char* szError;
    };
    // The cases sit on both sides of the limits: tap takes 99999 and refuses 100000, menu refuses
    // 0 and 65536, wait refuses 86400001. Signs, fractions and trailing letters make a number bad,
    // and names are case-sensitive. An unknown key or item state is named in the message, where a
    // wrong shape gets the command's usage. In the last case the carriage return is gone from the
    // message too, so "tap 1\r" reports "tap 1".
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
        {"expect-profile",
         "expect-profile: expected expect-profile SECTION/ENTRY=VALUE|SECTION/ENTRY absent"},
        {"expect-profile FONT",
         "expect-profile FONT: expected expect-profile SECTION/ENTRY=VALUE|SECTION/ENTRY absent"},
        {"expect-profile /BODY=1",
         "expect-profile /BODY=1: expected expect-profile SECTION/ENTRY=VALUE|SECTION/ENTRY "
         "absent"},
        {"expect-profile FONT/=1",
         "expect-profile FONT/=1: expected expect-profile SECTION/ENTRY=VALUE|SECTION/ENTRY "
         "absent"},
        {"expect-profile FONT/BODY",
         "expect-profile FONT/BODY: expected expect-profile SECTION/ENTRY=VALUE|SECTION/ENTRY "
         "absent"},
        {"expect-profile FONT/ absent",
         "expect-profile FONT/ absent: expected expect-profile SECTION/ENTRY=VALUE|SECTION/ENTRY "
         "absent"},
        {"expect-item 32780",
         "expect-item 32780: expected expect-item ID WORD..., WORD "
         "checked|unchecked|enabled|disabled|text=REST"},
        {"expect-item checked",
         "expect-item checked: expected expect-item ID WORD..., WORD "
         "checked|unchecked|enabled|disabled|text=REST"},
        {"expect-item 0 checked",
         "expect-item 0 checked: expected expect-item ID WORD..., WORD "
         "checked|unchecked|enabled|disabled|text=REST"},
        {"expect-item 32780 Checked", "expect-item 32780 Checked: unknown item state Checked"},
        {"expect-item 32780 grayed", "expect-item 32780 grayed: unknown item state grayed"},
        {"expect-item 32780 checked unchecked",
         "expect-item 32780 checked unchecked: item state given twice: unchecked"},
        {"expect-item 32780 enabled enabled",
         "expect-item 32780 enabled enabled: item state given twice: enabled"},
        {"expect-relayouts", "expect-relayouts: expected expect-relayouts N"},
        {"expect-relayouts -1", "expect-relayouts -1: expected expect-relayouts N"},
        {"expect-relayouts 1 2", "expect-relayouts 1 2: expected expect-relayouts N"},
        {"expect-host", "expect-host: expected expect-host TEXT"},
        {"answer", "answer: expected answer popup|goto|open|box|about|display ..."},
        {"answer menu 1", "answer menu 1: expected answer popup|goto|open|box|about|display ..."},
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
    // These share one message. The font name needs both quotes, select comes at most once and
    // before shift, shift takes 0 or 1, and ok or cancel must be the last word.
    const char* const badAbout[] = {
        "answer about",
        "answer about yes",
        "answer about select DejaVu ok",
        "answer about select \"DejaVu ok",
        "answer about select \"a\" select \"b\" ok",
        "answer about shift 2 ok",
        "answer about shift ok",
        "answer about shift 1 select \"a\" ok",
        "answer about ok now",
    };
    for (const char* sz : badAbout) {
        std::string strError;
        EXPECT_FALSE(ParseSessionLine(sz, &strError)) << sz;
        // Built from the line itself, which keeps the list above to the bare lines.
        EXPECT_EQ(strError, std::string(sz) +
                                ": expected answer about [select \"NAME\"] [shift 0|1] ok|cancel");
    }
    // The optional parts have a fixed order here too, gray before tap, and the line must end with
    // exactly one of ok and cancel. So "tap 1 2 gray 3 ok" is refused although both of its parts
    // are well formed.
    const char* const badDisplay[] = {
        "answer display",           "answer display gray ok",           "answer display gray -1 ok",
        "answer display tap 1 ok",  "answer display tap 1 2 gray 3 ok", "answer display gray 1",
        "answer display ok cancel",
    };
    for (const char* sz : badDisplay) {
        std::string strError;
        EXPECT_FALSE(ParseSessionLine(sz, &strError)) << sz;
        EXPECT_EQ(strError,
                  std::string(sz) + ": expected answer display [gray N] [tap X Y] ok|cancel");
    }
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
        // The key code, then the flags for Ctrl, Shift and Alt in that order: "Shift+Delete" sets
        // the second flag, "Alt+Backspace" the third.
        CKeyStroke key;
    };
    // Function keys count on from VK_F1, so F10 is VK_F1 + 9 and F12 is VK_F1 + 11. Letters and
    // digits use their character as the key code.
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
        // Goes through a whole "key NAME" line, so the names are checked as a script would give
        // them.
        const std::optional<SessionLine> line =
            ParseSessionLine(std::string("key ") + c.szName, &strError);
        EXPECT_EQ(strError, "") << c.szName;
        EXPECT_TRUE(line && *line == SessionLine{KeyLine{c.key}}) << c.szName;
    }
    // Modifiers must come in the order Ctrl, Shift, Alt, once each, joined by a plus and followed
    // by a key. Names are case-sensitive, letters are capitals, and a digit key is a single digit,
    // so "10" names none. The last one is a full-width letter, which is not the key P.
    for (const char* sz :
         {"space", "SPACE", "Return", "Esc", "Tab", "F0", "F13", "a", "AB", "10", "Ctrl+", "Ctrl",
          "Shift+Ctrl+A", "Alt+Ctrl+A", "Ctrl+Ctrl+A", "ctrl+A", "Ctrl-A", "+A", "Ｐ"}) {
        std::string strError;
        EXPECT_FALSE(ParseSessionLine(std::string("key ") + sz, &strError)) << sz;
        // The name is reported with its modifiers, so a wrong order shows in the message.
        EXPECT_EQ(strError, std::string("key ") + sz + ": unknown key " + sz);
    }
}

// ---- What the window says --------------------------------------------------------

TEST(SessionHostTest, SaysWhatTheReaderAsksAsItAsks) {
    // Collects what the host prints; the whole of it is compared at the end, which also fixes the
    // order of the lines.
    std::ostringstream out;
    CSessionHost host(480, 640, out);
    // The second argument is the script line the answer stands on. The host gives it back when
    // nothing has asked for the answer.
    host.QueueAnswer(BoxAnswer{IDYES}, 1);
    // Takes the one queued answer. The boxes after it find none: the ones with just an OK button
    // then give IDOK, the yes-or-no one IDNO.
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
    // With no folder to start from, the printed line is the bare word, without a blank after it.
    EXPECT_EQ(host.RunOpenDialog(""), std::nullopt);
    // A backslash is doubled and line breaks are written as \r and \n, so a text of several lines
    // still takes one line of output and can be told from one that holds a real backslash. A popup
    // prints its menu number and point, and then a second line with the choice.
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
    // The record also names the buttons, here yesno, which the printed line leaves out. The
    // expect-host lines of a script are matched against such records.
    EXPECT_EQ(host.Record()[0], "MessageBox question yesno 読了\\\\に\\r\\nする?");
    EXPECT_TRUE(host.UnusedAnswerLines().empty());
}

// Answers wait in a queue for each kind of question, so a message box takes the oldest box answer
// even when answers of other kinds were queued between.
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

// The queued answers come back as the dialogs' results, each kind from its own queue, while the
// output shows what was asked.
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
    // The text comes back with its blanks: the host passes on what would have been typed and
    // leaves its reading to the caller.
    EXPECT_EQ(host.RunGotoDialog(u"1/22", 1, 22, 1), u" 12 ");
    EXPECT_EQ(host.RunOpenDialog("/b"), "/b/a.txt");
    // A queued cancel gives the same result as having no answer, but it is used up, which is why
    // no line is left over at the end.
    EXPECT_EQ(host.RunGotoDialog(u"1/22", 1, 22, 1), std::nullopt);
    // For goto and open the output holds the question alone; a popup is the one here that also
    // prints what was chosen.
    EXPECT_EQ(out.str(), "popup 132 390 266\nchose 32825\ngoto 1/22\nopen /b\ngoto 1/22\n");
    EXPECT_TRUE(host.UnusedAnswerLines().empty());
}

// ---- The profile of a run --------------------------------------------------------

class StartupProfileTest : public ::testing::Test {
protected:
    // The application's profile outlasts a single test, so it is reset on both sides: nothing left
    // by another test is read here, and nothing set here reaches the next one.
    void SetUp() override { ResetAppProfile(); }
    // Runs before m_home is destroyed, so the profile is let go while its folder is still there.
    void TearDown() override { ResetAppProfile(); }
    // Built before SetUp runs. The files of the tests lie in it, and so does the configuration
    // folder that must stay without a profile.
    CTempHome m_home;
};

// Without bWrite the run works on a copy: it sees the file's values, the sets and its own writes,
// and the file keeps its bytes.
TEST_F(StartupProfileTest, TheRunsWritesOutliveTheApplicationsReopening) {
    const std::string own = m_home.File("own.ini");
    WriteBytes(own, "[FONT]\nBODY=120\n");
    ProfileOptions o;
    o.strFile = own;
    // SECTION/ENTRY=VALUE, the form that --set takes on the command line.
    o.sets = {"PAGE/NO_ACTION=1"};
    // Declared outside the block, because the folder is looked for again once the profile object
    // is gone.
    std::string strFolder;
    {
        // Must come before SetRegistryKey, which then opens the profile prepared here.
        CStartupProfile profile(o);
        strFolder = profile.CopyFolder();
        ASSERT_NE(strFolder, "");
        SetRegistryKey(kProfileCompany);  // as the application starts
        EXPECT_EQ(GetProfileInt(u"PAGE", u"NO_ACTION", 0), 1);
        // The default of 100 differs from the file's 120, so a copy that lacks the file's values
        // is noticed.
        EXPECT_EQ(GetProfileInt(u"FONT", u"BODY", 100), 120);
        WriteProfileInt(u"Cur", u"a.txt", 3);
        // Opens the profile a second time. Reading 3 afterwards shows that the write went
        // somewhere the reopened profile finds it.
        SetRegistryKey(kProfileCompany);
        EXPECT_EQ(GetProfileInt(u"Cur", u"a.txt", 0), 3);
        // Called while the profile object still lives; leaving the block afterwards removes the
        // copy.
        EXPECT_TRUE(FinishProfile(o));
    }
    // Neither the set nor the page written during the run has reached the file.
    EXPECT_EQ(ReadBytes(own), "[FONT]\nBODY=120\n");
    EXPECT_FALSE(std::filesystem::exists(strFolder));

    // The user's profile, not there: it stays away.
    o.strFile.clear();
    {
        CStartupProfile profile(o);
        SetRegistryKey(kProfileCompany);
        // The sets count even where there is no file to start from.
        EXPECT_EQ(GetProfileInt(u"PAGE", u"NO_ACTION", 0), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(m_home.ConfigHome() + "/Rinza"));
}

// With bWrite there is no copy, and both the sets and the run's writes end up in the named file,
// which does not exist beforehand.
TEST_F(StartupProfileTest, WritingRunsUseTheProfileItself) {
    const std::string own = m_home.File("own.ini");
    ProfileOptions o;
    o.strFile = own;
    o.sets = {"PAGE/NO_ACTION=1"};
    o.bWrite = true;
    {
        CStartupProfile profile(o);
        // An empty name is how the object says that it made no copy.
        EXPECT_EQ(profile.CopyFolder(), "");
        SetRegistryKey(kProfileCompany);
        WriteProfileInt(u"Cur", u"a.txt", 3);
        EXPECT_TRUE(FinishProfile(o));
    }
    // Compared byte for byte, so the order of the sections, the blank line between them and the
    // final line feed count as well.
    EXPECT_EQ(ReadBytes(own), "[Cur]\na.txt=3\n\n[PAGE]\nNO_ACTION=1\n");
}

// ---- Runs of the command ---------------------------------------------------------

RunResult RunSession(const std::string& strArgs, const std::string& strScript,
                     const CTempHome& home) {
    // Runs in the same home overwrite this file, so they have to follow one another. The arguments
    // must arrive quoted for the shell; the script needs no quoting because it goes in as standard
    // input.
    const std::string strFile = home.File("script.txt");
    WriteBytes(strFile, strScript);
    return RunCli("session " + strArgs + " < " + Quote(strFile));
}

// A book that can't be read ends with status 1, a wrong argument with 2. In both cases standard
// output stays empty, without even the line for the first page.
TEST(CliSessionTest, UnusableBooksAndBadArgumentsEndTheRunBeforeItStarts) {
    CTempHome home;
    struct Case {
        std::string strArgs;
        int nStatus;
        std::string strErr;
    };
    const std::string missing = home.File("none.txt");
    // The second case names a folder, which exists but can't be read as a book. The error texts
    // are parts of the messages, because the full ones hold paths or further wording.
    for (const Case& c : {Case{Quote(missing), 1, "tatebon-cli: cannot read "},
                          Case{Quote(home.Path()), 1, "tatebon-cli: cannot read "},
                          Case{Quote(Sample()) + " --client 0x5", 2, "--client takes WxH"},
                          Case{Quote(Sample()) + " --client 640", 2, "--client takes WxH"},
                          Case{Quote(Sample()) + " --set NOSLASH=1", 2, "SECTION/ENTRY=VALUE"}}) {
        RunResult r = RunSession(c.strArgs, "tap 1 1\n", home);
        // The error output goes with the failure, since a wrong status alone does not say what the
        // command objected to.
        EXPECT_EQ(r.nStatus, c.nStatus) << c.strArgs << "\n" << r.strErr;
        EXPECT_NE(r.strErr.find(c.strErr), std::string::npos) << c.strArgs << "\n" << r.strErr;
        EXPECT_EQ(r.strOut, "") << c.strArgs;
    }
    // The message must name the file as well, not just say that reading failed.
    EXPECT_NE(RunSession(Quote(missing), "", home).strErr.find(missing), std::string::npos);
}

// A line that can't be run ends the session there with status 2, and no "end page" line is
// printed. An expectation or answer that fails is reported, the script runs on to its end, and the
// status is 1.
TEST(CliSessionTest, BadLinesStopAtOnceAndFailuresAtTheEnd) {
    CTempHome home;
    struct Case {
        // Shown when a case fails; it has no part in the run.
        const char* szName;
        std::string strArgs;
        std::string strScript;
        int nStatus;
        // All of standard output. A page line appears when a page is shown, and the closing line
        // gives the current and the last page, counted from 0.
        std::string strOut;
        // All of the error output, in the order of the script's lines, so an expectation that
        // should hold but does not shows up here as an extra line.
        std::string strErr;
    };
    const std::string sample = Quote(Sample());
    // The folders in this path don't exist, so the picture can't be written. It stays unquoted
    // because it goes into the script, where shot takes the rest of the line.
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
        // The test's fonts have no such family: that chooser is cancelled, the run goes on.
        {"UnknownFamily", sample,
         "answer about select \"Nope\\\"\" shift 0 ok\nmenu 57664\nmenu 32771\n", 1,
         "page 0\nabout none shift 1\npage 1\nend page 1 last 5\n",
         "session: line 1: no font family Nope\"\n"},
        {"ShotNotWritten", sample, "shot " + shot + "\n", 1, "page 0\nend page 0 last 5\n",
         "session: line 1: cannot write " + shot + "\n"},
        // Each expect-... passes on what is so and fails on anything else.
        {"FailedProfile", sample + " --set FONT/BODY=120 --set \"Cur/a b.txt=3\"",
         "expect-profile FONT/BODY=120\nexpect-profile FONT/BODY=12\n"
         "expect-profile FONT/BODY absent\nexpect-profile FONT/RUBY absent\n"
         "expect-profile FONT/RUBY=60\nexpect-profile Cur/a b.txt=3\n"
         "menu 32771\nexpect-profile Cur/sample.txt=1\nexpect-profile Cur/sample.txt=0\n",
         1, "page 0\npage 1\nend page 1 last 6\n",
         "session: line 2: expected FONT/BODY=12, got 120\n"
         "session: line 3: expected FONT/BODY absent, got 120\n"
         "session: line 5: expected FONT/RUBY=60, got absent\n"
         "session: line 9: expected Cur/sample.txt=0, got 1\n"},
        {"FailedItem", sample,
         "expect-item 32772 disabled unchecked\nexpect-item 32772 enabled\n"
         "expect-item 32771 enabled text=次のページ\nexpect-item 32771 checked\n"
         "expect-item 32771 text=次のページ \nexpect-item 65000 disabled text=\n"
         "expect-item 65000 enabled\n",
         1, "page 0\nend page 0 last 5\n",
         "session: line 2: item 32772 is unchecked disabled text=前のページ\n"
         "session: line 4: item 32771 is unchecked enabled text=次のページ\n"
         "session: line 5: item 32771 is unchecked enabled text=次のページ\n"
         "session: line 7: item 65000 is unchecked disabled text=\n"},
        {"FailedRelayouts", sample, "expect-relayouts 1\nexpect-relayouts 0\nexpect-relayouts 2\n",
         1, "page 0\nend page 0 last 5\n",
         "session: line 2: expected 0 re-layouts, got 1\n"
         "session: line 3: expected 2 re-layouts, got 1\n"},
        // Each check looks only at what happened since the one before.
        {"FailedHost", sample,
         "expect-host TitlePopup 2 \nexpect-host TitlePopup\nmenu 32771\n"
         "expect-host SetTimer 198 200\nexpect-host SetTimer 198 200\nexpect-host x\n",
         1, "page 0\npage 1\nend page 1 last 5\n",
         "session: line 2: no host record since the last expect-host begins with TitlePopup\n"
         "session: line 5: no host record since the last expect-host begins with SetTimer 198 "
         "200\n"
         "session: line 6: no host record since the last expect-host begins with x\n"},
    };
    // The cases share one home, but the sets and page turns of one don't reach the next: none of
    // them asks for a written profile.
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
    // The book after the settings: each --set takes one value, so it isn't read as one.
    RunResult r = RunSession("--set Cur/sample.txt=5 --set PAGE/NO_ACTION=1 " + Quote(Sample()),
                             "shot " + sessionShot + "\n", home);
    // Stops here on failure, because the picture read below exists only if the run wrote it.
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    // The run opens at page 5 straight away: the session takes its first page from the book's Cur
    // entry, while show is given it as --page.
    EXPECT_EQ(r.strOut, "page 5\nend page 5 last 5\n");
    r = RunCli("show " + Quote(Sample()) + " --page 5 --set PAGE/NO_ACTION=1 --out " +
               Quote(showShot));
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    CBitmap session, show;
    ASSERT_TRUE(ReadPng(sessionShot, &session));
    ASSERT_TRUE(ReadPng(showShot, &show));
    // The sizes are settled before the pixels are compared, as the loop uses these numbers as its
    // bounds. Without --client the window is 480 x 640.
    ASSERT_EQ(session.Width(), 480);
    ASSERT_EQ(session.Height(), 640);
    ASSERT_EQ(show.Width(), 480);
    ASSERT_EQ(show.Height(), 640);
    // Counted instead of checked one by one, so a difference gives a single failure with its size
    // and not up to 307200 of them.
    int nDiffering = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 480; ++x)
            nDiffering += session.GetPixel(x, y) != show.GetPixel(x, y);
    EXPECT_EQ(nDiffering, 0);
}

// The same arguments and script run first without and then with --write-profile, so the difference
// in the file comes from that switch.
TEST(CliSessionTest, AskedForItWritesTheProfileElseLeavesItAlone) {
    CTempHome home;
    const std::string own = home.File("own.ini");
    const std::string args = Quote(Sample()) + " --set PAGE/NO_ACTION=1 --profile " + Quote(own);
    RunResult r = RunSession(args, "menu 32771\nmenu 32771\n", home);
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    // The profile named by --profile was not there before, and a run that does not write must not
    // create it.
    EXPECT_FALSE(std::filesystem::exists(own));
    r = RunSession(args + " --write-profile", "menu 32771\nmenu 32771\n", home);
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    CProfileStore profile(own, false);
    // Two turns from page 0 lead to page 2. The default of -1 is no page, so a missing entry can't
    // pass for a stored one.
    EXPECT_EQ(profile.GetInt(u"Cur", u"sample.txt", -1), 2);
    EXPECT_EQ(profile.GetInt(u"PAGE", u"NO_ACTION", 0), 1);
    // A bad line stops the run; what ran before it is kept. The run starts where the last
    // one was left.
    r = RunSession(args + " --write-profile", "menu 32771\nbad\n", home);
    EXPECT_EQ(r.nStatus, 2);
    // Page 2 is read back from the profile that the run before wrote. There is no "end page" line,
    // as with other sessions that end on a bad line.
    EXPECT_EQ(r.strOut, "page 2\npage 3\n");
    // Page 3 was reached before the bad line and is stored although the status was 2.
    EXPECT_EQ(CProfileStore(own, false).GetInt(u"Cur", u"sample.txt", -1), 3);
}

// Three runs of one script: the first may not write and changes nothing, the second makes the
// association, the third takes it back.
TEST(CliSessionTest, TheAssociationChangesTheFilesOnlyWithAWrittenProfile) {
    CTempHome home;
    const std::string strList = home.ConfigHome() + "/mimeapps.list";
    const std::string strEntry = home.DataHome() + "/applications/tatebon.desktop";
    // CRLF line ends and the closing semicolon are there on purpose: the list must keep its line
    // ends when changed, and get exactly these bytes back at the end.
    const std::string strBefore = "[Default Applications]\r\ntext/plain=gedit.desktop;\r\n";
    WriteBytes(strList, strBefore);
    // The answer has to stand before the menu line, because it must be waiting when the command
    // asks its question.
    const std::string strAssociate = "answer box yes\nmenu 32826\n";

    RunResult r = RunSession(Quote(Sample()), strAssociate, home);
    // Being refused for want of a written profile is told on the error output, but it is not a
    // failure of the script: the status stays 0.
    EXPECT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(r.strErr, "tatebon: the association needs a written profile (--write-profile)\n");
    EXPECT_EQ(ReadBytes(strList), strBefore);
    EXPECT_FALSE(std::filesystem::exists(strEntry));

    r = RunSession(Quote(Sample()) + " --write-profile", strAssociate, home);
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    // The program takes the place of the earlier one in the text/plain entry, and the line ends
    // are still CRLF.
    EXPECT_EQ(ReadBytes(strList), "[Default Applications]\r\ntext/plain=tatebon.desktop\r\n");
    // The entry starts the program that ran: tatebon-cli here.
    const std::string strProgram =
        std::filesystem::canonical(BinaryDir() + "/tools/tatebon-cli").string();
    // The expected path is canonical, so the entry must name the program without symbolic links or
    // relative parts, however the test's build folder was given.
    EXPECT_NE(ReadBytes(strEntry).find("Exec=" + strProgram + " %f\n"), std::string::npos)
        << ReadBytes(strEntry);
    // No --profile was given, so the run wrote to the usual place, which ProfilePath finds. TXT is
    // 1 while the association stands; the default of -1 would show a missing entry.
    EXPECT_EQ(CProfileStore(ProfilePath(u"Rinza", u"Tatebon"), false).GetInt(u"FILE", u"TXT", -1),
              1);

    // The same command and answer now undo it, because the profile written by the run before says
    // that the association is there.
    r = RunSession(Quote(Sample()) + " --write-profile", strAssociate, home);
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    // The earlier program is back with its semicolon, and the desktop entry is gone.
    EXPECT_EQ(ReadBytes(strList), strBefore);
    EXPECT_FALSE(std::filesystem::exists(strEntry));
    EXPECT_EQ(CProfileStore(ProfilePath(u"Rinza", u"Tatebon"), false).GetInt(u"FILE", u"TXT", -1),
              0);
}

// A face chosen in the font chooser counts from the next re-layout: the page stays as it
// was, pixel for pixel, until line spacing is toggled on and off again. "DejaVu Sans"
// has no kanji: its Latin letters and the Japanese fallback's kanji, in cells of 亀's
// advance by DejaVu's own line height.
TEST(CliSessionTest, AChosenFaceWaitsForTheNextRelayout) {
    CTempHome home;
    // Three pictures of the same page: with the old face, after the choice, and after the
    // re-layouts.
    const std::string before = home.File("before.png"), chosen = home.File("chosen.png"),
                      relaid = home.File("relaid.png");
    // The answer is queued before menu 57664 opens the chooser. The profile has the new name at
    // once, yet the count stays at 1, the layout the session started with. Menu 32785 twice adds
    // two re-layouts, making 3, and puts line spacing back as it was, so what differs in the last
    // picture comes from the face and not from the spacing.
    const std::string strScript = "shot " + before +
                                  "\n"
                                  "answer about select \"DejaVu Sans\" ok\n"
                                  "menu 57664\n"
                                  "expect-profile FONT/NAME=DejaVu Sans\n"
                                  "expect-relayouts 1\n"
                                  "shot " +
                                  chosen +
                                  "\n"
                                  "menu 32785\n"
                                  "menu 32785\n"
                                  "expect-relayouts 3\n"
                                  "shot " +
                                  relaid + "\n";
    RunResult r = RunSession(Quote(Sample()) + " --set PAGE/NO_ACTION=1", strScript, home);
    ASSERT_EQ(r.nStatus, 0) << r.strErr;
    EXPECT_EQ(r.strOut.find("about DejaVu Sans shift 1\n"), r.strOut.find("about"));
    CBitmap a, b, c;
    ASSERT_TRUE(ReadPng(before, &a));
    ASSERT_TRUE(ReadPng(chosen, &b));
    ASSERT_TRUE(ReadPng(relaid, &c));
    // The loop runs over the size of the first picture, so the second must have the same before
    // its pixels are read.
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    int nUnchanged = 0, nChanged = 0;  // differing pixels: before the re-layout, after
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            nUnchanged += a.GetPixel(x, y) != b.GetPixel(x, y);
            nChanged += a.GetPixel(x, y) != c.GetPixel(x, y);
        }
    EXPECT_EQ(nUnchanged, 0);
    // Well above zero, so a few stray pixels don't count as a changed face.
    EXPECT_GT(nChanged, 1000);
    // The stored picture is for the re-laid page; the one taken right after the choice is already
    // held to the first.
    ExpectMatchesGolden(c, "session/dejavu_sans", 200);
}

// ---- Transcripts -----------------------------------------------------------------

// A transcript: tests/tools/data/session/NAME.txt is the script, its first line
// "# tatebon-cli session ARGS" the command's arguments (a double-quoted word may hold
// spaces), and NAME.expected the reviewed stdout. @SRC@ stands for the source folder,
// @HOME@ for the test's home, which holds books more: short.txt (a single page),
// empty.txt (no text), notes.txt (one page with three note references, two of them
// with their note lines), finished.txt (a copy of the sample, to rename or delete),
// and lines.txt and renamed.txt, the same 400 lines of 30 kanji and a line feed (31
// code units), a column each while a column holds 30 cells: at 480 x 640 and the
// default size (grid 29 x 35) page p holds lines 29p to 29p + 28; and a mimeapps.list
// naming gedit.desktop for text/plain. TATEBON_UPDATE_GOLDEN=1 rewrites the expected
// outputs.
struct Transcript {
    // The common name of the two files, and also the last part of the test's name. GoogleTest
    // takes only letters, digits and underscores there, and no name twice in a suite.
    const char* szName;
    // The exit status expected of the run; a failed expect line in the script would make it 1.
    int nStatus;
};

// Goes on behind the text just put in, so a replacement that contains the searched text is not
// replaced again and the loop ends: "a" to "aa" in "ba" gives "baa" and stops. The searched text
// must not be empty, since an empty one is found at every position.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t i = s.find(from); i != std::string::npos; i = s.find(from, i + to.size()))
        s.replace(i, from.size(), to);
    return s;
}

// Splits at spaces outside double quotes and drops the quotes: --set "Cur/a b=3" x gives the three
// words --set, Cur/a b=3 and x. A quote can't be part of a word, and a tab does not split.
std::vector<std::string> SplitArgs(const std::string& s) {
    std::vector<std::string> args;
    std::string word;
    // bInWord is kept apart from the word's text so that a pair of quotes with nothing between
    // them still gives an empty word.
    bool bQuoted = false, bInWord = false;
    for (char c : s) {
        if (c == '"') {
            bQuoted = !bQuoted;
            bInWord = true;
        } else if (c == ' ' && !bQuoted) {
            // Spaces in a row find no word begun and add nothing.
            if (bInWord) args.push_back(word);
            word.clear();
            bInWord = false;
        } else {
            word += c;
            bInWord = true;
        }
    }
    // The last word has no space behind it to end it. If a quote is left open, the rest of the
    // line is one word.
    if (bInWord) args.push_back(word);
    return args;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Transcript. Failures then show the name instead of the object's bytes.
void PrintTo(const Transcript& t, std::ostream* os) {
    *os << t.szName;
}

// Adds nothing to the base: each value of the suites below makes one test, and the test body
// builds its own home, so transcripts can run in any order.
class CliSessionTranscriptTest : public ::testing::TestWithParam<Transcript> {};

// Fills a home, puts real paths into the script, runs it with the arguments of its first line, and
// turns the paths in the output back before comparing it.
TEST_P(CliSessionTranscriptTest, MatchesTheReviewedTranscript) {
    const Transcript& t = GetParam();
    CTempHome home;
    // The books are written as Shift_JIS, converted from the UTF-8 literals here.
    WriteBytes(home.File("short.txt"), Sjis("短い本\n作者\n\n本文。\n"));
    WriteBytes(home.File("empty.txt"), "");
    std::string strLines;
    for (int i = 0; i < 400; ++i)
        strLines += "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十\n";
    // Two files with the same bytes under different names, which lets a script tell what goes by a
    // book's name from what goes by its text.
    WriteBytes(home.File("lines.txt"), Sjis(strLines));
    WriteBytes(home.File("renamed.txt"), Sjis(strLines));
    // This book has CRLF line ends, where the others written here have plain line feeds. The third
    // reference, 9, is the one without a note line.
    WriteBytes(home.File("notes.txt"), Sjis("注の本\r\n作者\r\n本文（※1）と（※2）と（※9）。\r\n"
                                            "※1　一つ目の注\r\n※2　二つ目の注\r\n"));
    // A copy, so that the scripts that rename or delete the finished book leave the sample in the
    // source folder alone.
    WriteBytes(home.File("finished.txt"), ReadBytes(Sample()));
    WriteBytes(home.ConfigHome() + "/mimeapps.list",
               "[Default Applications]\ntext/plain=gedit.desktop;\n");
    const std::string strDir = SourceDir() + "/tests/tools/data/session/";
    // Applied to the whole script before its first line is taken apart, so the placeholders work
    // in the arguments as well as in the lines.
    auto resolve = [&](const std::string& s) {
        return ReplaceAll(ReplaceAll(s, "@SRC@", SourceDir()), "@HOME@", home.Path());
    };
    const std::string strScript = resolve(ReadBytes(strDir + t.szName + ".txt"));
    const std::string kHeader = "# tatebon-cli session";
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the script begins with the header. The text after it is cut by the header's length, so the
    // run must not go on without it.
    ASSERT_EQ(strScript.rfind(kHeader, 0), 0u) << t.szName;
    std::string strArgs;
    // Takes what follows the header up to the line's end: the header has 21 characters, so with
    // the line feed at position 30 that is 9 characters. The words are split first and then quoted
    // one by one, so one with spaces reaches the command as one argument.
    for (const std::string& arg :
         SplitArgs(strScript.substr(kHeader.size(), strScript.find('\n') - kHeader.size())))
        strArgs += " " + Quote(arg);

    // The script goes in with its first line, which the session skips as a comment. That keeps the
    // line numbers in messages the same as in the file.
    RunResult r = RunSession(strArgs, strScript, home);
    // The home is replaced first, so its paths would read @HOME@ even if it lay inside the source
    // folder. Without this the expected output would hold paths that differ between machines and
    // runs.
    const std::string strOut =
        ReplaceAll(ReplaceAll(r.strOut, home.Path(), "@HOME@"), SourceDir(), "@SRC@");
    const std::string strExpected = strDir + t.szName + ".expected";
    const char* szUpdate = std::getenv("TATEBON_UPDATE_GOLDEN");
    // Just the value 1 turns this on. The new output is written before the comparison, which then
    // agrees with it, while the exit status below is still checked.
    if (szUpdate && std::string(szUpdate) == "1") WriteBytes(strExpected, strOut);
    // The error output is shown on failure but not compared; the transcript covers standard
    // output.
    EXPECT_EQ(r.nStatus, t.nStatus) << r.strErr;
    EXPECT_EQ(strOut, ReadBytes(strExpected));
}

// The last argument names each test after its transcript instead of its index, so a single one can
// be picked with a filter.
INSTANTIATE_TEST_SUITE_P(
    Navigation, CliSessionTranscriptTest,
    ::testing::Values(Transcript{"taps_turned", 0}, Transcript{"taps_upright", 0},
                      Transcript{"wipe", 0}, Transcript{"keys", 0}, Transcript{"unbound_keys", 0},
                      Transcript{"ten_pages", 0}, Transcript{"goto", 0}, Transcript{"one_page", 0},
                      Transcript{"empty_text", 0}, Transcript{"no_book", 0},
                      Transcript{"reopen_last", 0}, Transcript{"open_file", 0},
                      Transcript{"new_and_exit", 0}, Transcript{"display_settings", 0},
                      Transcript{"font_chooser", 0}, Transcript{"notes", 0}),
    [](const auto& p) { return std::string(p.param.szName); });

// A further suite on the same fixture needs its own prefix; the prefix sets the full names of its
// tests apart from the others.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliSessionTranscriptTest,
    ::testing::Values(Transcript{"settings", 0}, Transcript{"font_sizes", 0},
                      Transcript{"font_size_default", 0}, Transcript{"font_size_limits", 0},
                      Transcript{"font_size_largest", 0}, Transcript{"bookmarks", 0},
                      Transcript{"bookmark_old_profile", 0}, Transcript{"bookmark_beyond", 0},
                      Transcript{"bookmark_renamed", 0}),
    [](const auto& p) { return std::string(p.param.szName); });
// These scripts work on the home's finished.txt and mimeapps.list, which are made anew for each
// test, so what one renames, deletes or changes is there again for the next.
INSTANTIATE_TEST_SUITE_P(Finishing, CliSessionTranscriptTest,
                         ::testing::Values(Transcript{"finished_rename", 0},
                                           Transcript{"finished_delete", 0},
                                           Transcript{"associate", 0}),
                         [](const auto& p) { return std::string(p.param.szName); });

}  // namespace

namespace {

// An unnamed namespace opened again in the same source file is the same one, so the fixture and
// Transcript are found here without qualification.
INSTANTIATE_TEST_SUITE_P(Rich, CliSessionTranscriptTest, ::testing::Values(Transcript{"rich", 0}),
                         [](const auto& p) { return std::string(p.param.szName); });

}  // namespace
