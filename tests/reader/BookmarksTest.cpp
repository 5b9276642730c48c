// tests/reader/BookmarksTest.cpp: when the bookmark commands may do anything. What they
// store and open is shown by the session transcripts (tests/tools/data/session/).
#include <gtest/gtest.h>

#include "tests/reader/ViewFixture.h"

namespace {

using BookmarksTest = ViewTest;

// The command ids as numbers; Update and the checks below pass them to the view's command table.
constexpr unsigned kSave = 32792, kOpen = 32794;

// Returns the filled CCmdUI instead of just the flag, because the tests compare the item's text as
// well as its enabled state.
CCmdUI Update(const CTatebonView& view, unsigned nId) {
    CCmdUI ui;
    ui.nId = nId;
    EXPECT_TRUE(view.Commands().Update(ui));
    return ui;
}

TEST_F(BookmarksTest, ABookWithoutTextOrTitleHasNoBookmark) {
    for (const bool bUnloaded : {true, false}) {
        SCOPED_TRACE(bUnloaded ? "text dropped" : "no title");
        // The view of the round before goes first, so that nothing of it is alive while the
        // profile and the book file are replaced.
        m_pView.reset();
        ResetAppProfile();
        WriteBytes(m_home.File("book.txt"), Sjis("本\n著者\n\n本文。\n"));
        WriteProfileInt(u"Siori", u"book.txt", 0);  // a bookmark the title would find
        // Page 0 is a valid bookmark, so the entry under the empty title would be found if the
        // view looked it up without checking for a title.
        WriteProfileInt(u"Siori", u"", 0);
        if (bUnloaded) {
            ASSERT_TRUE(m_doc.OpenDocumentFile(m_home.File("book.txt")));
        } else {
            m_doc.OnNewDocument();
            ASSERT_TRUE(m_doc.OnOpenDocument(m_home.File("book.txt")));  // no path, no title
        }
        CTatebonView& view = MakeView();
        Start();
        if (bUnloaded) m_doc.UnloadText();
        m_pHost->ClearRecord();
        view.m_renderer.WaitIdle();
        // Read once the view has started, since starting may itself store a position; the commands
        // below must leave exactly these values.
        const std::u16string strCur = GetProfileString(u"Cur", u"book.txt", u"none");
        const std::u16string strCurPos = GetProfileString(u"CurPos", u"book.txt", u"none");

        EXPECT_FALSE(Update(view, kSave).bEnabled);
        const CCmdUI open = Update(view, kOpen);
        EXPECT_FALSE(open.bEnabled);
        EXPECT_EQ(open.strText, u"栞を開く");
        // Called anyway, they do nothing.
        view.SaveBookmark();
        view.OnOpenBookmark();
        m_pHost->PumpMessages();
        EXPECT_EQ(CountPrefix("PostMessage"), 0);
        for (const char16_t* szTitle : {u"book.txt", u""}) {
            // The default -9 tells an entry still holding 0 from one that was removed.
            EXPECT_EQ(GetProfileInt(u"Siori", szTitle, -9), 0);
            EXPECT_EQ(GetProfileString(u"SioriPos", szTitle, u"none"), u"none");
        }
        EXPECT_EQ(GetProfileString(u"Cur", u"", u"none"), u"none");
        EXPECT_EQ(GetProfileString(u"CurPos", u"", u"none"), u"none");
        EXPECT_EQ(GetProfileString(u"Cur", u"book.txt", u"none"), strCur);
        EXPECT_EQ(GetProfileString(u"CurPos", u"book.txt", u"none"), strCurPos);
        m_pView.reset();
        m_doc.UnloadText();
        m_doc.OnNewDocument();
    }
}

TEST_F(BookmarksTest, ANegativeBookmarkIsAbsent) {
    OpenBook(LongBook(100));
    // With -2 stored, the -1 expected of BookmarkPage() cannot be the stored number handed
    // through.
    WriteProfileInt(u"Siori", u"book.txt", -2);
    WriteProfileInt(u"SioriPos", u"book.txt", 0);
    CTatebonView& view = MakeView();
    Start();
    m_pHost->ClearRecord();
    EXPECT_EQ(view.BookmarkPage(), -1);
    const CCmdUI open = Update(view, kOpen);
    EXPECT_FALSE(open.bEnabled);
    EXPECT_EQ(open.strText, u"栞を開く");
    view.OnOpenBookmark();
    EXPECT_EQ(CountPrefix("PostMessage 5121"), 0);
}

}  // namespace
