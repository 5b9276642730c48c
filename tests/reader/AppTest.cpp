// tests/reader/AppTest.cpp: the application over the headless window: routing, opening,
// the recent files, the open command, new and exit.
#include "reader/TatebonApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "platform/Power.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "tests/support/TestEnv.h"

namespace {

// ---- Routing ------------------------------------------------------------------------

TEST(CommandRouteTest, FirstTableWinsAndOnlyEnabledCommandsRun) {
    // Each handler writes its name here, so the final comparison shows both which handlers ran and
    // which stayed silent.
    std::vector<std::string> ran;
    CCommandTable view, app;
    view.Add(1, [&] { ran.push_back("view 1"); });
    view.Add(
        2, [&] { ran.push_back("view 2"); }, [](CCmdUI& ui) { ui.Enable(false); });
    // Having the id is enough to end the search: this entry hides the handler for 3 in the second
    // table, although it can do nothing itself.
    view.Add(3, {});  // an entry without a handler
    app.Add(1, [&] { ran.push_back("app 1"); });
    app.Add(2, [&] { ran.push_back("app 2"); });
    app.Add(3, [&] { ran.push_back("app 3"); });
    app.Add(
        4, [&] { ran.push_back("app 4"); },
        [](CCmdUI& ui) {
            ui.SetCheck();
            ui.SetText(u"four");
        });
    // The route is given the tables by address, and the order of the Append calls is the order of
    // the search.
    CCommandRoute route;
    route.Append(&view);
    route.Append(&app);

    EXPECT_TRUE(route.Execute(1));
    EXPECT_FALSE(route.Execute(2));  // disabled by the first table, whatever the next says
    EXPECT_FALSE(route.Execute(3));
    EXPECT_FALSE(route.Execute(5));  // no table has it
    EXPECT_TRUE(route.Execute(4));
    EXPECT_EQ(ran, (std::vector<std::string>{"view 1", "app 4"}));

    EXPECT_FALSE(route.IsEnabled(2));
    EXPECT_FALSE(route.IsEnabled(3));
    EXPECT_FALSE(route.IsEnabled(5));
    // The updater for 4 sets only the check mark and the text, so bEnabled shows the starting
    // state: a command with a handler is enabled unless its updater says otherwise.
    const CCmdUI ui = route.Update(4);
    EXPECT_TRUE(ui.bEnabled);
    EXPECT_TRUE(ui.bChecked);
    EXPECT_EQ(ui.strText, u"four");
}

// ---- The application ----------------------------------------------------------------

class AppTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAppProfile(); }
    // The application goes first, so no application is left to write to the profile once it has
    // been emptied.
    void TearDown() override {
        m_pApp.reset();
        ResetAppProfile();
    }

    // A book file of the test's own, by name in the temporary home.
    std::string Book(const std::string& strName,
                     const std::string& strText = "題\n著者\n本文です。\n") {
        // The text is written as Shift_JIS bytes, so opening the book also passes through the
        // reader's decoding.
        const std::string strPath = m_home.File(strName);
        WriteBytes(strPath, Sjis(strText));
        return strPath;
    }
    // The application started as the window starts it, then idle.
    bool Start(const std::optional<std::string>& strBook = std::nullopt) {
        // A fixed time and a fixed power source keep the machine's clock and battery out of the
        // results. The power source is set only when InitInstance succeeded, and before the pump
        // runs what start-up has posted, such as the reopen of the most recent book. After a
        // failure m_pApp stays, so a test can still ask it for the error.
        m_host.SetLocalTime({2000, 1, 1, 10, 0, 0});
        m_pApp = std::make_unique<CTatebonApp>(m_host);
        const bool bOk = m_pApp->InitInstance(strBook);
        if (bOk) m_pApp->View().SetPowerSource(std::make_unique<CFixedPowerSource>());
        m_host.PumpMessages();
        return bOk;
    }
    // A command may only post its further work, such as a new layout; the pump carries that out
    // before the test looks at the result.
    void Command(unsigned nId) {
        m_pApp->OnCommand(nId);
        m_host.PumpMessages();
    }
    std::string Path() const { return m_pApp->Document().GetPathName(); }
    std::vector<std::string> Recent() const { return m_pApp->RecentFiles().Paths(); }
    // Reads the four entries straight from the profile, not from the application, and keeps an
    // entry never written ("(absent)") apart from one written empty.
    std::vector<std::u16string> StoredRecent() const {
        std::vector<std::u16string> v;
        for (const char16_t* sz : {u"File1", u"File2", u"File3", u"File4"})
            v.push_back(GetProfileString(u"Recent File List", sz, u"(absent)"));
        return v;
    }
    // Counts by the beginning of the line, so a short prefix also counts longer lines: "Dialog
    // 100" would match "Dialog 1001" too. Tests that need the exact record compare Record()
    // itself.
    int Count(std::string_view strPrefix) const {
        return static_cast<int>(
            std::count_if(m_host.Record().begin(), m_host.Record().end(),
                          [&](const std::string& s) { return s.rfind(strPrefix, 0) == 0; }));
    }
    bool Recorded(const std::string& strLine) const { return Count(strLine) > 0; }
    std::u16string Last() const { return GetProfileString(u"FOLDER", u"LAST", u"(absent)"); }

    // Members are destroyed in reverse order, so the application goes before the host it refers
    // to, and the host before the home folder.
    CTempHome m_home;
    CHeadlessHost m_host{480, 640};
    std::unique_ptr<CTatebonApp> m_pApp;
};

// The line the host records when a new layout is asked for. The tests count it to tell a real open
// from a mere raise of the window.
constexpr const char* kReformat = "PostMessage 5121 0 0";

// Opening a to e leaves e, d, c, b: the fifth book pushes a out. Opening c again moves it to the
// front and gives c, e, d, b, still four entries and none twice.
TEST_F(AppTest, FiveOpensKeepTheFourNewestAndARepeatMovesUp) {
    std::vector<std::string> books;
    for (const char* sz : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        books.push_back(Book(sz));
    ASSERT_TRUE(Start());
    for (const std::string& s : books)
        ASSERT_TRUE(m_pApp->OpenDocumentFile(s));
    m_host.PumpMessages();
    EXPECT_EQ(Recent(), (std::vector<std::string>{books[4], books[3], books[2], books[1]}));
    EXPECT_EQ(StoredRecent(), (std::vector<std::u16string>{U16(books[4]), U16(books[3]),
                                                           U16(books[2]), U16(books[1])}));

    ASSERT_TRUE(m_pApp->OpenDocumentFile(books[2]));
    EXPECT_EQ(Recent(), (std::vector<std::string>{books[2], books[4], books[3], books[1]}));
    EXPECT_EQ(Path(), books[2]);
    EXPECT_EQ(m_pApp->Document().GetTitle(), u"c.txt");

    // The list comes back from the profile at the next start.
    m_pApp.reset();
    // Started without a book, so the first entry is opened. It already leads the list, and opening
    // it therefore leaves the order as it was.
    ASSERT_TRUE(Start());
    m_host.PumpMessages();
    EXPECT_EQ(Recent(), (std::vector<std::string>{books[2], books[4], books[3], books[1]}));
    EXPECT_EQ(Path(), books[2]);  // the start-up reopen of the most recent book
}

// A list of one still writes all four entries. If the unused ones were left out, older values
// would survive in the profile when the list gets shorter.
TEST_F(AppTest, UnusedEntriesAreWrittenEmpty) {
    const std::string a = Book("a.txt");
    ASSERT_TRUE(Start(a));
    EXPECT_EQ(StoredRecent(), (std::vector<std::u16string>{U16(a), u"", u"", u""}));
}

// The paths are compared once "sub/.." has been folded away, so the two spellings match. The exact
// record shows that nothing but the raise happened: no layout and no second reading.
TEST_F(AppTest, TheOpenBookOnlyRaisesTheWindow) {
    const std::string a = Book("a.txt");
    ASSERT_TRUE(Start(a));
    m_host.ClearRecord();
    // Another spelling of the same path reaches the same book.
    ASSERT_TRUE(m_pApp->OpenDocumentFile(m_home.Path() + "/sub/../a.txt"));
    m_host.PumpMessages();
    EXPECT_EQ(m_host.Record(), (std::vector<std::string>{"Raise"}));
}

// An equal path is not enough for the shortcut; the document must still have its text. Otherwise
// the window would be raised with no book in it.
TEST_F(AppTest, ABookWhoseTextWasDroppedOpensAgain) {
    const std::string a = Book("a.txt");
    ASSERT_TRUE(Start(a));
    m_pApp->Document().UnloadText();  // as after the book was finished
    m_host.ClearRecord();
    ASSERT_TRUE(m_pApp->OpenDocumentFile(a));
    m_host.PumpMessages();
    EXPECT_TRUE(m_pApp->Document().HasText());
    EXPECT_EQ(Count("Raise"), 0);
    EXPECT_EQ(Count(kReformat), 1);
}

// Start-up posts 57616, the first recent entry. By the time it runs, the command-line book has
// moved to the front and b is second, so the command names the book already open and only raises
// the window.
TEST_F(AppTest, StartUpReopenAfterACommandLineBookIsANoOp) {
    const std::string a = Book("a.txt"), b = Book("b.txt");
    WriteProfileString(u"Recent File List", u"File1", U16(b));
    ASSERT_TRUE(Start(a));
    EXPECT_EQ(Path(), a);
    EXPECT_EQ(Recent(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(Count("PostCommand 57616"), 1);
    EXPECT_EQ(Count("Raise"), 1);
    EXPECT_EQ(Count(kReformat), 1);  // one layout: no second open
}

// File1 is the most recent entry, so b opens and not a. No raise is recorded because this is a
// true open, and b stays in front of a.
TEST_F(AppTest, StartUpWithoutABookReopensTheMostRecent) {
    const std::string a = Book("a.txt"), b = Book("b.txt");
    WriteProfileString(u"Recent File List", u"File1", U16(b));
    WriteProfileString(u"Recent File List", u"File2", U16(a));
    ASSERT_TRUE(Start());
    EXPECT_EQ(Path(), b);
    EXPECT_EQ(Count("Raise"), 0);
    EXPECT_EQ(Recent(), (std::vector<std::string>{b, a}));
}

// With an empty list the command for the first entry is disabled, so there is nothing for start-up
// to open.
TEST_F(AppTest, StartUpWithoutBookOrRecentFilesShowsAnEmptyDocument) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Path(), "");
    EXPECT_FALSE(m_pApp->Document().HasText());
    EXPECT_FALSE(m_pApp->Route().IsEnabled(57616));
}

// InitInstance does not print this failure but keeps it as path, colon and system message in
// LastOpenError. Opens that fail later from a command do print it to stderr.
TEST_F(AppTest, ACommandLineBookThatCannotBeOpenedEndsStartUp) {
    const std::string strMissing = m_home.File("missing.txt");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Start(strMissing));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // the caller says why
    EXPECT_EQ(m_pApp->LastOpenError(), strMissing + ": No such file or directory");
    EXPECT_EQ(Path(), "");
    EXPECT_FALSE(m_host.HasTimer(1000));  // no first display
}

// The working folder belongs to the whole process. It is put back before the first ASSERT, because
// a failing ASSERT leaves the test at once and the following tests would run in the temporary
// folder.
TEST_F(AppTest, RelativePathsAreMadeAbsolute) {
    const std::string a = Book("a.txt");
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(m_home.Path());
    const bool bOk = Start("./a.txt");
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(bOk);
    EXPECT_EQ(Path(), a);
    EXPECT_EQ(Recent(), (std::vector<std::string>{a}));
}

// The recent commands count from 57616, so 57617 is the second entry, here a, whose file has just
// been removed. The failure costs a its place in the list and in the profile, while b keeps its
// text and gets no new layout. With one entry left, 57617 is then disabled.
TEST_F(AppTest, ARecentFileThatFailsIsRemovedAndTheBookShownStays) {
    const std::string a = Book("a.txt"), b = Book("b.txt");
    ASSERT_TRUE(Start(a));
    ASSERT_TRUE(m_pApp->OpenDocumentFile(b));
    m_host.PumpMessages();
    ASSERT_EQ(Recent(), (std::vector<std::string>{b, a}));
    std::filesystem::remove(a);

    // Opening a and b has already recorded layouts, so the test compares with the count before the
    // command and not with zero.
    const int nReformats = Count(kReformat);
    testing::internal::CaptureStderr();
    Command(57617);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tatebon: " + a + ": No such file or directory\n");
    EXPECT_EQ(Recent(), (std::vector<std::string>{b}));
    EXPECT_EQ(StoredRecent(), (std::vector<std::u16string>{U16(b), u"", u"", u""}));
    EXPECT_EQ(Path(), b);
    EXPECT_TRUE(m_pApp->Document().HasText());
    EXPECT_EQ(Count(kReformat), nReformats);
    EXPECT_FALSE(m_pApp->Route().IsEnabled(57617));
}

// LAST belongs to the open dialog. A book opened from the recent list must not move the folder in
// which that dialog starts next time.
TEST_F(AppTest, RecentOpensLeaveTheLastChoiceAlone) {
    const std::string a = Book("a.txt"), b = Book("b.txt");
    ASSERT_TRUE(Start(a));
    ASSERT_TRUE(m_pApp->OpenDocumentFile(b));
    WriteProfileString(u"FOLDER", u"LAST", u"/somewhere/x.txt");
    Command(57617);
    EXPECT_EQ(Path(), a);
    EXPECT_EQ(Last(), u"/somewhere/x.txt");
}

// The bytes ff fe are not valid UTF-8, and the profile stores UTF-16 text, so this path cannot be
// written there. It can still be opened because the document keeps it as bytes. Both the list and
// LAST keep the previous book.
TEST_F(AppTest, ANonUtf8PathOpensButIsNeitherListedNorStored) {
    const std::string a = Book("a.txt");
    const std::string strOdd = Book("\xff\xfe.txt");
    ASSERT_TRUE(Start(a));
    WriteProfileString(u"FOLDER", u"LAST", U16(a));
    m_host.QueueOpenAnswer(strOdd);
    Command(57601);
    EXPECT_EQ(Path(), strOdd);
    EXPECT_TRUE(m_pApp->Document().HasText());
    EXPECT_EQ(Recent(), (std::vector<std::string>{a}));
    EXPECT_EQ(Last(), U16(a));
    // Zero shows that the dialog really took the queued answer.
    EXPECT_EQ(m_host.UnusedAnswers(), 0u);
}

// The most recent book must not replace a command-line book that could not be listed.
TEST_F(AppTest, ANonUtf8CommandLineBookStaysOpenAtStartUp) {
    // The list holds only a, so its first entry is not the book on screen and the start-up reopen
    // cannot find that out from the list. Only that automatic reopen is held back: the same
    // command, given later by the user, opens a.
    const std::string a = Book("a.txt");
    const std::string strOdd = Book("\xff.txt");
    WriteProfileString(u"Recent File List", u"File1", U16(a));
    ASSERT_TRUE(Start(strOdd));
    EXPECT_EQ(Path(), strOdd);
    EXPECT_EQ(Count(kReformat), 1);
    EXPECT_EQ(Recent(), (std::vector<std::string>{a}));
    // Later the entry opens as usual.
    Command(57616);
    EXPECT_EQ(Path(), a);
}

// Each pair is a stored LAST and the folder the dialog must start in. Only the first one, an
// absolute path whose folder exists below the root, is used; the others fall back to the documents
// folder. Relative paths are among them, as they would depend on the working folder.
TEST_F(AppTest, OpenDialogStartsInTheFolderOfTheLastChoice) {
    std::filesystem::create_directories(m_home.File("b"));
    const std::string strDocs = m_home.Documents();
    const std::pair<std::string, std::string> cases[] = {
        {m_home.File("b/a.txt"), m_home.File("b")},
        {m_home.File("gone/a.txt"), strDocs},  // the folder vanished
        {"/a.txt", strDocs},                   // the root: the dialog chooses
        {"", strDocs},
        {"b/", strDocs},
        {"a.txt", strDocs},
    };
    ASSERT_TRUE(Start());
    for (const auto& [strLast, strFolder] : cases) {
        WriteProfileString(u"FOLDER", u"LAST", U16(strLast));
        m_host.ClearRecord();
        // An empty optional stands for a dialog that was cancelled.
        m_host.QueueOpenAnswer(std::nullopt);
        Command(57601);
        EXPECT_EQ(m_host.Record(), (std::vector<std::string>{"OpenDialog " + strFolder}))
            << '"' << strLast << '"';
        EXPECT_EQ(Last(), U16(strLast));  // cancelled: nothing changes
    }
}

// LAST is written before the chosen path is opened, so the folder stays stored although opening it
// fails. The recent list is different: it takes only books that did open.
TEST_F(AppTest, OpenCommandStoresTheChoiceEvenWhenItCannotBeRead) {
    const std::string a = Book("a.txt"), b = Book("b.txt");
    ASSERT_TRUE(Start());
    m_host.QueueOpenAnswer(a);
    Command(57601);
    EXPECT_EQ(Path(), a);
    EXPECT_EQ(Last(), U16(a));
    EXPECT_EQ(Recent(), (std::vector<std::string>{a}));

    m_host.ClearRecord();
    m_host.QueueOpenAnswer(m_home.Path());  // a folder
    testing::internal::CaptureStderr();
    Command(57601);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "tatebon: " + m_home.Path() + ": Is a directory\n");
    // The dialog starts in the home folder because the first choice, a.txt, lies there. Nothing
    // else is recorded: the failed open neither raises the window nor asks for a layout.
    EXPECT_EQ(m_host.Record(), (std::vector<std::string>{"OpenDialog " + m_home.Path()}));
    EXPECT_EQ(Last(), U16(m_home.Path()));
    EXPECT_EQ(Path(), a);
    EXPECT_EQ(Recent(), (std::vector<std::string>{a}));
}

TEST_F(AppTest, NewShowsAnEmptyPage) {
    const std::string a = Book("a.txt");
    ASSERT_TRUE(Start(a));
    Command(57600);
    EXPECT_EQ(Path(), "");
    EXPECT_EQ(m_pApp->Document().GetTitle(), u"");
    EXPECT_FALSE(m_pApp->Document().HasText());
    EXPECT_EQ(Recent(), (std::vector<std::string>{a}));
    // Each pixel that is not white adds one, so a single leftover dot of the old page makes the
    // count nonzero.
    const CBitmap& surface = m_host.Surface();
    int nInk = 0;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            nInk += surface.GetPixel(x, y) != 0xFFFFFF;
    EXPECT_EQ(nInk, 0);
    // The open book is gone, so its path opens it again.
    ASSERT_TRUE(m_pApp->OpenDocumentFile(a));
    EXPECT_EQ(Path(), a);
}

TEST_F(AppTest, ExitClosesTheMainWindow) {
    ASSERT_TRUE(Start());
    Command(57665);
    EXPECT_TRUE(m_host.IsClosed());
    EXPECT_TRUE(Recorded("CloseMainWindow"));
}

// The five keys belong to commands that are disabled here, so they leave neither a record nor a
// change. ParseKeyName gives an optional that is used unchecked, so the names must be ones it
// knows.
TEST_F(AppTest, AcceleratorsRunEnabledCommandsOnly) {
    const std::string a = Book("a.txt");
    ASSERT_TRUE(Start(a));
    m_host.ClearRecord();
    for (const char* sz : {"Ctrl+S", "Ctrl+C", "Ctrl+X", "Ctrl+V", "Ctrl+Z"})
        m_pApp->OnKey(*ParseKeyName(sz));
    m_host.PumpMessages();
    EXPECT_EQ(m_host.Record(), std::vector<std::string>{});
    EXPECT_EQ(Path(), a);

    // No answer is queued, which the host treats as a cancelled dialog. The book therefore stays
    // until Ctrl+N.
    m_pApp->OnKey(*ParseKeyName("Ctrl+O"));
    EXPECT_EQ(m_host.Record(), (std::vector<std::string>{"OpenDialog " + m_home.Documents()}));
    m_pApp->OnKey(*ParseKeyName("Ctrl+N"));
    m_host.PumpMessages();
    EXPECT_EQ(Path(), "");
}

// The version information is the application's; the display settings are the view's and
// run without a book too.
TEST_F(AppTest, TheAboutAndDisplayCommandsRunTheirDialogs) {
    // No answers are queued for the two dialogs; each records its opening and returns. 57603 is
    // disabled without a book, whereas new, open and exit do not depend on one.
    ASSERT_TRUE(Start());
    m_host.ClearRecord();
    EXPECT_TRUE(m_pApp->OnCommand(57664));
    EXPECT_TRUE(m_pApp->OnCommand(32819));
    EXPECT_EQ(Count("Dialog 100"), 1);
    EXPECT_EQ(Count("Dialog 138"), 1);
    EXPECT_EQ(Count("SetTimer 9991 200"), 1);
    EXPECT_FALSE(m_pApp->Route().IsEnabled(57603));
    EXPECT_TRUE(m_pApp->Route().IsEnabled(57601));
    EXPECT_TRUE(m_pApp->Route().IsEnabled(57600));
    EXPECT_TRUE(m_pApp->Route().IsEnabled(57665));
}

// The file menu of the menu bar, from the application.
std::vector<CMenuItem> FileMenu(const CTatebonApp& app) {
    // The menu is built anew by each call and is a temporary here, so the submenu is returned as a
    // copy. A test must call this again after opening a book to see the change.
    return app.MainMenuWithRecentFiles().items.at(0).submenu;
}

// Without recent files, item 5 is a disabled placeholder. Two books take its place, so 8 items
// become 8 - 1 + 2 = 9 and exit moves to index 8.
TEST_F(AppTest, RecentFilesReplaceTheirMenuItem) {
    ASSERT_TRUE(Start());
    std::vector<CMenuItem> file = FileMenu(*m_pApp);
    ASSERT_EQ(file.size(), 8u);
    EXPECT_EQ(file[5].nId, 57616u);
    EXPECT_EQ(file[5].strText, u"最新のファイル");
    EXPECT_FALSE(file[5].bEnabled);

    const std::string a = Book("a.txt"), b = Book("R&D.txt");
    ASSERT_TRUE(m_pApp->OpenDocumentFile(a));
    ASSERT_TRUE(m_pApp->OpenDocumentFile(b));
    file = FileMenu(*m_pApp);
    ASSERT_EQ(file.size(), 9u);
    EXPECT_EQ(file[5].nId, 57616u);
    // A single '&' marks the access key in a menu text, here the number. The one in the file name
    // must be doubled to be shown as itself.
    EXPECT_EQ(file[5].strText, u"&1 R&&D.txt");
    EXPECT_TRUE(file[5].bEnabled);
    EXPECT_EQ(file[6].nId, 57617u);
    EXPECT_EQ(file[6].strText, u"&2 a.txt");
    EXPECT_TRUE(file[7].bSeparator);
    EXPECT_EQ(file[8].nId, 57665u);
}

TEST_F(AppTest, PopupMenuAnswersOnlyWithAnEnabledItem) {
    const std::string a = Book("a.txt"), b = Book("b.txt");
    ASSERT_TRUE(Start(a));
    ASSERT_TRUE(m_pApp->OpenDocumentFile(b));
    // Replaces the whole item state with the route's current answer, so the menu follows the same
    // enabling rules as the commands themselves.
    const MenuUpdate update = [&](CCmdUI& ui) { ui = m_pApp->Route().Update(ui.nId); };
    const std::pair<unsigned, unsigned> cases[] = {
        {57617, 57617},  // the second recent file, in the file submenu
        {57618, 0},      // no third one
        {32816, 0},      // disabled
        {12345, 0},      // not in the menu
        {0, 0},          // nothing chosen
    };
    for (const auto& [nQueued, nChosen] : cases) {
        m_host.ClearRecord();
        m_host.QueueMenuAnswer(nQueued);
        // The host returns the queued id only when it finds it in the menu, submenus included, and
        // the update leaves it enabled. In the other cases it answers 0, as if nothing had been
        // chosen.
        EXPECT_EQ(m_host.TrackPopupMenu(m_pApp->MainMenuWithRecentFiles(), {5, 6}, update), nChosen)
            << nQueued;
        EXPECT_EQ(m_host.Record(), (std::vector<std::string>{"PopupMenu 128 5 6"}));
    }
    EXPECT_EQ(m_host.TrackPopupMenu(PageControlMenu(), {30, 30}, update), 0u);  // unanswered
    EXPECT_EQ(m_host.UnusedAnswers(), 0u);
}

// A dialog without a queued answer counts as cancelled. The record escapes backslashes: the text
// with one backslash is written with two, which the literal below spells as four.
TEST_F(AppTest, HeadlessDialogsRecordAndAnswerFromTheScript) {
    EXPECT_EQ(m_host.RunGotoDialog(u"3/12", 1, 12, 3), std::nullopt);
    m_host.QueueGotoAnswer(u"7");
    EXPECT_EQ(m_host.RunGotoDialog(u"3/12\\", 1, 12, 3), u"7");
    EXPECT_EQ(m_host.RunOpenDialog("/x"), std::nullopt);
    m_host.Raise();
    EXPECT_EQ(m_host.Record(), (std::vector<std::string>{"GotoDialog 3/12", "GotoDialog 3/12\\\\",
                                                         "OpenDialog /x", "Raise"}));
}

}  // namespace
