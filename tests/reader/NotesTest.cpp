// tests/reader/NotesTest.cpp: the footnote command, the note lines it finds, the note
// dialog and the not-found box, the footnote popup, and the title and author items.
#include <gtest/gtest.h>

#include "reader/Notes.h"
#include "reader/Resources.h"
#include "tests/reader/ViewFixture.h"

namespace {

// ---- Finding a note line ---------------------------------------------------------

struct LineCase {
    const char* szName;
    std::u16string text, key;
    std::optional<std::u16string> line;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.szName;
}

class FindNoteLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(FindNoteLineTest, TakesTheFirstLineThatBeginsWithTheKey) {
    const LineCase& c = GetParam();
    const auto line = FindNoteLine(c.text, c.key);
    EXPECT_EQ(line ? std::optional<std::u16string>(*line) : std::nullopt, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, FindNoteLineTest,
    ::testing::Values(LineCase{"CrLf", u"本文（※1）\r\n※1　注\r\n後", u"※1", u"※1　注"},
                      LineCase{"LfOnlyEndsAtTheLineNotTheBook", u"本文\n※1　注\n後の行\n", u"※1",
                               u"※1　注"},
                      LineCase{"CrOnly", u"本文\r※1　注\r後", u"※1", u"※1　注"},
                      LineCase{"LastLineWithoutLineEnd", u"本文\r\n※1　注", u"※1", u"※1　注"},
                      LineCase{"AtTheStartOfTheText", u"※1　注\r\n本文", u"※1", u"※1　注"},
                      LineCase{"MidLineIsNoNote", u"本文（※1）と※1\r\n", u"※1", std::nullopt},
                      LineCase{"Indented", u"本文\r\n　※1　注", u"※1", u"※1　注"},
                      LineCase{"IndentedAtTheStart", u"\u3000 ※1　注", u"※1", u"※1　注"},
                      LineCase{"AfterTextIsNoNote", u"本文\r\n　あ※1　注", u"※1", std::nullopt},
                      LineCase{"PastAMidLineMatch", u"あ※1い\r\n※1　注", u"※1", u"※1　注"},
                      LineCase{"TheFirstOfTwo", u"※1　前\n※1　後", u"※1", u"※1　前"},
                      LineCase{"JustTheKey", u"本文\n※1", u"※1", u"※1"},
                      LineCase{"RubyInTheKey", u"本文\n※注《ちゅう》　説明\n", u"※注《ちゅう》",
                               u"※注《ちゅう》　説明"},
                      LineCase{"EmptyKey", u"本文\n", u"", std::nullopt},
                      LineCase{"EmptyText", u"", u"※1", std::nullopt}),
    [](const auto& p) { return std::string(p.param.szName); });

struct MenuTextCase {
    const char* szName;
    std::u16string key, text;
};

TEST(NoteMenuTextTest, CutsAtALineBreakOrThirtyCharacters) {
    const std::u16string s30(30, u'あ');
    const MenuTextCase cases[] = {
        {"Short", u"※1", u"※1"},
        {"Thirty", s30, s30},
        {"ThirtyOne", s30 + u"い", s30 + u"…"},
        {"LineBreak", u"※注\r\nの続き", u"※注…"},
        {"LfAlone", u"※注\nの続き", u"※注…"},
        // 𠮷 (two code units) counts as one character and is never split.
        {"PairAtTheEdge", std::u16string(29, u'あ') + u"𠮷𠮷", std::u16string(29, u'あ') + u"𠮷…"},
        {"Ampersand", u"※A&B", u"※A&&B"},
    };
    for (const MenuTextCase& c : cases)
        EXPECT_EQ(NoteMenuText(c.key), c.text) << c.szName;
}

// ---- Through the view ------------------------------------------------------------

// Keeps every popup menu the view shows.
class CMenuHost : public CCountingHost {
public:
    using CCountingHost::CCountingHost;
    unsigned TrackPopupMenu(const CMenu& menu, CPoint pt, const MenuUpdate& update) override {
        m_menus.push_back(menu);
        return CCountingHost::TrackPopupMenu(menu, pt, update);
    }
    std::vector<CMenu> m_menus;
};

class NotesTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        WriteProfileInt(u"PAGE", u"ACTION", 0);  // no wipe pauses on the manual clock
    }

    // The book (UTF-8, line ends as given) open on page 0, commands routed through the
    // view's table as the application routes them, input not blocked.
    CTatebonView& StartBook(const std::string& strText) {
        OpenBook(strText);
        m_pView.reset();
        auto pHost = std::make_unique<CMenuHost>(480, 640);
        m_pMenus = pHost.get();
        m_pHost = std::move(pHost);
        m_pView = std::make_unique<CTatebonView>(*m_pHost, m_doc);
        m_pView->SetPowerSource(std::make_unique<CFixedPowerSource>());
        m_route = CCommandRoute();  // the last view's table went with it
        m_route.Append(&m_pView->Commands());
        m_pView->SetCommandRoute(&m_route);
        m_pHost->SetCommandHandler([this](unsigned nId) { m_route.Execute(nId); });
        Start();
        m_pHost->AdvanceClock(200);
        m_pView->m_renderer.WaitIdle();
        m_pHost->ClearRecord();
        return *m_pView;
    }
    void Run(unsigned nId) {
        ASSERT_TRUE(m_route.Execute(nId)) << nId;
        m_pHost->PumpMessages();
    }
    void Key(unsigned nVirtKey) {
        m_pHost->PostMessage(WM_KEYDOWN, nVirtKey, 0);
        m_pHost->PumpMessages();
    }
    // The record's lines of the dialog, the box and the popup, in order.
    std::vector<std::string> Asked() const {
        std::vector<std::string> lines;
        for (const std::string& s : m_pHost->Record())
            if (s.starts_with("NoteDialog") || s.starts_with("MessageBox") ||
                s.starts_with("PopupMenu"))
                lines.push_back(s);
        return lines;
    }
    CCmdUI State(unsigned nId) const { return m_route.Update(nId); }

    CMenuHost* m_pMenus = nullptr;
    CCommandRoute m_route;
};

// The lower half of the 480 x 640 view window.
constexpr const char* kDialogAt = "NoteDialog 0 320 480 640 ";

TEST_F(NotesTest, OneNoteOpensTheDialogAtOnceThenBlocksInput) {
    CTatebonView& view = StartBook("注の本\r\n作者\r\n本文（※1）。\r\n※1　一つ目の注。\r\n");
    ASSERT_EQ(view.m_notes, (std::vector<std::u16string>{u"※1"}));
    EXPECT_TRUE(State(ID_SHOW_NOTE_MENU).bEnabled);
    Run(ID_SHOW_NOTE_MENU);
    EXPECT_EQ(Asked(), (std::vector<std::string>{std::string(kDialogAt) + "※1　一つ目の注。"}));
    EXPECT_TRUE(view.m_bInputBlocked);
    ASSERT_FALSE(m_pHost->Record().empty());
    EXPECT_EQ(m_pHost->Record().back(), "SetTimer 198 200");  // after the dialog closed
    EXPECT_EQ(view.m_nCurPage, 0);
}

TEST_F(NotesTest, ElevenNotesListTheFirstTenBelowTheMenuBar) {
    std::string strBook = "十一の注\r\n作者\r\n";
    const char* kMarks[] = {"１", "２", "３", "４", "５", "６", "７", "８", "９", "０", "Ａ"};
    for (const char* sz : kMarks)
        strBook += std::string("本文（※") + sz + "）。";
    strBook += "\r\n";
    for (const char* sz : kMarks)
        strBook += std::string("※") + sz + "　注" + sz + "\r\n";
    CTatebonView& view = StartBook(strBook);
    ASSERT_EQ(view.m_notes.size(), 10u);
    m_pHost->QueueMenuAnswer(32808);
    Run(ID_SHOW_NOTE_MENU);

    ASSERT_EQ(m_pMenus->m_menus.size(), 1u);
    const CMenu& menu = m_pMenus->m_menus[0];
    EXPECT_EQ(menu.nResourceId, 133u);
    ASSERT_EQ(menu.items.size(), 10u);
    for (size_t j = 0; j < 10; ++j) {
        EXPECT_EQ(menu.items[j].nId, 32799u + j);
        EXPECT_EQ(menu.items[j].strText, u"※" + U16(kMarks[j]));
    }
    // x = 2W / 3 of the client width, y below the menu bar; the choice goes through the
    // routing and shows the tenth note.
    EXPECT_EQ(Asked(), (std::vector<std::string>{"PopupMenu 133 320 22",
                                                 std::string(kDialogAt) + "※０　注０"}));
    EXPECT_EQ(Count("PostCommand 32808"), 1);
    EXPECT_TRUE(view.m_bInputBlocked);
}

TEST_F(NotesTest, PopupItemsAreEnabledOnlyForTheNotesOfThePage) {
    CTatebonView& view = StartBook("本\r\n作者\r\n（※一）（※二）\r\n※一　注\r\n※二　注\r\n");
    ASSERT_EQ(view.m_notes.size(), 2u);
    EXPECT_TRUE(State(32799).bEnabled);
    EXPECT_TRUE(State(32800).bEnabled);
    EXPECT_FALSE(State(32801).bEnabled);
    EXPECT_FALSE(State(32808).bEnabled);
    // An index past the notes does nothing, even called directly.
    view.ShowNote(2);
    view.ShowNote(-1);
    EXPECT_TRUE(m_pHost->Record().empty());
    // Nothing chosen: nothing shown, input not blocked.
    Run(ID_SHOW_NOTE_MENU);
    EXPECT_EQ(Asked(), (std::vector<std::string>{"PopupMenu 133 320 22"}));
    EXPECT_FALSE(view.m_bInputBlocked);
}

TEST_F(NotesTest, TheSameKeyTwiceShowsTheSameLine) {
    CTatebonView& view = StartBook("本\r\n作者\r\n前（※1）後（※1）。\r\n※1　同じ注\r\n");
    ASSERT_EQ(view.m_notes, (std::vector<std::u16string>{u"※1", u"※1"}));
    m_pHost->QueueMenuAnswer(32799);
    Run(ID_SHOW_NOTE_MENU);
    m_pHost->AdvanceClock(200);
    m_pHost->QueueMenuAnswer(32800);
    Run(ID_SHOW_NOTE_MENU);
    const std::string strDialog = std::string(kDialogAt) + "※1　同じ注";
    EXPECT_EQ(Asked(), (std::vector<std::string>{"PopupMenu 133 320 22", strDialog,
                                                 "PopupMenu 133 320 22", strDialog}));
}

// Two keys alike in their first 30 characters read alike in the popup, but each finds
// its own line.
TEST_F(NotesTest, TheItemTextIsCutButTheSearchUsesTheWholeKey) {
    const std::string s30 = "※長い注の見出しは三十文字を越えるとそこで切られて省略記号が";
    ASSERT_EQ(U16(s30).size(), 30u);
    StartBook("本\r\n作者\r\n（" + s30 + "甲）（" + s30 + "乙）\r\n" + s30 + "甲　甲の注\r\n" +
              s30 + "乙　乙の注\r\n");
    m_pHost->QueueMenuAnswer(32800);
    Run(ID_SHOW_NOTE_MENU);
    ASSERT_EQ(m_pMenus->m_menus.size(), 1u);
    const std::vector<CMenuItem>& items = m_pMenus->m_menus[0].items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].strText, U16(s30) + u"…");
    EXPECT_EQ(items[1].strText, U16(s30) + u"…");
    EXPECT_EQ(Asked().back(), std::string(kDialogAt) + s30 + "乙　乙の注");
}

TEST_F(NotesTest, RubyInAKeyIsSearchedAsWritten) {
    CTatebonView& view =
        StartBook("本\r\n作者\r\n本文（※注《ちゅう》）。\r\n※注《ちゅう》　説明\r\n");
    ASSERT_EQ(view.m_notes, (std::vector<std::u16string>{u"※注《ちゅう》"}));
    Run(ID_SHOW_NOTE_MENU);
    EXPECT_EQ(Asked(), (std::vector<std::string>{std::string(kDialogAt) + "※注《ちゅう》　説明"}));
}

// The note is the line after the reference, with more text after it: the dialog shows
// that line alone, whatever ends the lines of the book.
TEST_F(NotesTest, EveryKindOfLineEndDelimitsTheNote) {
    for (const char* szEnd : {"\r\n", "\n", "\r"}) {
        const std::string e = szEnd;
        StartBook("本" + e + "作者" + e + "本文（※1）。" + e + "※1　注の行" + e + "後の行" + e);
        Run(ID_SHOW_NOTE_MENU);
        EXPECT_EQ(Asked(), (std::vector<std::string>{std::string(kDialogAt) + "※1　注の行"}))
            << EscapeRecordText(U16(szEnd));
    }
}

TEST_F(NotesTest, AGaijiInParenthesesIsNotListed) {
    CTatebonView& view =
        StartBook("本\r\n作者\r\n二の字点（※［＃二の字点、1-2-22］）と注（※1）。\r\n※1　注\r\n");
    ASSERT_EQ(view.m_notes, (std::vector<std::u16string>{u"※1"}));
    Run(ID_SHOW_NOTE_MENU);  // the one note, at once
    EXPECT_EQ(Asked(), (std::vector<std::string>{std::string(kDialogAt) + "※1　注"}));
}

TEST_F(NotesTest, AKeyNoLineBeginsWithGivesABoxAndNoDialog) {
    // The only other line with the key has text before it, and the reference's own line
    // does not begin with it.
    CTatebonView& view = StartBook("本\r\n作者\r\n本文（※1）。\r\n注　※1　のこと\r\n");
    Run(ID_SHOW_NOTE_MENU);
    EXPECT_EQ(Asked(),
              (std::vector<std::string>{"MessageBox information ok 注が見つかりません：※1"}));
    EXPECT_TRUE(view.m_bInputBlocked);
}

TEST_F(NotesTest, AnIndentedNoteLineIsShownFromItsKey) {
    // Real books indent their notes with an ideographic space.
    StartBook("本\r\n作者\r\n本文（※1）。\r\n　※1　字下げの注\r\n");
    Run(ID_SHOW_NOTE_MENU);
    EXPECT_EQ(Asked(), (std::vector<std::string>{std::string(kDialogAt) + "※1　字下げの注"}));
}

TEST_F(NotesTest, UpArrowShowsTheNotesOfAPageAndTurnsBackWithout) {
    // Page 0 has a note, the pages after it none.
    CTatebonView& view = StartBook("本\r\n作者\r\n（※1）\r\n※1　注\r\n" + LongBook(300));
    ASSERT_FALSE(view.m_notes.empty());
    Key(VK_UP);
    EXPECT_EQ(Asked(), (std::vector<std::string>{std::string(kDialogAt) + "※1　注"}));
    EXPECT_EQ(view.m_nCurPage, 0);

    m_pHost->AdvanceClock(200);
    view.m_nCurPage = 3;
    view.ShowPageForward();
    m_pHost->AdvanceClock(200);
    ASSERT_TRUE(view.m_notes.empty());
    EXPECT_FALSE(State(ID_SHOW_NOTE_MENU).bEnabled);
    m_pHost->ClearRecord();
    Key(VK_UP);
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(view.m_nCurPage, 2);
    // The command itself does nothing without notes.
    view.ShowNoteMenu();
    EXPECT_TRUE(Asked().empty());
}

TEST_F(NotesTest, TitleAndAuthorItemsShowTheBookDisabled) {
    StartBook("Tom & Jerry\r\n作者&訳者\r\n本文\r\n");
    for (auto [nId, szText] : {std::pair{ID_BOOK_TITLE, u"題名:Tom && Jerry"},
                               std::pair{ID_BOOK_AUTHOR, u"著者:作者&&訳者"}}) {
        const CCmdUI ui = State(nId);
        EXPECT_FALSE(ui.bEnabled) << nId;
        EXPECT_EQ(ui.strText, std::optional<std::u16string>(szText)) << nId;
        EXPECT_FALSE(m_route.Execute(nId));
    }
    // A document without a book keeps the bare labels.
    m_doc.UnloadText();
    EXPECT_EQ(State(ID_BOOK_TITLE).strText, std::optional<std::u16string>(u"題名:"));
    EXPECT_EQ(State(ID_BOOK_AUTHOR).strText, std::optional<std::u16string>(u"著者:"));
}

}  // namespace
