// tests/document/TatebonDocTest.cpp
#include "document/TatebonDoc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/Codec.h"
#include "tests/support/TestEnv.h"

namespace {

// Checks a document that decodes a Shift-JIS book into UTF-16 text, takes its title and author
// from it, and reads it through a cursor. Tests write a book into a temporary home, open it in the
// fixture's document and compare what the document reports. Seeking ties the cursor to the current
// text and to a table of page starts, so a test that reads a newly opened book calls SeekToPage
// first. Reading moves the cursor, and StorePageStart writes its position back into the table,
// raising the last page or logging a correction where one is due. Failed opens are checked to
// leave the earlier book, its path and its table as they were.
class TatebonDocTest : public ::testing::Test {
protected:
    // Writes a Shift-JIS book and opens it.
    void Open(std::string_view utf8, const char* szName = "book.txt") {
        WriteBytes(m_home.File(szName), Sjis(utf8));
        // ASSERT macros return without a value, so this helper has to return void. A failure here
        // ends the helper, not the test that called it.
        ASSERT_TRUE(m_doc.OpenDocumentFile(m_home.File(szName)));
    }
    std::string Log() const { return ReadBytes(CTatebonDoc::LogPath()); }
    // The end flag goes up only on a read that finds nothing left, so this makes one call more
    // than there are code units: a text of 7 units takes 8 calls.
    void ReadAll() {
        while (!m_doc.IsEnd())
            m_doc.NextChar();
    }

    // Declared before the document, so the home is set up before the document is constructed and
    // torn down after it is destroyed.
    CTempHome m_home;
    CTatebonDoc m_doc;
};

// A document that never had a book differs from one that is merely at its end: the title is three
// spaces, and NextIs finds no zero unit, whereas an open book read to its end does report one.
TEST_F(TatebonDocTest, ConstructedStateHasNoBook) {
    EXPECT_FALSE(m_doc.HasText());
    EXPECT_EQ(m_doc.GetTextLength(), 0);
    EXPECT_EQ(m_doc.GetLastPage(), 0);
    EXPECT_TRUE(m_doc.IsEnd());
    EXPECT_EQ(m_doc.GetBookTitle(), u"   ");
    EXPECT_EQ(m_doc.GetBookAuthor(), u"");
    EXPECT_EQ(m_doc.NextChar(), u' ');
    EXPECT_FALSE(m_doc.NextIs(u'\0'));
}

TEST_F(TatebonDocTest, OpenDecodesTheWholeFileAndFindsTitleAndAuthor) {
    Open("羅生門\r\n芥川龍之介\r\n\r\n　ある日の暮方の事である。\r\n", "羅生門.txt");
    EXPECT_TRUE(m_doc.HasText());
    EXPECT_EQ(m_doc.GetBookTitle(), u"羅生門");
    EXPECT_EQ(m_doc.GetBookAuthor(), u"芥川龍之介");
    // The title and author lines are copied out, not cut out: offset 0 of the text is still the
    // first character of the title.
    EXPECT_EQ(m_doc.GetText()->Text(),
              U16("羅生門\r\n芥川龍之介\r\n\r\n　ある日の暮方の事である。\r\n"));
    EXPECT_EQ(m_doc.GetTitle(), u"羅生門.txt");
    EXPECT_EQ(m_doc.GetPathName(), m_home.File("羅生門.txt"));
    EXPECT_FALSE(m_doc.IsEnd());
    // -1 marks a page whose start has not been computed. Every 999th entry is sampled here, not
    // the whole table.
    for (int p = 0; p < CTatebonDoc::kPageCount; p += 999)
        EXPECT_EQ(m_doc.PageStarts().Get(p), -1);
}

// HasText tells a loaded empty book from no book at all, since both have length 0. The title is
// now empty, no longer the three spaces of a new document.
TEST_F(TatebonDocTest, EmptyFileLoadsAsEmptyText) {
    Open("");
    EXPECT_TRUE(m_doc.HasText());
    EXPECT_EQ(m_doc.GetTextLength(), 0);
    EXPECT_EQ(m_doc.GetBookTitle(), u"");
    EXPECT_EQ(m_doc.GetBookAuthor(), u"");
}

TEST_F(TatebonDocTest, SecondOpenResetsEverything) {
    Open("一\r\n著\r\n本文");
    // The last page and the table entry get values other than their defaults of 0 and -1, so a
    // reset that misses either one shows below.
    m_doc.SetLastPage(7);
    m_doc.PageStarts().Set(3, 42);
    Open("二\r\n別人\r\n");
    EXPECT_EQ(m_doc.GetBookTitle(), u"二");
    EXPECT_EQ(m_doc.GetBookAuthor(), u"別人");
    EXPECT_EQ(m_doc.GetLastPage(), 0);
    EXPECT_EQ(m_doc.PageStarts().Get(3), -1);
}

TEST_F(TatebonDocTest, FailedOpenLeavesTheBookUsable) {
    Open("題\r\n著者\r\n本文です");
    m_doc.SetLastPage(2);
    m_doc.PageStarts().Set(1, 7);
    // Two different failures: a path that does not exist, and a path that exists but is a folder.
    for (const std::string& bad : {m_home.File("missing.txt"), m_home.Path()}) {
        EXPECT_FALSE(m_doc.OpenDocumentFile(bad));
        EXPECT_EQ(m_doc.GetLastOpenError().strPath, bad);
    }
    EXPECT_EQ(m_doc.GetBookTitle(), u"題");
    EXPECT_EQ(m_doc.GetPathName(), m_home.File("book.txt"));
    EXPECT_EQ(m_doc.GetLastPage(), 2);
    // Title and line break fill offsets 0 to 2, author and line break 3 to 6, so the stored start
    // 7 is the first character of the body.
    m_doc.SeekToPage(1);
    EXPECT_EQ(m_doc.NextChar(), u'本');
}

TEST_F(TatebonDocTest, WithoutAConverterTheOpenFailsAndLeavesTheBookUsable) {
    Open("題\r\n著者\r\n本文です");
    WriteBytes(m_home.File("other.txt"), Sjis("別\r\n"));
    SetCp932ConverterNameForTests("TATEBON-NO-SUCH-CONVERTER");
    // The result is kept in a variable so that the converter name can be put back before anything
    // is checked. The name is set by a free function, not on this document, and would otherwise
    // carry over into later opens.
    const bool bOpened = m_doc.OpenDocumentFile(m_home.File("other.txt"));
    SetCp932ConverterNameForTests(nullptr);
    EXPECT_FALSE(bOpened);
    EXPECT_EQ(m_doc.GetLastOpenError().Message(),
              m_home.File("other.txt") + ": this system has no CP932 (Shift-JIS) converter");
    EXPECT_EQ(m_doc.GetBookTitle(), u"題");
    // 1 + 2 for the title line, 2 + 2 for the author line and 4 for the body: the length of the
    // first book, not of the one that failed.
    EXPECT_EQ(m_doc.GetTextLength(), 11);
    EXPECT_EQ(m_doc.GetPathName(), m_home.File("book.txt"));
}

// The limit counts decoded code units, not bytes: four kanji are eight bytes.
TEST_F(TatebonDocTest, ABookLongerThanTheLimitFailsAndLeavesTheBookUsable) {
    Open("題\r\n著者\r\n本文です");
    // Lowered only after the first open, because that book has 11 code units and would itself be
    // refused with a limit of 4.
    m_doc.SetMaxTextLengthForTests(4);
    WriteBytes(m_home.File("long.txt"), Sjis("あいうえお"));
    EXPECT_FALSE(m_doc.OpenDocumentFile(m_home.File("long.txt")));
    EXPECT_EQ(m_doc.GetLastOpenError().Message(),
              m_home.File("long.txt") + ": too long: 5 characters, at most 4");
    EXPECT_EQ(m_doc.GetBookTitle(), u"題");
    EXPECT_EQ(m_doc.GetTextLength(), 11);
    EXPECT_EQ(m_doc.GetPathName(), m_home.File("book.txt"));
    // A text of exactly the limit still opens. The two samples differ in bytes but both count as
    // 4.
    for (const char* szText : {"亜亜亜亜", "abcd"}) {
        WriteBytes(m_home.File("fits.txt"), Sjis(szText));
        EXPECT_TRUE(m_doc.OpenDocumentFile(m_home.File("fits.txt"))) << szText;
        EXPECT_EQ(m_doc.GetTextLength(), 4) << szText;
    }
}

TEST_F(TatebonDocTest, NewDocumentClearsTheTableOnly) {
    Open("題\r\n著者\r\n");
    m_doc.PageStarts().Set(0, 0);
    EXPECT_TRUE(m_doc.OnNewDocument());
    EXPECT_EQ(m_doc.PageStarts().Get(0), -1);
    EXPECT_EQ(m_doc.GetBookTitle(), u"題");
    EXPECT_TRUE(m_doc.HasText());
}

TEST_F(TatebonDocTest, UnloadDropsTheBookButKeepsThePath) {
    Open("題\r\n著者\r\n");
    m_doc.SeekToPage(0);
    // Reading to the end raises the end flag first, so the check after UnloadText shows that
    // unloading lowers it again.
    ReadAll();
    m_doc.UnloadText();
    EXPECT_FALSE(m_doc.HasText());
    EXPECT_EQ(m_doc.GetTextLength(), 0);
    EXPECT_EQ(m_doc.GetBookTitle(), u"");
    EXPECT_FALSE(m_doc.IsEnd());
    EXPECT_EQ(m_doc.GetTitle(), u"book.txt");
    m_doc.SeekToPage(0);
    // With no text the first read yields a space and raises the end flag, just as a read past the
    // end of a book does.
    EXPECT_EQ(m_doc.NextChar(), u' ');
    EXPECT_TRUE(m_doc.IsEnd());
}

TEST_F(TatebonDocTest, CursorReadsPeeksAndStopsAtTheEnd) {
    Open("あい、");
    m_doc.SeekToPage(5);  // no start recorded: the beginning
    EXPECT_EQ(m_doc.GetCursor(), 0);
    EXPECT_TRUE(m_doc.NextIs(u'あ'));
    EXPECT_EQ(m_doc.NextChar(), u'あ');
    EXPECT_EQ(m_doc.NextChar(), u'い');
    EXPECT_TRUE(m_doc.NextIsLineStartProhibited());
    EXPECT_EQ(m_doc.NextChar(), u'、');
    // The last code unit has just been read: nothing follows.
    EXPECT_FALSE(m_doc.NextIsLineStartProhibited());
    EXPECT_FALSE(m_doc.IsEnd());
    // The cursor now equals the length, 3, yet the end flag is still down. It takes the next read
    // to raise it, and that read returns a space without moving the cursor.
    EXPECT_EQ(m_doc.GetCursor(), 3);
    EXPECT_TRUE(m_doc.NextIs(u'\0'));
    EXPECT_FALSE(m_doc.NextIs(u'、'));
    EXPECT_EQ(m_doc.NextChar(), u' ');
    EXPECT_TRUE(m_doc.IsEnd());
    EXPECT_EQ(m_doc.GetCursor(), 3);
    m_doc.UngetChar();
    EXPECT_EQ(m_doc.GetCursor(), 2);
    EXPECT_TRUE(m_doc.IsEnd());  // unget does not touch the end flag
}

TEST_F(TatebonDocTest, UngetStopsAtZeroAndSeekUsesTheTable) {
    Open("あいうえ");
    m_doc.PageStarts().Set(1, 2);
    m_doc.SeekToPage(1);
    EXPECT_EQ(m_doc.NextChar(), u'う');
    m_doc.SeekToPage(0);
    m_doc.UngetChar();
    EXPECT_EQ(m_doc.GetCursor(), 0);
}

// A start at the text's end is kept (the page after the last is empty); one beyond it
// belongs to another book and seeks to the beginning.
TEST_F(TatebonDocTest, SeekTreatsAStartBeyondTheTextAsTheBeginning) {
    Open("あいうえ");
    struct Case {
        int32_t nStored, nCursor;
    };
    // The text has 4 units, so 3 and 4 are kept, while 5 is the first start that falls back to 0.
    for (Case c : {Case{3, 3}, Case{4, 4}, Case{5, 0}, Case{INT32_MAX, 0}}) {
        m_doc.PageStarts().Set(2, c.nStored);
        m_doc.SeekToPage(2);
        EXPECT_EQ(m_doc.GetCursor(), c.nCursor) << c.nStored;
        EXPECT_EQ(m_doc.IsCursorAtEnd(), c.nCursor == 4) << c.nStored;
    }
    // The last case left the cursor at 0, so this read skips the first character and the next one
    // must return the second.
    m_doc.NextChar();
    EXPECT_EQ(m_doc.NextChar(), u'い');
}

// A page start is an offset with the state typesetting carries into the page: both move
// together, a cleared entry is {-1, 0}, and a start put back to the beginning (or the
// beginning itself) starts in state 0.
TEST_F(TatebonDocTest, PageStartsCarryTheirStateWithTheOffset) {
    Open("あいうえ");
    PageStartTable& t = m_doc.PageStarts();
    // The state fills all 64 bits, so a table that kept only 32 of them would fail here.
    t.Set(2, 3, 0xFEDCBA9876543210u);
    EXPECT_EQ(t.GetStart(2), (PageStart{3, 0xFEDCBA9876543210u}));
    EXPECT_EQ(t.Get(2), 3);
    t.Set(2, 1);  // a start set without a state has state 0
    EXPECT_EQ(t.GetStart(2), (PageStart{1, 0}));
    struct Case {
        int32_t nStored;
        uint64_t nState, nSeekState;
    };
    // Offsets 3 and 4 lie within the text and return their states 77 and 5. Offsets 0, 5 and -1
    // all lead to the beginning, so the stored 9 is ignored and the seek returns 0.
    for (Case c : {Case{3, 77, 77}, Case{4, 5, 5}, Case{0, 9, 0}, Case{5, 9, 0}, Case{-1, 9, 0}}) {
        t.Set(2, c.nStored, c.nState);
        EXPECT_EQ(m_doc.SeekToPage(2), c.nSeekState) << c.nStored;
    }
    m_doc.SeekToPage(0);
    m_doc.NextChar();
    // One character has been read, so the cursor stands at 1 and that offset is stored together
    // with the state 42.
    m_doc.StorePageStart(3, 42);
    EXPECT_EQ(t.GetStart(3), (PageStart{1, 42}));
    m_doc.ClearPageStarts();
    for (int p : {0, 3, CTatebonDoc::kPageCount - 1})
        EXPECT_EQ(t.GetStart(p), (PageStart{-1, 0}));
    // A clear after a clear still reaches every entry set in between, the last too.
    t.Set(CTatebonDoc::kPageCount - 1, 4, 1);
    t.Set(7, 2, 1);
    m_doc.ClearPageStarts();
    for (int p = 0; p < CTatebonDoc::kPageCount; ++p)
        ASSERT_EQ(t.GetStart(p), (PageStart{-1, 0})) << p;
}

// Peek looks at any distance from the cursor, behind it too, and sees nothing outside
// the text; it moves nothing.
TEST_F(TatebonDocTest, PeekSeesTheTextAroundTheCursorOnly) {
    Open("あいう");
    m_doc.SeekToPage(0);
    EXPECT_EQ(m_doc.Peek(-1), -1);
    EXPECT_EQ(m_doc.Peek(0), u'あ');
    EXPECT_EQ(m_doc.Peek(2), u'う');
    EXPECT_EQ(m_doc.Peek(3), -1);  // the terminator is not text
    m_doc.NextChar();
    m_doc.NextChar();
    EXPECT_EQ(m_doc.Peek(-2), u'あ');
    EXPECT_EQ(m_doc.Peek(-3), -1);
    // The cursor is at 2, so adding this distance in 32-bit arithmetic would overflow. The answer
    // must still be "outside the text".
    EXPECT_EQ(m_doc.Peek(INT32_MAX), -1);
    EXPECT_EQ(m_doc.Peek(INT32_MIN), -1);
    EXPECT_EQ(m_doc.GetCursor(), 2);
    CTatebonDoc none;
    EXPECT_EQ(none.Peek(0), -1);
}

TEST_F(TatebonDocTest, ZeroCodeUnitInsideTheTextIsOrdinary) {
    // The length is passed explicitly because a string built from the bare literal would stop at
    // the zero byte.
    WriteBytes(m_home.File("nul.txt"), std::string("a\0b", 3));
    ASSERT_TRUE(m_doc.OpenDocumentFile(m_home.File("nul.txt")));
    EXPECT_EQ(m_doc.GetTextLength(), 3);
    m_doc.SeekToPage(0);
    m_doc.NextChar();
    // A zero unit in the text and the end of the text look the same to NextIs. Only the end flag,
    // raised by a read that finds nothing, tells them apart.
    EXPECT_TRUE(m_doc.NextIs(u'\0'));
    EXPECT_EQ(m_doc.NextChar(), u'\0');
    EXPECT_FALSE(m_doc.IsEnd());
    EXPECT_EQ(m_doc.NextChar(), u'b');
}

TEST(LineStartProhibitedTest, OnlyCommaStopAndClosingBracket) {
    for (char16_t ch : std::u16string(u"、。」"))
        EXPECT_TRUE(CTatebonDoc::IsLineStartProhibited(ch));
    for (char16_t ch : std::u16string(u"，．』）！？ー・ 」\0"))
        EXPECT_EQ(CTatebonDoc::IsLineStartProhibited(ch), ch == u'」');
}

TEST_F(TatebonDocTest, StorePageStartRaisesTheLastPageOnlyWhileTextRemains) {
    Open("あいうえお");
    m_doc.SeekToPage(0);
    m_doc.NextChar();
    m_doc.NextChar();
    // The cursor is at 2 of 5, so text remains for page 1 and the last page rises from 0 to 1.
    m_doc.StorePageStart(1);
    EXPECT_EQ(m_doc.PageStarts().Get(1), 2);
    EXPECT_EQ(m_doc.GetLastPage(), 1);
    EXPECT_FALSE(m_doc.IsAtOrBeyondLastPage(0));
    EXPECT_TRUE(m_doc.IsAtOrBeyondLastPage(1));
    // Read exactly to the end: the page after it would be empty, so it is not counted.
    m_doc.NextChar();
    m_doc.NextChar();
    m_doc.NextChar();
    EXPECT_FALSE(m_doc.IsEnd());
    m_doc.StorePageStart(2);
    EXPECT_EQ(m_doc.PageStarts().Get(2), 5);
    EXPECT_EQ(m_doc.GetLastPage(), 1);
    // Read past the end: the end flag alone also keeps the last page.
    m_doc.NextChar();
    m_doc.StorePageStart(3);
    EXPECT_EQ(m_doc.GetLastPage(), 1);
    // Never lowered.
    m_doc.SetLastPage(9);
    // Page 4 is stored at offset 1 with text remaining, but 4 is below 9, so the last page stays.
    m_doc.SeekToPage(0);
    m_doc.NextChar();
    m_doc.StorePageStart(4);
    EXPECT_EQ(m_doc.GetLastPage(), 9);
}

TEST_F(TatebonDocTest, OnlyACorrectionOfAComputedStartIsLogged) {
    Open("題\r\n著者\r\n本文の一頁目と二頁目");
    const std::string log = CTatebonDoc::LogPath();
    m_doc.SeekToPage(0);
    // Ten reads put the cursor at 10, which is the real start in every case below.
    for (int i = 0; i < 10; ++i)
        m_doc.NextChar();
    struct Case {
        int nPage;
        int32_t nStored;
    };
    // -1 (never computed), 0 (page 0) and an equal start are no corrections.
    for (Case c : {Case{2, -1}, Case{0, 0}, Case{3, 10}}) {
        m_doc.PageStarts().Set(c.nPage, c.nStored);
        m_doc.StorePageStart(c.nPage);
        EXPECT_EQ(m_doc.PageStarts().Get(c.nPage), 10);
    }
    EXPECT_FALSE(std::filesystem::exists(log));

    m_doc.PageStarts().Set(2, 8);
    m_doc.StorePageStart(2);
    EXPECT_EQ(m_doc.PageStarts().Get(2), 10);
    // A stored start can be too far as well as too near: 12 is corrected down to 10, just as 8 was
    // corrected up. The log gets its heading once and then one line per correction.
    m_doc.PageStarts().Set(4, 12);
    m_doc.StorePageStart(4);
    EXPECT_EQ(Log(), Sjis("Tatebon Page Position Error Log\r\n"
                          "題 著者 2 page Calc:8 Real:10\r\n"
                          "題 著者 4 page Calc:12 Real:10\r\n"));
}

TEST_F(TatebonDocTest, TableIsUpdatedEvenWhenTheLogCannotBeWritten) {
    Open("あいう");
    std::filesystem::remove_all(m_home.Documents());
    // With a regular file at the folder's path, no log file can be created beneath it, whatever
    // rights the process has.
    WriteBytes(m_home.Documents(), "a file where the folder should be");
    m_doc.SeekToPage(0);
    m_doc.NextChar();
    // The stored 2 differs from the real start 1, so this is a correction that calls for a log
    // line.
    m_doc.PageStarts().Set(1, 2);
    m_doc.StorePageStart(1);
    EXPECT_EQ(m_doc.PageStarts().Get(1), 1);
}

TEST_F(TatebonDocTest, ClearPageStartsEmptiesEveryEntry) {
    for (int p = 0; p < CTatebonDoc::kPageCount; ++p)
        m_doc.PageStarts().Set(p, p);
    m_doc.ClearPageStarts();
    for (int p = 0; p < CTatebonDoc::kPageCount; ++p)
        ASSERT_EQ(m_doc.PageStarts().Get(p), -1);
}

TEST_F(TatebonDocTest, CursorKeepsReadingTheBookItSoughtAfterAnotherOpens) {
    Open("古い本の本文");
    m_doc.SeekToPage(0);
    EXPECT_EQ(m_doc.NextChar(), u'古');
    // A weak pointer watches the old text without keeping it alive, so it expires as soon as the
    // document and its cursor have both let go.
    std::weak_ptr<const CBookText> old = m_doc.GetText();
    Open("新");
    EXPECT_FALSE(old.expired());  // the cursor still holds it
    EXPECT_EQ(m_doc.NextChar(), u'い');
    // Seeking moves the cursor over to the new book and releases the last hold on the old one.
    m_doc.SeekToPage(0);
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(m_doc.NextChar(), u'新');
}

}  // namespace
