// tests/reader/RichCommandsTest.cpp: 青空[#]を組版する and 見出し一覧 on the view.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/Power.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/Resources.h"
#include "reader/TatebonView.h"
#include "tests/support/TestEnv.h"

namespace {

// Keeps the popup menus it is asked to show, and answers with nAnswer.
class CMenuKeepingHost : public CHeadlessHost {
public:
    using CHeadlessHost::CHeadlessHost;
    // The answer is queued before the base call, so that it is waiting when this same popup asks
    // for one. An answer of 0 stands for a menu closed without a choice.
    unsigned TrackPopupMenu(const CMenu& menu, CPoint pt, const MenuUpdate& update) override {
        menus.push_back(menu);
        QueueMenuAnswer(nAnswer);
        return CHeadlessHost::TrackPopupMenu(menu, pt, update);
    }
    std::vector<CMenu> menus;
    unsigned nAnswer = 0;
};

class RichCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAppProfile(); }
    // The view goes before the profile is cleared, so whatever it might still write on closing is
    // cleared too.
    void TearDown() override {
        m_pView.reset();
        ResetAppProfile();
    }
    // A setting that must hold from the first layout has to be in the profile before this call,
    // because the view is made here.
    void Start(const std::string& strBook) {
        WriteBytes(m_home.File("book.txt"), Sjis(strBook));
        ASSERT_TRUE(m_doc.OpenDocumentFile(m_home.File("book.txt")));
        m_pView = std::make_unique<CTatebonView>(m_host, m_doc);
        m_pView->SetPowerSource(std::make_unique<CFixedPowerSource>());
        m_pView->OnInitialUpdate();
        m_host.PumpMessages();
    }
    CCmdUI Update(unsigned nId) const {
        CCmdUI ui;
        ui.nId = nId;
        m_pView->Commands().Update(ui);
        return ui;
    }
    void Run(unsigned nId) {
        ASSERT_TRUE(m_pView->Commands().Run(nId));
        m_host.PumpMessages();
    }

    CTempHome m_home;
    CTatebonDoc m_doc;
    CMenuKeepingHost m_host{480, 640};
    std::unique_ptr<CTatebonView> m_pView;
};

// The second heading has 21 characters once its ruby is dropped, one more than the list shows, and
// it stands after the page break.
const std::string kBook =
    "題\n著\n序［＃「序」は大見出し］\n［＃改ページ］\n"
    "一二三四五六七八九十一二三《ふた》四五六七八九十一"
    "［＃「一二三四五六七八九十一二三四五六七八九十一」は中見出し］\n";

TEST_F(RichCommandsTest, TheSettingTogglesWritesAndLaysOutAgain) {
    Start(kBook);
    EXPECT_FALSE(Update(ID_RICH_TYPESETTING).bChecked);
    EXPECT_FALSE(Update(ID_HEADINGS).bEnabled);
    // With the setting off the page break is not obeyed, so the whole book fits on page 0.
    EXPECT_EQ(m_doc.GetLastPage(), 0);
    Run(ID_RICH_TYPESETTING);
    EXPECT_TRUE(Update(ID_RICH_TYPESETTING).bChecked);
    EXPECT_EQ(GetProfileInt(u"AOZORA", u"RICH", -1), 1);
    EXPECT_EQ(m_doc.GetLastPage(), 1);  // the page break now ends page 0
    EXPECT_TRUE(Update(ID_HEADINGS).bEnabled);
    Run(ID_RICH_TYPESETTING);
    EXPECT_FALSE(Update(ID_RICH_TYPESETTING).bChecked);
    EXPECT_EQ(GetProfileInt(u"AOZORA", u"RICH", -1), 0);
    EXPECT_EQ(m_doc.GetLastPage(), 0);
    EXPECT_FALSE(Update(ID_HEADINGS).bEnabled);
}

// Each heading indented by its level, its text without ruby cut at 20, the page number
// after a tab; a choice goes to that page.
TEST_F(RichCommandsTest, TheHeadingListShowsEachHeadingAndGoesToTheOneChosen) {
    WriteProfileInt(u"AOZORA", u"RICH", 1);
    Start(kBook);
    // Picks the second entry, whose heading lies on another page than the one shown at the start.
    m_host.nAnswer = ID_HEADING_FIRST + 1;
    Run(ID_HEADINGS);
    ASSERT_EQ(m_host.menus.size(), 1u);
    const CMenu& menu = m_host.menus[0];
    EXPECT_EQ(menu.nResourceId, 0u);
    ASSERT_EQ(menu.items.size(), 2u);
    EXPECT_EQ(menu.items[0].nId, ID_HEADING_FIRST);
    // The list counts pages from 1 while m_nCurPage counts from 0, so the entry ending in 2 leads
    // to page 1.
    EXPECT_EQ(menu.items[0].strText, u"序\t1");
    EXPECT_EQ(menu.items[1].nId, ID_HEADING_FIRST + 1);
    EXPECT_EQ(menu.items[1].strText, u"　一二三四五六七八九十一二三四五六七八九十…\t2");
    EXPECT_EQ(m_pView->m_nCurPage.load(), 1);
    // Without a choice the view stays on page 1, which shows that merely opening the list does not
    // move it.
    m_host.nAnswer = 0;
    Run(ID_HEADINGS);
    EXPECT_EQ(m_pView->m_nCurPage.load(), 1);
}

}  // namespace
