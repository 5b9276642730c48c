// tests/reader/AssociationTest.cpp: 32826, the reader as the desktop's default for
// text files and back, on the files of a test home.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "platform/Files.h"
#include "platform/MimeApps.h"
#include "reader/Resources.h"
#include "tests/reader/ViewFixture.h"

namespace {

// The path holds a space, so the Exec line of the entry must put it in quotes.
constexpr const char* kProgram = "/opt/tate bon/bin/tatebon";
// Compared byte for byte with the file, so a change to the written entry, even in the order of its
// lines, has to be repeated here.
const std::string kOurEntry =
    "[Desktop Entry]\nType=Application\nName=Tatebon\nExec=\"/opt/tate bon/bin/tatebon\" %f\n"
    "MimeType=text/plain;\nTerminal=false\n";
// The list has CRLF line ends and a second group that does not concern text files. Both must
// survive the association and its undoing.
const std::string kGedit =
    "[Added Associations]\r\ntext/html=a.desktop;\r\n[Default Applications]\r\n"
    "text/plain=gedit.desktop;\r\n";
// Differs from the list above in the text/plain line alone, which keeps its CRLF.
const std::string kOurs =
    "[Added Associations]\r\ntext/html=a.desktop;\r\n[Default Applications]\r\n"
    "text/plain=tatebon.desktop\r\n";

// Drives one command in both directions: the TXT value in the profile decides whether it
// associates or undoes.
class AssociationTest : public ViewTest {
protected:
    // The base is set up first, because both paths are looked up in the test's home and must not
    // point at the real one. The program path must be set before the command runs, as it goes into
    // the entry.
    void SetUp() override {
        ViewTest::SetUp();
        MakeView();
        m_pHost->SetProgramPath(kProgram);
        m_strList = mimeapps::MimeAppsPath();
        m_strEntry = mimeapps::DesktopEntryPath();
    }
    // The answers serve the yes/no question; the boxes with only an OK button need none. The
    // record is cleared before the command, so entry 0 is the question and entry 1, if there is
    // one, the outcome.
    void Run(std::initializer_list<int> answers) {
        for (int n : answers)
            m_pHost->QueueBoxAnswer(n);
        m_pHost->ClearRecord();
        ASSERT_TRUE(m_pView->Commands().Run(ID_ASSOCIATE_TXT));
    }
    // The updater finds the command by nId and fills in the rest, as it would for a menu.
    bool Checked() {
        CCmdUI ui;
        ui.nId = ID_ASSOCIATE_TXT;
        EXPECT_TRUE(m_pView->Commands().Update(ui));
        EXPECT_TRUE(ui.bEnabled);
        return ui.bChecked;
    }
    bool Exists(const std::string& strPath) const { return std::filesystem::exists(strPath); }
    // Gives 1 while associated, 0 after an undo and -1 when the key has never been written.
    int Txt() const { return GetProfileInt(u"FILE", u"TXT", -1); }
    // The profile as it is on disk.
    std::string ProfileOnDisk() const { return ReadBytes(AppProfile().Path()); }

    std::string m_strList, m_strEntry;
};

// P_OPEN keeps the earlier desktop entry, empty as there was none, and P_OPEN_DOC the earlier line
// of the list without its line end. The undo rebuilds the list from that line and must give the
// same bytes, CRLF included.
TEST_F(AssociationTest, AssociatingThenUndoingGivesBothFilesBack) {
    WriteBytes(m_strList, kGedit);
    EXPECT_FALSE(Checked());
    Run({IDYES});
    EXPECT_EQ(
        m_pHost->Record(),
        (std::vector<std::string>{
            "MessageBox question yesno txtファイルにTatebonを関連づけます。\\nよろしいですか？",
            "MessageBox information ok もう一度選択すると関連づけを解除します"}));
    EXPECT_EQ(ReadBytes(m_strList), kOurs);
    EXPECT_EQ(ReadBytes(m_strEntry), kOurEntry);
    EXPECT_EQ(Txt(), 1);
    EXPECT_TRUE(Checked());
    EXPECT_EQ(GetProfileString(u"FILE", u"P_OPEN", u"-"), u"");
    EXPECT_EQ(GetProfileString(u"FILE", u"P_OPEN_DOC", u"-"), u"text/plain=gedit.desktop;");
    // The profile is flushed first, because the next check reads the file on disk and not the
    // values in memory.
    ASSERT_TRUE(AppProfile().Flush());
    EXPECT_NE(ProfileOnDisk().find("P_OPEN_DOC=text/plain=gedit.desktop;"), std::string::npos);

    // TXT is now 1, so the same command asks the other question and undoes the association.
    // Success shows no second box.
    Run({IDYES});
    EXPECT_EQ(m_pHost->Record(),
              (std::vector<std::string>{"MessageBox question yesno "
                                        "関連づけを以前の設定に戻します。\\nよろしいですか？"}));
    EXPECT_EQ(ReadBytes(m_strList), kGedit);
    EXPECT_FALSE(Exists(m_strEntry));
    EXPECT_EQ(Txt(), 0);
    EXPECT_FALSE(Checked());
    // The saved values stay; the next association overwrites them.
    EXPECT_EQ(GetProfileString(u"FILE", u"P_OPEN_DOC", u"-"), u"text/plain=gedit.desktop;");
}

// A list that the association had to create is deleted by the undo, not left behind with an empty
// group. A new list gets plain LF line ends, as there are none to follow.
TEST_F(AssociationTest, WithoutAListOrEntryBeforeBothGoAgain) {
    Run({IDYES});
    EXPECT_EQ(ReadBytes(m_strList), "[Default Applications]\ntext/plain=tatebon.desktop\n");
    Run({IDYES});
    EXPECT_FALSE(Exists(m_strList));
    EXPECT_FALSE(Exists(m_strEntry));
}

// After the first "no", TXT and P_OPEN_DOC are still absent, so nothing is saved before the answer
// is known. The second "no" comes in the associated state and leaves the list and TXT as they are.
TEST_F(AssociationTest, NoChangesNothingEitherWay) {
    WriteBytes(m_strList, kGedit);
    Run({IDNO});
    EXPECT_EQ(ReadBytes(m_strList), kGedit);
    EXPECT_FALSE(Exists(m_strEntry));
    EXPECT_EQ(Txt(), -1);
    EXPECT_EQ(GetProfileString(u"FILE", u"P_OPEN_DOC", u"-"), u"-");
    Run({IDYES});
    Run({IDNO});
    EXPECT_EQ(ReadBytes(m_strList), kOurs);
    EXPECT_EQ(Txt(), 1);
}

// The values are changed behind the view's back, with no command run between them. A mark
// remembered by the view would fail one of the two checks.
TEST_F(AssociationTest, TheCheckMarkIsReadFromTheProfileAtEachUpdate) {
    WriteProfileInt(u"FILE", u"TXT", 1);
    EXPECT_TRUE(Checked());
    WriteProfileInt(u"FILE", u"TXT", 0);
    EXPECT_FALSE(Checked());
}

// The undo puts the earlier line back only where the present one is still the reader's own. Here
// the user has chosen mousepad meanwhile: restoring gedit would overwrite that choice, so only the
// entry is removed and TXT cleared.
TEST_F(AssociationTest, ADefaultChosenSinceIsKeptAndTheEntryGoes) {
    WriteBytes(m_strList, kGedit);
    Run({IDYES});
    const std::string strChosen = "[Default Applications]\ntext/plain=mousepad.desktop\n";
    WriteBytes(m_strList, strChosen);
    Run({IDYES});
    EXPECT_EQ(ReadBytes(m_strList), strChosen);
    EXPECT_FALSE(Exists(m_strEntry));
    EXPECT_EQ(Txt(), 0);
}

TEST_F(AssociationTest, ARetryAfterAHalfDoneAssociationKeepsTheOriginalEntry) {
    // As a run that died between the two files leaves them: our entry in place of an
    // older one, the older one saved, the line not yet ours.
    std::filesystem::create_directories(FolderOf(m_strEntry));
    // The entry on disk is already the reader's own. If the retry saved it as the earlier one,
    // P_OPEN would lose the older entry and the undo would write the reader's entry back instead
    // of removing it.
    WriteBytes(m_strEntry, kOurEntry);
    WriteProfileString(u"FILE", u"P_OPEN", u"[Desktop Entry]\nName=Old\n");
    WriteBytes(m_strList, kGedit);
    Run({IDYES});
    EXPECT_EQ(GetProfileString(u"FILE", u"P_OPEN", u""), u"[Desktop Entry]\nName=Old\n");
    EXPECT_EQ(Txt(), 1);
    Run({IDYES});
    EXPECT_EQ(ReadBytes(m_strEntry), "[Desktop Entry]\nName=Old\n");
    EXPECT_EQ(ReadBytes(m_strList), kGedit);
}

// The list is read and checked before anything is written, so the refusal leaves even the saved
// values absent from the profile.
TEST_F(AssociationTest, AListItCannotReadIsRefusedWithAMessageAndNothingChanges) {
    const std::string bytes =
        "[Default Applications]\ntext/plain=gedit.desktop\n[Default Applications]\n";
    WriteBytes(m_strList, bytes);
    Run({IDYES});
    // An ASSERT, because the next line reads element 1 and must not run on a shorter record.
    ASSERT_EQ(m_pHost->Record().size(), 2u);
    EXPECT_EQ(m_pHost->Record()[1], "MessageBox warning ok 関連づけできません。\\n" + m_strList +
                                        ": line 3: group [Default Applications] a second time");
    EXPECT_EQ(ReadBytes(m_strList), bytes);
    EXPECT_FALSE(Exists(m_strEntry));
    EXPECT_EQ(Txt(), -1);
    EXPECT_EQ(GetProfileString(u"FILE", u"P_OPEN_DOC", u"-"), u"-");
}

// The entry holds one key per line, so a line break in the path would end the Exec value early and
// start a line of its own.
TEST_F(AssociationTest, AProgramPathTheEntryCannotHoldIsRefused) {
    m_pHost->SetProgramPath("/opt/a\nb");
    Run({IDYES});
    ASSERT_EQ(m_pHost->Record().size(), 2u);
    EXPECT_EQ(m_pHost->Record()[1],
              "MessageBox warning ok 関連づけできません。\\nthe program's path holds a control "
              "character");
    EXPECT_FALSE(Exists(m_strList));
    EXPECT_FALSE(Exists(m_strEntry));
}

TEST_F(AssociationTest, APreviousValueThatCannotBeSavedStopsItBeforeAnyFile) {
    // The profile's folder is a file: no one can write the profile.
    m_pView.reset();
    // The view is gone and the profile reset before its folder is replaced by a file, so the
    // profile is read again under the new conditions. The earlier values have to be saved first:
    // without them an undo would have nothing to restore, and therefore neither the list nor the
    // entry may be touched.
    ResetAppProfile();
    std::filesystem::remove_all(m_home.ConfigHome() + "/Rinza");
    WriteBytes(m_home.ConfigHome() + "/Rinza", "");
    ::testing::internal::CaptureStderr();  // the profile says it cannot be read
    MakeView();
    m_pHost->SetProgramPath(kProgram);
    WriteBytes(m_strList, kGedit);
    Run({IDYES});
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(m_pHost->Record().size(), 2u);
    // Only the beginning is compared, since the rest of the message depends on the system's error
    // text.
    EXPECT_EQ(
        m_pHost->Record()[1].rfind("MessageBox warning ok 関連づけできません。\\nthe profile ", 0),
        0u)
        << m_pHost->Record()[1];
    EXPECT_EQ(ReadBytes(m_strList), kGedit);
    EXPECT_FALSE(Exists(m_strEntry));
}

TEST_F(AssociationTest, WhenTheListCannotBeWrittenTheEntryIsPutBack) {
    // Root is not held back by permission bits, so the test then runs again in an unprivileged
    // child and this process only reports how that went.
    if (const auto child = RerunUnprivileged()) {
        EXPECT_TRUE(child->Passed()) << child->strOutput;
        return;
    }
    WriteBytes(m_strList, kGedit);
    // The profile's own folder stays writable; the list's is not.
    std::filesystem::create_directories(m_home.ConfigHome() + "/Rinza");
    // 0500 allows reading and entering the folder but not creating or replacing files in it. The
    // profile's folder had to be made before this, as it could not be created afterwards.
    ASSERT_EQ(chmod(m_home.ConfigHome().c_str(), 0500), 0);
    Run({IDYES});
    // Restored before the ASSERT: leaving the test early would otherwise keep the folder read-only
    // and hinder the removal of the home.
    chmod(m_home.ConfigHome().c_str(), 0700);
    ASSERT_EQ(m_pHost->Record().size(), 2u);
    EXPECT_EQ(m_pHost->Record()[1].rfind("MessageBox warning ok 関連づけできません。\\ncannot ", 0),
              0u)
        << m_pHost->Record()[1];
    EXPECT_EQ(ReadBytes(m_strList), kGedit);
    EXPECT_FALSE(Exists(m_strEntry));
    EXPECT_EQ(Txt(), -1);
}

// A profile that is not kept would lose the earlier values when the program ends, and with them
// the way back. The command refuses with a line on stderr.
TEST_F(AssociationTest, AProfileThatIsNotKeptChangesNoFile) {
    SetAppProfileKept(false);
    ::testing::internal::CaptureStderr();
    Run({IDYES});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "tatebon: the association needs a written profile (--write-profile)\n");
    EXPECT_FALSE(Exists(m_strList));
    EXPECT_FALSE(Exists(m_strEntry));
    EXPECT_EQ(Txt(), -1);
}

// The third line makes the list unreadable, so the undo stops before changing anything. TXT stays
// 1 and the entry stays in place, which lets the same command try the undo again once the list has
// been mended.
TEST_F(AssociationTest, AnUndoThatFailsKeepsTheAssociationSilently) {
    Run({IDYES});
    WriteBytes(m_strList, "[Default Applications]\ntext/plain=tatebon.desktop\nbroken\n");
    ::testing::internal::CaptureStderr();
    Run({IDYES});
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "tatebon: " + m_strList + ": line 3: neither blank, a comment, a group nor key=value\n");
    EXPECT_EQ(m_pHost->Record().size(), 1u);  // the question alone
    EXPECT_EQ(Txt(), 1);
    EXPECT_TRUE(Exists(m_strEntry));
}

// What the desktop's own tool answers, where it is installed.
std::string XdgMimeDefault() {
    // The tool runs in this process's environment and so sees the test home. XDG_CURRENT_DESKTOP
    // is removed so that the answer does not depend on the desktop the test happens to run under.
    FILE* pipe =
        popen("env -u XDG_CURRENT_DESKTOP xdg-mime query default text/plain 2>/dev/null", "r");
    if (!pipe) return {};
    std::string s;
    char buf[256];
    // The buffer has no terminating zero, so exactly the n bytes read are appended. The loop ends
    // at 0, which means the end of the output or an error.
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        s.append(buf, n);
    pclose(pipe);
    return s;
}

TEST_F(AssociationTest, XdgMimeNamesTheReaderAfterwardsAndTheEarlierDefaultAfterUndo) {
    if (std::system("command -v xdg-mime >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdg-mime is not installed";
    // xdg-mime looks for the program itself: this one exists.
    const std::string strSelf = std::filesystem::read_symlink("/proc/self/exe").string();
    m_pHost->SetProgramPath(strSelf);
    const std::string strApps = m_home.DataHome() + "/applications";
    std::filesystem::create_directories(strApps);
    // The earlier default needs an entry of its own for the tool to name it. Its Exec is "true", a
    // command that exists everywhere, so gedit itself need not be installed.
    WriteBytes(strApps + "/gedit.desktop",
               "[Desktop Entry]\nType=Application\nName=Gedit\nExec=true %U\n"
               "MimeType=text/plain;\n");
    WriteBytes(m_strList, "[Default Applications]\ntext/plain=gedit.desktop\n");
    // Checked before the association, so that a tool that cannot find the test's files fails here
    // and not as a wrong undo.
    const std::string strBefore = XdgMimeDefault();
    EXPECT_EQ(strBefore, "gedit.desktop\n");
    Run({IDYES});
    EXPECT_EQ(XdgMimeDefault(), "tatebon.desktop\n");
    Run({IDYES});
    EXPECT_EQ(XdgMimeDefault(), strBefore);
}

}  // namespace
