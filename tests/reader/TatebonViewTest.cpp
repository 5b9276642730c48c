// tests/reader/TatebonViewTest.cpp
#include "reader/TatebonView.h"

#include <gtest/gtest.h>

#include "document/TatebonDoc.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "tests/support/TestEnv.h"

namespace {

// The views are locals of the tests, so they are gone before TearDown clears the profile. No book
// is opened: these tests need settings and rectangles only.
class TatebonViewTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAppProfile(); }
    void TearDown() override { ResetAppProfile(); }

    CTempHome m_home;
    CTatebonDoc m_doc;
    CHeadlessHost m_host{480, 640};
};

TEST_F(TatebonViewTest, EmptyProfileGivesTheDefaultSettings) {
    CTatebonView view(m_host, m_doc);
    EXPECT_EQ(view.m_bShowRuby, 1);
    EXPECT_TRUE(view.m_bShowClock);
    EXPECT_EQ(view.m_bPageAction, 1);
    EXPECT_TRUE(view.m_bRotate);
    EXPECT_EQ(view.m_bKeepLastLine, 0);
    EXPECT_EQ(view.m_bLargeRuby, 0);
    EXPECT_EQ(view.m_bBlackRuby, 0);
    EXPECT_EQ(view.m_bWideLineSpacing, 0);
    EXPECT_EQ(view.m_bHideAnnotations, 0);
    EXPECT_EQ(view.m_bNoAction, 0);
    EXPECT_FALSE(view.m_bInputBlocked);
    EXPECT_EQ(view.m_nCurPage, 0);
}

TEST_F(TatebonViewTest, SettingsComeFromTheProfile) {
    struct Case {
        const char16_t* szSection;
        const char16_t* szEntry;
        int nValue;
    };
    // Each value is the opposite of the default checked above, so a setting that is not read shows
    // up as a failure.
    for (Case c :
         {Case{u"RUBI", u"DISP", 0}, Case{u"LAST", u"LINE", 1}, Case{u"RUBI", u"LARGE", 1},
          Case{u"L_SPACE", u"LARGE", 1}, Case{u"RUBI", u"BLACK", 1}, Case{u"AOZORA", u"EXPL", 1},
          Case{u"PAGE", u"ACTION", 0}, Case{u"CLOCK", u"SHOW", 0}, Case{u"PAGE", u"NO_ACTION", 1}})
        WriteProfileInt(c.szSection, c.szEntry, c.nValue);
    // The settings are read during construction, so the view has to be made after the writes;
    // nothing else is called before the checks.
    CTatebonView view(m_host, m_doc);
    EXPECT_EQ(view.m_bShowRuby, 0);
    EXPECT_EQ(view.m_bKeepLastLine, 1);
    EXPECT_EQ(view.m_bLargeRuby, 1);
    EXPECT_EQ(view.m_bWideLineSpacing, 1);
    EXPECT_EQ(view.m_bBlackRuby, 1);
    EXPECT_EQ(view.m_bHideAnnotations, 1);
    EXPECT_EQ(view.m_bPageAction, 0);
    EXPECT_FALSE(view.m_bShowClock);
    EXPECT_EQ(view.m_bNoAction, 1);
}

TEST_F(TatebonViewTest, OnlyRotationOneTurnsPages) {
    // Values that are merely nonzero must not count as on, which is why 2 and -1 stand beside 0.
    for (int v : {0, 2, -1}) {
        WriteProfileInt(u"VIEW", u"ROTATION", v);
        CTatebonView view(m_host, m_doc);
        EXPECT_FALSE(view.m_bRotate) << v;
    }
    WriteProfileInt(u"VIEW", u"ROTATION", 1);
    EXPECT_TRUE(CTatebonView(m_host, m_doc).m_bRotate);
}

TEST_F(TatebonViewTest, EveryStartWritesThirtyAsTheImageSize) {
    WriteProfileInt(u"ZOOM", u"PARAM", 45);
    // Construction itself replaces the 45.
    CTatebonView view(m_host, m_doc);
    EXPECT_EQ(GetProfileInt(u"ZOOM", u"PARAM", 0), 30);
}

TEST_F(TatebonViewTest, TextAreaIsTheClientAreaTurnedWhenRotating) {
    {
        // The scope ends this first view before a second one is made on the same host. The empty
        // profile means rotation is on, so 480 x 640 becomes 640 x 480.
        CTatebonView view(m_host, m_doc);
        view.OnInitialUpdate();
        EXPECT_EQ(view.m_rcClient, (CRect{0, 0, 480, 640}));
        EXPECT_EQ(view.m_rcText, (CRect{0, 0, 640, 480}));
    }
    WriteProfileInt(u"VIEW", u"ROTATION", 0);
    CTatebonView view(m_host, m_doc);
    view.OnInitialUpdate();
    EXPECT_EQ(view.m_rcText, (CRect{0, 0, 480, 640}));
}

TEST_F(TatebonViewTest, AnImageSizeOtherThanThirtyScalesTheTextArea) {
    WriteProfileInt(u"VIEW", u"ROTATION", 0);
    CTatebonView view(m_host, m_doc);
    for (auto [p, rc] :
         {std::pair{60, CRect{0, 0, 240, 320}}, std::pair{15, CRect{0, 0, 960, 1280}},
          std::pair{0, CRect{0, 0, 480, 640}}}) {
        // Written after construction, which would reset it to 30; OnInitialUpdate reads it again.
        // The sides scale by 30 / p: 60 gives 480 * 30 / 60 = 240, 15 gives 960, and 0 leaves the
        // area unscaled.
        WriteProfileInt(u"ZOOM", u"PARAM", p);
        view.OnInitialUpdate();
        EXPECT_EQ(view.m_rcText, rc) << p;
    }
}

}  // namespace
