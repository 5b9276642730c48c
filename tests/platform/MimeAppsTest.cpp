// tests/platform/MimeAppsTest.cpp: the text-file association's edits of mimeapps.list
// and its desktop entry, byte for byte, and the writing of both files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Files.h"
#include "platform/MimeApps.h"
#include "tests/support/TestEnv.h"

namespace {

using namespace mimeapps;

// Sends mimeapps.list contents through association and undo and expects the old bytes back, first
// as strings and then as files. On strings, Associate returns the new bytes, a mask of what it
// added and the line it replaced, and Undo needs all three to reverse the edit. On disk,
// PlanAssociate works out the changes without writing, Apply writes the desktop entry and then the
// list, and PlanUndo takes the saved entry, saved line and mask from the earlier plan. One table
// of inputs drives both routes; the later tests cover refusals, rollback, symbolic links and file
// modes.
struct RoundTrip {
    const char* szName;
    const char* szBefore;  // fixture escapes; null: the file is missing
    const char* szAssociated;
    // The mask tells Undo how many bytes to take away. For "[A]\r\nk=v" it holds kMadeNewline and
    // kMadeCrLf, so two bytes go after k=v; for "x=1\r" kMadeCrLf is absent and one byte goes,
    // although both results show CR LF at that place.
    unsigned nMade;
    // The replaced text/plain line with its blanks but without its line end, or "" where none was
    // replaced. It is compared as it stands, without UnescapeFixture.
    const char* szPrevious;
};

// A new group goes at the end of the file, while in an existing group our line goes straight after
// the header. A text/plain line already in that group is replaced where it stands.
const RoundTrip kRoundTrips[] = {
    {"Absent", nullptr, "[Default Applications]\ntext/plain=tatebon.desktop\n",
     kMadeFile | kMadeGroup, ""},
    {"EmptyFile", "", "[Default Applications]\ntext/plain=tatebon.desktop\n", kMadeGroup, ""},
    {"OtherGroupsOnly", "[Added Associations]\ntext/html=firefox.desktop;\n",
     "[Added Associations]\ntext/html=firefox.desktop;\n[Default Applications]\n"
     "text/plain=tatebon.desktop\n",
     kMadeGroup, ""},
    {"OtherGroupWithoutLastLineEnd", "[Added Associations]\ntext/html=a.desktop;",
     "[Added Associations]\ntext/html=a.desktop;\n[Default Applications]\n"
     "text/plain=tatebon.desktop\n",
     kMadeGroup | kMadeNewline, ""},
    {"GroupWithoutTextPlain", "# mine\n[Default Applications]\nimage/png=eog.desktop\n",
     "# mine\n[Default Applications]\ntext/plain=tatebon.desktop\nimage/png=eog.desktop\n", 0, ""},
    {"GroupHeaderLastWithoutEnd", "[Default Applications]",
     "[Default Applications]\ntext/plain=tatebon.desktop\n", kMadeNewline, ""},
    {"TextPlainGedit", "[Default Applications]\ntext/plain=gedit.desktop;\nimage/png=eog.desktop\n",
     "[Default Applications]\ntext/plain=tatebon.desktop\nimage/png=eog.desktop\n", 0,
     "text/plain=gedit.desktop;"},
    {"TextPlainSpacedAsItStood", "[Default Applications]\n  text/plain = gedit.desktop;  \n",
     "[Default Applications]\ntext/plain=tatebon.desktop\n", 0, "  text/plain = gedit.desktop;  "},
    {"TextPlainInAnotherGroupStays",
     "[Added Associations]\ntext/plain=a.desktop;\n[Default Applications]\nx/y=b.desktop\n",
     "[Added Associations]\ntext/plain=a.desktop;\n[Default Applications]\n"
     "text/plain=tatebon.desktop\nx/y=b.desktop\n",
     0, ""},
    {"CrLf", "[Added Associations]\r\ntext/html=a.desktop;\r\n",
     "[Added Associations]\r\ntext/html=a.desktop;\r\n[Default Applications]\r\n"
     "text/plain=tatebon.desktop\r\n",
     kMadeGroup, ""},
    {"CrLfReplaced", "[Default Applications]\r\ntext/plain=gedit.desktop\r\n",
     "[Default Applications]\r\ntext/plain=tatebon.desktop\r\n", 0, "text/plain=gedit.desktop"},
    {"CrLfWithoutLastLineEnd", "[A]\r\nk=v",
     "[A]\r\nk=v\r\n[Default Applications]\r\ntext/plain=tatebon.desktop\r\n",
     kMadeGroup | kMadeNewline | kMadeCrLf, ""},
    // The LF added after a lone CR reads as CR LF; undo takes away the LF alone.
    {"LoneCrAtTheEnd", "x=1\r", "x=1\r\n[Default Applications]\ntext/plain=tatebon.desktop\n",
     kMadeGroup | kMadeNewline, ""},
    {"ReplacedLastLineEndingInALoneCr", "[Default Applications]\ntext/plain=a.desktop\r",
     "[Default Applications]\ntext/plain=tatebon.desktop", 0, "text/plain=a.desktop\r"},
    {"LineEndOfTheFirstLine", "# a\r\n[Default Applications]\nx/y=z\n",
     "# a\r\n[Default Applications]\ntext/plain=tatebon.desktop\r\nx/y=z\n", 0, ""},
    {"EntriesBeforeAnyGroup", "x=1", "x=1\n[Default Applications]\ntext/plain=tatebon.desktop\n",
     kMadeGroup | kMadeNewline, ""},
    // An LF added after a last line that ends in a CR makes a CR LF; undo keeps the CR.
    {"NothingButACr", "\r", "\r\n[Default Applications]\ntext/plain=tatebon.desktop\n",
     kMadeGroup | kMadeNewline, ""},
    {"GroupHeaderEndingInCr", "x=1\n[Default Applications]\r",
     "x=1\n[Default Applications]\r\ntext/plain=tatebon.desktop\n", kMadeNewline, ""},
    {"CrAfterCrLfFile", "a=1\r\nb=2\r",
     "a=1\r\nb=2\r\r\n[Default Applications]\r\n"
     "text/plain=tatebon.desktop\r\n",
     kMadeGroup | kMadeNewline | kMadeCrLf, ""},
    {"CrInsideTheTextPlainLine", "[Default Applications]\ntext/plain=a\rb.desktop\n",
     "[Default Applications]\ntext/plain=tatebon.desktop\n", 0, "text/plain=a\rb.desktop"},
    {"Utf8AndBlanks", "# 日本語\n\n \t\n[Default Applications]\n",
     "# 日本語\n\n \t\n[Default Applications]\ntext/plain=tatebon.desktop\n", 0, ""},
};

// Holds no state of its own; it only lets each row run through both TEST_P bodies below.
class MimeAppsRoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

// Works on strings alone, so a failure here lies in the editing and not in the file handling.
// TextPlainGedit, for example, must report mask 0 and the gedit line with its semicolon, since
// Undo can recover that text from nowhere else.
TEST_P(MimeAppsRoundTripTest, AssociateThenUndoGivesTheBytesBack) {
    const RoundTrip& c = GetParam();
    // A missing file and an empty one both become "", so the second argument of Associate is what
    // tells them apart: the output is the same, but only the missing file gets kMadeFile.
    const std::string before = c.szBefore ? UnescapeFixture(c.szBefore) : std::string();
    const auto associated = Associate(before, c.szBefore != nullptr);
    // Checked before std::get, which would throw on a Refusal and hide which expectation failed.
    ASSERT_TRUE(std::holds_alternative<Associated>(associated));
    const Associated& a = std::get<Associated>(associated);
    EXPECT_EQ(a.strBytes, UnescapeFixture(c.szAssociated));
    EXPECT_EQ(a.nMade, c.nMade);
    EXPECT_EQ(a.strPrevious, c.szPrevious);
    EXPECT_FALSE(a.bAlreadyOurs);

    const auto undone = Undo(a.strBytes, a.strPrevious, a.nMade);
    ASSERT_TRUE(std::holds_alternative<Undone>(undone));
    const Undone& u = std::get<Undone>(undone);
    // Only a file that association created may be removed. EmptyFile must come back as a file of
    // no bytes, not vanish.
    EXPECT_EQ(u.bRemoveFile, c.szBefore == nullptr);
    if (c.szBefore) {
        EXPECT_EQ(u.strBytes, before);
    }
}

// Repeats the rows on disk, where it also matters whether a file exists afterwards and whether the
// desktop entry goes away again.
TEST_P(MimeAppsRoundTripTest, TheFilesComeBackThroughThePlans) {
    const RoundTrip& c = GetParam();
    CTempHome home;
    const std::string strList = MimeAppsPath();
    // A null szBefore writes nothing, so that the plan meets a list that is really missing.
    if (c.szBefore) WriteBytes(strList, UnescapeFixture(c.szBefore));
    auto planned = PlanAssociate("/usr/bin/tatebon");
    ASSERT_TRUE(std::holds_alternative<Plan>(planned));
    Plan& plan = std::get<Plan>(planned);
    std::string strWhy;
    ASSERT_TRUE(Apply(plan, strWhy)) << strWhy;
    EXPECT_EQ(ReadBytes(strList), UnescapeFixture(c.szAssociated));
    // A value that is present but empty means there was nothing before; no value at all means that
    // our own entry or line was already there. Both must be present here, as they are dereferenced
    // below.
    ASSERT_TRUE(plan.strPrevEntry && plan.strPrevLine);
    EXPECT_EQ(*plan.strPrevEntry, "");

    // The empty previous entry makes undo delete the desktop entry instead of writing an empty
    // one, which the last expectation checks.
    auto undo = PlanUndo("/usr/bin/tatebon", *plan.strPrevEntry, *plan.strPrevLine, plan.nMade);
    ASSERT_TRUE(std::holds_alternative<Plan>(undo));
    ASSERT_TRUE(Apply(std::get<Plan>(undo), strWhy)) << strWhy;
    EXPECT_EQ(std::filesystem::exists(strList), c.szBefore != nullptr);
    if (c.szBefore) {
        EXPECT_EQ(ReadBytes(strList), UnescapeFixture(c.szBefore));
    }
    EXPECT_FALSE(std::filesystem::exists(DesktopEntryPath()));
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores, or gtest rejects them.
INSTANTIATE_TEST_SUITE_P(Inputs, MimeAppsRoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& p) { return std::string(p.param.szName); });

TEST(MimeAppsTest, RefusesWhatItCannotReadAndNamesTheLine) {
    struct Case {
        const char* szBytes;
        // Counted from 1. For a repeated group or key it is the line of the second occurrence:
        // "[A]\n[B]\n[A]\n" gives 3.
        int nLine;
    };
    // In the last row the keys differ only in the blanks before the equals sign, and still count
    // as the same key.
    const Case cases[] = {
        {"[Default Applications]\ntext/plain=\xff.desktop\n", 2},  // not UTF-8
        {"# \xe3\x81\n", 1},                                       // cut short
        {"a=b\n\xed\xa0\x80\n", 2},                                // a surrogate
        {"a=b\n\xc0\xaf\n", 2},                                    // overlong
        {"a=b\nc=\\0\n", 2},                                       // NUL
        {"[Default Applications]\njust words\n", 2},
        {"[Default Applications]\n=value\n", 2},
        {"[Default Applications\n", 1},
        {"[]\n", 1},
        {"[A]\n[B]\n[A]\n", 3},
        {"[Default Applications]\ntext/plain=a\ntext/plain = b\n", 3},
    };
    for (const Case& c : cases) {
        // The NUL row needs the fixture escape: a real NUL in the literal would end the C string
        // early and the row would test a shorter, valid text.
        const std::string bytes = UnescapeFixture(c.szBytes);
        const auto associated = Associate(bytes, true);
        ASSERT_TRUE(std::holds_alternative<Refusal>(associated)) << c.szBytes;
        EXPECT_EQ(std::get<Refusal>(associated).nLine, c.nLine) << c.szBytes;
        // Undo refuses the same inputs, even where the text holds no line of ours that it would
        // have to take out.
        EXPECT_TRUE(std::holds_alternative<Refusal>(Undo(bytes, "", 0))) << c.szBytes;
    }
    // The same key in two groups is no repetition.
    EXPECT_FALSE(Check("[A]\nk=1\n[B]\nk=2\n"));
}

// The broken line comes after a valid text/plain line, so the whole file has to be checked before
// a change is planned. No Apply follows: planning alone must leave both paths as they were.
TEST(MimeAppsTest, MalformedFilesAreLeftUntouched) {
    CTempHome home;
    const std::string strList = MimeAppsPath();
    const std::string bytes = "[Default Applications]\ntext/plain=gedit.desktop\nnonsense\n";
    WriteBytes(strList, bytes);
    auto planned = PlanAssociate("/usr/bin/tatebon");
    ASSERT_TRUE(std::holds_alternative<Failure>(planned));
    // The message carries the full path and the line number, so the user can find the place to
    // mend.
    EXPECT_EQ(std::get<Failure>(planned).Text(),
              strList + ": line 3: neither blank, a comment, a group nor key=value");
    EXPECT_EQ(ReadBytes(strList), bytes);
    EXPECT_FALSE(std::filesystem::exists(DesktopEntryPath()));
}

// Were our own line saved as the previous one, a later undo would write it back and the
// association would never go away.
TEST(MimeAppsTest, AnAssociationThatIsOursAlreadyKeepsNothing) {
    const std::string bytes = "[Default Applications]\ntext/plain=tatebon.desktop\n";
    const auto a = std::get<Associated>(Associate(bytes, true));
    EXPECT_TRUE(a.bAlreadyOurs);
    EXPECT_EQ(a.strBytes, bytes);
}

// The text/plain line is no longer ours, so the saved gedit line must not overwrite the newer
// mousepad choice, and the bytes stay as they are.
TEST(MimeAppsTest, UndoLeavesADefaultChosenSince) {
    const std::string chosen = "[Default Applications]\ntext/plain=mousepad.desktop\n";
    const auto u = std::get<Undone>(Undo(chosen, "text/plain=gedit.desktop", 0));
    EXPECT_EQ(u.strBytes, chosen);
    EXPECT_FALSE(u.bRemoveFile);
    // A group we made that holds more than our line stays, with its line end.
    const std::string more =
        "x=1\n[Default Applications]\ntext/plain=tatebon.desktop\nimage/png=eog.desktop\n";
    EXPECT_EQ(std::get<Undone>(Undo(more, "", kMadeGroup | kMadeNewline)).strBytes,
              "x=1\n[Default Applications]\nimage/png=eog.desktop\n");
    // A saved line that is no text/plain line is not written back.
    EXPECT_TRUE(std::holds_alternative<Refusal>(
        Undo("[Default Applications]\ntext/plain=tatebon.desktop\n", "a\nb=c", 0)));
}

// Two layers of escaping apply in turn. Inside the quotes of Exec, a double quote, dollar sign,
// backquote or backslash gets a backslash before it; then the string rules of the desktop entry
// double each backslash. So one backslash in the path becomes two and then four, and a dollar sign
// ends up behind two. A percent sign is doubled, since a single one starts a field code such as
// %f, and it does not by itself call for quotes.
TEST(MimeAppsTest, TheDesktopEntryQuotesTheProgramTwice) {
    const auto entry = DesktopEntry("/opt/my apps/\"t\"$x%y\\z/tatebon");
    // Alternative 0 is the text of the entry; alternative 1 means that the path was refused.
    ASSERT_EQ(entry.index(), 0u);
    EXPECT_EQ(std::get<0>(entry),
              "[Desktop Entry]\nType=Application\nName=Tatebon\n"
              "Exec=\"/opt/my apps/\\\\\"t\\\\\"\\\\$x%%y\\\\\\\\z/tatebon\" %f\n"
              "MimeType=text/plain;\nTerminal=false\n");
    // Characters beyond ASCII pass through unchanged; the backquote alone is what brings in the
    // quotes here.
    EXPECT_EQ(std::get<0>(DesktopEntry("/usr/bin/読む`")),
              "[Desktop Entry]\nType=Application\nName=Tatebon\nExec=\"/usr/bin/読む\\\\`\" %f\n"
              "MimeType=text/plain;\nTerminal=false\n");
    // Nothing reserved: no quotes, which xdg-mime's lookup needs.
    EXPECT_EQ(
        std::get<0>(DesktopEntry("/usr/lib/tatebon-1.0/tatebon%")),
        "[Desktop Entry]\nType=Application\nName=Tatebon\nExec=/usr/lib/tatebon-1.0/tatebon%% "
        "%f\nMimeType=text/plain;\nTerminal=false\n");
    // A line feed, a tab, DEL and a byte that is not valid UTF-8 are refused instead of escaped.
    for (const char* sz : {"/a\nb", "/a\tb", "/a\x7f", "/a\xff"})
        EXPECT_EQ(DesktopEntry(sz).index(), 1u) << sz;
}

// Covers an entry that existed under our file name before the association, and a second
// association before the undo.
TEST(MimeAppsTest, AnEntryOfSomeoneElseIsKeptAndPutBack) {
    CTempHome home;
    const std::string strEntry = DesktopEntryPath();
    // The folder has to exist before the fixture can write the old entry into it.
    std::filesystem::create_directories(FolderOf(strEntry));
    WriteBytes(strEntry, "[Desktop Entry]\nName=Old\n");
    Plan plan = std::get<Plan>(PlanAssociate("/usr/bin/tatebon"));
    ASSERT_EQ(plan.strPrevEntry, "[Desktop Entry]\nName=Old\n");
    std::string strWhy;
    ASSERT_TRUE(Apply(plan, strWhy));
    // A retry finds our entry and line: nothing is kept as previous.
    const Plan again = std::get<Plan>(PlanAssociate("/usr/bin/tatebon"));
    // No value, as opposed to an empty one: a caller that stored these over the first plan's
    // values would lose the old entry. The undo below therefore uses the first plan.
    EXPECT_FALSE(again.strPrevEntry);
    EXPECT_FALSE(again.strPrevLine);
    ASSERT_TRUE(Apply(std::get<Plan>(PlanUndo("/usr/bin/tatebon", *plan.strPrevEntry,
                                              *plan.strPrevLine, plan.nMade)),
                      strWhy));
    EXPECT_EQ(ReadBytes(strEntry), "[Desktop Entry]\nName=Old\n");
}

// The two files must change together or not at all. Both kinds of rollback are tried: writing the
// old entry back, and deleting one that was not there before.
TEST(MimeAppsTest, WhenTheSecondFileCannotBeWrittenTheFirstIsPutBack) {
    CTempHome home;
    const std::string strEntry = DesktopEntryPath();
    std::filesystem::create_directories(FolderOf(strEntry));
    WriteBytes(strEntry, "[Desktop Entry]\nName=Old\n");
    Plan plan = std::get<Plan>(PlanAssociate("/usr/bin/tatebon"));
    // A folder that is a file: no one, root included, can write there.
    WriteBytes(home.File("plain"), "");
    // The path is changed after planning, so that planning succeeds and the failure comes in
    // Apply, once the desktop entry at index 0 has been written.
    plan.changes[1].strPath = home.File("plain") + "/mimeapps.list";
    std::string strWhy;
    EXPECT_FALSE(Apply(plan, strWhy));
    // The reason must name the path that failed, not the entry that was put back.
    EXPECT_NE(strWhy.find("/plain"), std::string::npos) << strWhy;
    EXPECT_EQ(ReadBytes(strEntry), "[Desktop Entry]\nName=Old\n");
    // Without an entry before, ours goes again.
    std::filesystem::remove(strEntry);
    // Planned afresh because the earlier plan was made while the old entry existed; this one finds
    // none, so its rollback has to delete.
    plan = std::get<Plan>(PlanAssociate("/usr/bin/tatebon"));
    plan.changes[1].strPath = home.File("plain") + "/mimeapps.list";
    EXPECT_FALSE(Apply(plan, strWhy));
    EXPECT_FALSE(std::filesystem::exists(strEntry));
}

// Replacing a file by renaming a new one over its path would turn the link into a plain file and
// leave the target unedited, so the link has to be followed first.
TEST(MimeAppsTest, ASymbolicLinkStaysAndItsTargetIsEdited) {
    CTempHome home;
    const std::string strTarget = home.File("dotfiles-mimeapps.list");
    const std::string bytes = "[Default Applications]\ntext/plain=gedit.desktop\n";
    WriteBytes(strTarget, bytes);
    // Set explicitly, so that the mode expected later does not depend on the umask of the test
    // run.
    ASSERT_EQ(chmod(strTarget.c_str(), 0644), 0);
    // A relative link target counts from the folder of the link, not from the working directory.
    ASSERT_EQ(symlink("../dotfiles-mimeapps.list", MimeAppsPath().c_str()), 0);
    Plan plan = std::get<Plan>(PlanAssociate("/usr/bin/tatebon"));
    std::string strWhy;
    ASSERT_TRUE(Apply(plan, strWhy)) << strWhy;
    struct stat st {};
    // lstat describes the link itself, while stat below follows it to the target.
    ASSERT_EQ(lstat(MimeAppsPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(strTarget.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(ReadBytes(strTarget), "[Default Applications]\ntext/plain=tatebon.desktop\n");
    ASSERT_TRUE(Apply(std::get<Plan>(PlanUndo("/usr/bin/tatebon", *plan.strPrevEntry,
                                              *plan.strPrevLine, plan.nMade)),
                      strWhy));
    EXPECT_EQ(ReadBytes(strTarget), bytes);
    // Undo writes the list a second time and must keep the link as well.
    ASSERT_EQ(lstat(MimeAppsPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(FilesTest, ReplaceFileKeepsTheModeOfAnExistingFileAndGivesANewOne0600) {
    CTempHome home;
    const std::string strOld = home.File("old.ini"), strNew = home.File("new.ini");
    WriteBytes(strOld, "a");
    // 0640 differs from the 0600 of a new file, so a mode that was kept can be told from one that
    // was set afresh.
    ASSERT_EQ(chmod(strOld.c_str(), 0640), 0);
    std::string strWhy;
    ASSERT_TRUE(ReplaceFile(strOld, "b", strWhy));
    ASSERT_TRUE(ReplaceFile(strNew, "c", strWhy));
    struct stat st {};
    ASSERT_EQ(stat(strOld.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(strNew.c_str(), &st), 0);
    // A new file is open to its owner alone, with no existing mode to take over.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(strOld), "b");
}

// The XDG base directory rules tell programs to ignore a relative path in these variables, so the
// folder falls back to .local/share under the home folder.
TEST(FilesTest, DataFolderIsXdgDataHomeWhenAbsolute) {
    CTempHome home;
    EXPECT_EQ(DataFolder(), home.DataHome());
    // The final 1 makes setenv overwrite the value already there; with 0 the absolute path would
    // stay and the fallback would go untested.
    setenv("XDG_DATA_HOME", "relative/share", 1);
    EXPECT_EQ(DataFolder(), home.Path() + "/.local/share");
}

}  // namespace
