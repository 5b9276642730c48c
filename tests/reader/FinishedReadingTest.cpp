// tests/reader/FinishedReadingTest.cpp: the finished book renamed (32788) or deleted
// (32787) from its last page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "reader/Resources.h"
#include "tests/reader/ViewFixture.h"
#include "typeset/Pagination.h"

namespace {

// The prefix as UTF-8 bytes for file paths, three bytes a character and so six in all; profile
// titles need the same text in UTF-16.
const std::string kFinished = "\xe8\xaa\xad\xe4\xba\x86";  // 読了

class FinishedReadingTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        WriteProfileInt(u"PAGE", u"ACTION", 0);  // no wipe pauses on the manual clock
    }
    // The book in the documents folder, laid out, paginated, on its last page.
    void StartOnLastPage(const std::string& strName = "book.txt") {
        // The path is kept in the fixture because the tests look at the file again after the
        // command has moved or removed it.
        m_strPath = m_home.Documents() + "/" + strName;
        WriteBytes(m_strPath, Sjis(LongBook(60)));
        ASSERT_TRUE(m_doc.OpenDocumentFile(m_strPath));
        MakeView();
        Start();
        ASSERT_TRUE(WaitForPagination(m_pView->m_paginator));
        // Both commands need more than their own minimum of pages, and deleting has the higher
        // one: it is still off with last page 3. An ASSERT here leaves this helper alone, not the
        // calling test.
        ASSERT_GT(m_doc.GetLastPage(), 3);
        m_pView->OnLastPage();
        // Going to the last page blocks input for 200 ms; the manual clock moves past that before
        // the renderer is waited for.
        m_pHost->AdvanceClock(200);
        m_pView->m_renderer.WaitIdle();
    }
    // Asks the command table for the state as it is now, so it can be called again after each
    // change of page or book.
    bool Enabled(unsigned nId) {
        CCmdUI ui;
        ui.nId = nId;
        EXPECT_TRUE(m_pView->Commands().Update(ui));
        return ui.bEnabled;
    }
    // The answer is queued before the command starts, because the question takes it from the queue
    // while the command runs. Pumping and then waiting lets posted messages and the drawing they
    // request finish before the test reads anything.
    void Run(unsigned nId, int nAnswer) {
        m_pHost->QueueBoxAnswer(nAnswer);
        ASSERT_TRUE(m_pView->Commands().Run(nId));
        m_pHost->PumpMessages();
        m_pView->m_renderer.WaitIdle();
    }
    // What the window shows for a book with no text, on a view of its own.
    void EmptyBookSurface(CBitmap& copy) {
        CTempHome home;
        // This throws away the profile entries of the calling test, so it must come after the
        // checks that read them.
        ResetAppProfile();
        WriteProfileInt(u"PAGE", u"ACTION", 0);
        WriteBytes(home.File("empty.txt"), "");
        CTatebonDoc doc;
        EXPECT_TRUE(doc.OpenDocumentFile(home.File("empty.txt")));
        CHeadlessHost host;
        // A fixed time and a fixed power source keep the parts of the screen that depend on them
        // from differing between runs.
        host.SetLocalTime({2000, 1, 1, 10, 0, 0});
        {
            // The view lives in a block of its own, so that it is gone before the profile is reset
            // again for the caller.
            CTatebonView view(host, doc);
            view.SetPowerSource(std::make_unique<CFixedPowerSource>());
            view.OnInitialUpdate();
            host.PumpMessages();
            view.m_renderer.WaitIdle();
            CopyBitmap(host.Surface(), copy);
        }
        ResetAppProfile();
    }

    std::string m_strPath;
};

TEST_F(FinishedReadingTest, BothFollowTheLastPageKnownEachPastItsOwnThreshold) {
    StartOnLastPage();
    // Marking finished needs the current page to be the last one and that to be at least 3;
    // deleting needs at least 4. So 3/3 allows the first alone, 4/4 both, and 7/9 neither, as the
    // reader is not at the end.
    struct Case {
        int nCur, nLast;
        bool bFinish, bDelete;
    };
    // The last page so far is what counts, also while pagination runs.
    const Case cases[] = {{2, 2, false, false}, {3, 3, true, false},  {4, 4, true, true},
                          {3, 4, false, false}, {7, 9, false, false}, {9, 9, true, true},
                          {0, 0, false, false}};
    for (const Case& c : cases) {
        // Page and last page are set directly, without laying out or drawing, as the update
        // depends on these two numbers.
        m_pView->m_nCurPage = c.nCur;
        m_doc.SetLastPage(c.nLast);
        EXPECT_EQ(Enabled(ID_FINISHED_READING), c.bFinish) << c.nCur << "/" << c.nLast;
        EXPECT_EQ(Enabled(ID_DELETE_FILE), c.bDelete) << c.nCur << "/" << c.nLast;
    }
}

TEST_F(FinishedReadingTest, NoChangesNothing) {
    StartOnLastPage();
    const int nLast = m_doc.GetLastPage();
    // Both questions can be asked in one run because No to the first leaves the book open on its
    // last page.
    Run(ID_FINISHED_READING, IDNO);
    Run(ID_DELETE_FILE, IDNO);
    EXPECT_EQ(
        Count("MessageBox question yesno 読み終わったファイル名\\nbook.txt\\nを変更して「読了」に"
              "しますか？"),
        1);
    EXPECT_EQ(Count("MessageBox question yesno 読み終わったファイル\\nbook.txt\\nを削除しますか？"),
              1);
    // The short message reports success, so its absence shows that neither command got as far as
    // the file.
    EXPECT_EQ(CountPrefix("TimedMessage"), 0);
    EXPECT_TRUE(std::filesystem::exists(m_strPath));
    EXPECT_TRUE(m_doc.HasText());
    EXPECT_EQ(m_pView->m_nCurPage.load(), nLast);
}

TEST_F(FinishedReadingTest, MarkingFinishedRenamesCopiesTheEntriesAndShowsAnEmptyPage0) {
    StartOnLastPage();
    const int nLast = m_doc.GetLastPage();
    // A bookmark and its offset, set by hand so that the copy under the new title can be told from
    // entries the view writes itself.
    WriteProfileInt(u"Siori", u"book.txt", 2);
    WriteProfileString(u"SioriPos", u"book.txt", u"812");
    // The page turned to from page 0 keeps page 0 as the renderer's previous image,
    // which must not come back as the empty book's page 0.
    Turn(0, false);
    Turn(1, true);
    m_pView->OnLastPage();
    m_pHost->AdvanceClock(200);
    // Read before the rename, to show that the new name holds the same content.
    const std::string bytes = ReadBytes(m_strPath);

    Run(ID_FINISHED_READING, IDYES);
    const std::string strNew = m_home.Documents() + "/" + kFinished + "book.txt";
    EXPECT_FALSE(std::filesystem::exists(m_strPath));
    EXPECT_EQ(ReadBytes(strNew), bytes);
    EXPECT_EQ(Count("TimedMessage 名前変更しました。"), 1);
    const std::u16string strNewTitle = u"読了book.txt";
    // The reading position is carried over too: the page stored for the old title, not the page 0
    // shown afterwards.
    EXPECT_EQ(GetProfileInt(u"Cur", strNewTitle, -1), nLast);
    EXPECT_EQ(GetProfileInt(u"Siori", strNewTitle, -1), 2);
    EXPECT_EQ(GetProfileString(u"SioriPos", strNewTitle, u""), u"812");
    // The status line stored the last page's offset beside its number.
    const std::u16string strCurPos = GetProfileString(u"CurPos", u"book.txt", u"");
    // Without this check the comparison below would also pass with both entries missing, since
    // each would give the empty default.
    EXPECT_NE(strCurPos, u"");
    EXPECT_EQ(GetProfileString(u"CurPos", strNewTitle, u""), strCurPos);
    // The old title keeps its entries, and page 0 of no book is no reading position.
    EXPECT_EQ(StoredPosition(), nLast);
    EXPECT_EQ(GetProfileInt(u"Siori", u"book.txt", -1), 2);

    EXPECT_FALSE(m_doc.HasText());
    EXPECT_EQ(m_doc.GetLastPage(), 0);
    // The document still names the old path although no file is there now; the text is gone but
    // the path is kept.
    EXPECT_EQ(m_doc.GetPathName(), m_strPath);
    EXPECT_EQ(m_pView->m_nCurPage.load(), 0);
    EXPECT_TRUE(m_pView->m_paginator.m_bFinished.load());
    EXPECT_FALSE(Enabled(ID_FINISHED_READING));
    EXPECT_FALSE(Enabled(ID_DELETE_FILE));
    // Must hold before the surface is copied, or the copy could be an image of the book just
    // closed.
    ASSERT_TRUE(m_pView->m_renderer.IsShowingRequest());
    EXPECT_EQ(m_pView->m_renderer.m_nRenderedPage.load(), 0);
    CBitmap shown, empty;
    CopyBitmap(m_pHost->Surface(), shown);
    // Called last of all, since it resets the profile the checks above have read.
    EmptyBookSurface(empty);
    EXPECT_TRUE(SamePixels(shown, empty));
}

TEST_F(FinishedReadingTest, DeletingRemovesTheFileAndShowsAnEmptyPage0) {
    StartOnLastPage();
    const int nLast = m_doc.GetLastPage();
    Run(ID_DELETE_FILE, IDYES);
    EXPECT_FALSE(std::filesystem::exists(m_strPath));
    EXPECT_EQ(Count("TimedMessage 削除しました。"), 1);
    EXPECT_FALSE(m_doc.HasText());
    EXPECT_EQ(m_pView->m_nCurPage.load(), 0);
    // The position stays stored after the file is gone, and the empty page 0 shown now does not
    // overwrite it.
    EXPECT_EQ(StoredPosition(), nLast);
    EXPECT_FALSE(Enabled(ID_FINISHED_READING));
    EXPECT_FALSE(Enabled(ID_DELETE_FILE));
    EXPECT_EQ(m_pView->m_renderer.m_nRenderedPage.load(), 0);
}

TEST_F(FinishedReadingTest, APassStillRunningIsStoppedBeforeTheBookGoes) {
    // Opened directly instead of through StartOnLastPage, which would wait for the pagination this
    // test needs to catch running.
    m_strPath = m_home.File("long.txt");
    WriteBytes(m_strPath, Sjis(LongBook(60000)));  // more pages than the table holds
    ASSERT_TRUE(m_doc.OpenDocumentFile(m_strPath));
    MakeView();
    Start();
    // A pass from the start again, with the renderer idle as a re-layout leaves it.
    m_pView->m_renderer.WaitIdle();
    ASSERT_TRUE(m_pView->StartPagination());
    // On a fast machine the pass may be over already; there is then nothing to stop, and the test
    // is skipped instead of passing for no reason.
    if (m_pView->m_paginator.m_bFinished.load()) GTEST_SKIP() << "pagination finished at once";
    m_pView->m_nCurPage = 4;
    // Run goes straight to the command table, so the command runs here without its enabled state
    // being asked.
    Run(ID_DELETE_FILE, IDYES);
    // Time for a pass that was not stopped to write again: it would raise the last page above 0 or
    // fill the start of page 1, which the next checks would see.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(m_doc.GetLastPage(), 0);
    EXPECT_EQ(m_doc.PageStarts().Get(1), -1);
    EXPECT_TRUE(m_pView->m_paginator.m_bFinished.load());
    EXPECT_TRUE(m_pView->m_paginator.IsIdle());
    EXPECT_EQ(m_pView->m_renderer.m_nRenderedPage.load(), 0);
}

// ---- Failures ------------------------------------------------------------------------

enum class Fault { TargetExists, FolderNotWritable, FileGone, NameTooLong };
// One run of the test below: szName becomes its name, nId is the command, fault is what is
// prepared beforehand and szReason is the system's error text expected at the end of the stderr
// line.
struct FailureCase {
    const char* szName;
    unsigned nId;
    Fault fault;
    const char* szReason;
};

// Adds the parameter to the fixture, so the failures start from the same last page as the tests
// that succeed.
class FinishedReadingFailureTest : public FinishedReadingTest,
                                   public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FinishedReadingFailureTest, ChangesNothingAndSaysWhyOnStderr) {
    const FailureCase& c = GetParam();
    if (c.fault == Fault::FolderNotWritable) {
        // Root may write to a folder whatever its mode, so this case would not fail there. If a
        // child process has run the test in its place, its result is taken over; otherwise the
        // test goes on here.
        if (const auto child = RerunUnprivileged()) {
            if (child->bUnreachable) GTEST_SKIP() << "no unprivileged user can run this test";
            EXPECT_TRUE(child->Passed()) << child->strOutput;
            return;
        }
    }
    // 250 letters and ".txt" make 254 bytes, which fits the usual limit of 255 for a file name;
    // the six bytes of the prefix make it 260, so the book opens but cannot be renamed.
    const std::string strName =
        c.fault == Fault::NameTooLong ? std::string(250, 'a') + ".txt" : std::string("book.txt");
    StartOnLastPage(strName);
    const int nLast = m_doc.GetLastPage();
    const std::string strTarget = m_home.Documents() + "/" + kFinished + strName;
    // The path expected in the message: the book itself, unless the fault lies with the new name,
    // when the switch puts the target here.
    std::string strShown = m_strPath;
    switch (c.fault) {
        case Fault::TargetExists:
            WriteBytes(strTarget, "someone else's");
            strShown = strTarget;
            break;
        case Fault::FolderNotWritable:
            // Renaming and deleting change the folder, so it is the folder that loses its write
            // permission, not the file.
            ASSERT_EQ(chmod(m_home.Documents().c_str(), 0555), 0);
            break;
        case Fault::FileGone:
            std::filesystem::remove(m_strPath);
            break;
        case Fault::NameTooLong:
            strShown = strTarget;
            break;
    }
    // Read after the fault is prepared, and compared below just for the cases where the file still
    // exists.
    const std::string bytes = ReadBytes(m_strPath);
    m_pHost->ClearRecord();
    ::testing::internal::CaptureStderr();
    Run(c.nId, IDYES);
    const std::string strErr = ::testing::internal::GetCapturedStderr();
    // Given back before the checks, so that the folder can be cleaned up however they turn out.
    // For the other faults it changes nothing that matters.
    chmod(m_home.Documents().c_str(), 0755);

    EXPECT_EQ(strErr, "tatebon: " + strShown + ": " + c.szReason + "\n");
    EXPECT_EQ(CountPrefix("TimedMessage"), 0);
    EXPECT_EQ(m_pHost->Record().size(), 1u);  // the question alone
    std::error_code ec;                       // a name too long throws without it
    EXPECT_EQ(std::filesystem::exists(m_strPath, ec), c.fault != Fault::FileGone);
    if (c.fault != Fault::FileGone) {
        EXPECT_EQ(ReadBytes(m_strPath), bytes);
    }
    if (c.fault == Fault::TargetExists) {
        // A plain POSIX rename replaces an existing target without an error, so the old content is
        // checked and not just the message.
        EXPECT_EQ(ReadBytes(strTarget), "someone else's");
    } else {
        EXPECT_FALSE(std::filesystem::exists(strTarget, ec));
    }
    EXPECT_TRUE(m_doc.HasText());
    EXPECT_EQ(m_doc.GetLastPage(), nLast);
    EXPECT_EQ(m_pView->m_nCurPage.load(), nLast);
    // The reader is still on the last page of an open book, so the command can be tried again.
    EXPECT_TRUE(Enabled(c.nId));
    // No position was copied to the new title, as the copy belongs to a rename that succeeded.
    EXPECT_EQ(GetProfileInt(u"Cur", U16(kFinished) + U16(strName), -1), -1);
}

// Deleting has no target, so it appears with the two faults that concern the book and its folder.
// The lambda names each run after szName, which must therefore be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Failures, FinishedReadingFailureTest,
    ::testing::Values(FailureCase{"RenameOntoAnExistingFile", ID_FINISHED_READING,
                                  Fault::TargetExists, "File exists"},
                      FailureCase{"RenameInAFolderNotWritable", ID_FINISHED_READING,
                                  Fault::FolderNotWritable, "Permission denied"},
                      FailureCase{"RenameAFileGone", ID_FINISHED_READING, Fault::FileGone,
                                  "No such file or directory"},
                      FailureCase{"RenameToANameTooLong", ID_FINISHED_READING, Fault::NameTooLong,
                                  "File name too long"},
                      FailureCase{"DeleteInAFolderNotWritable", ID_DELETE_FILE,
                                  Fault::FolderNotWritable, "Permission denied"},
                      FailureCase{"DeleteAFileGone", ID_DELETE_FILE, Fault::FileGone,
                                  "No such file or directory"}),
    [](const auto& p) { return std::string(p.param.szName); });

}  // namespace
