// tests/reader/AboutDlgTest.cpp: the font chooser's order and preselection, and the
// dialog on the headless window.
#include "reader/AboutDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "platform/DC.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "tests/support/TestEnv.h"

namespace {

using Families = std::vector<std::u16string>;

// The stored name is empty, so only the order is at stake. "b" comes before "B" in the input, yet
// "B" comes first in the result: texts equal without case fall back to their code units, where 'B'
// (0x42) is below 'b' (0x62). The same tie puts "AB" before "Ab".
TEST(FontListOrderTest, AsciiLettersWithoutCaseThenCodeUnits) {
    const CFontChoice choice =
        ChooseFontItems({u"b", u"亀", u"_x", u"Z", u"B", u"a", u"Ab", u"AB", u"A"}, u"");
    // A shorter text first; '_' sorts after every letter once letters are folded to upper
    // case.
    EXPECT_EQ(choice.items, (Families{u"A", u"a", u"AB", u"Ab", u"B", u"b", u"Z", u"_x", u"亀"}));
}

// One row of the table below. szName becomes part of the test's name through the lambda at the end
// of the instantiation, so it must be unique there and hold only letters, digits and underscores.
struct PreselectCase {
    const char* szName;
    Families families;
    std::u16string strStored;
    int nSelected;  // index in the sorted list, LB_ERR for none
};
class PreselectTest : public ::testing::TestWithParam<PreselectCase> {};

// Equality is tried over the whole list first; only when it fails does a prefix search run from
// item 1 and wrap round to item 0. "DejaVu" therefore gives 1, although item 0 begins with it too,
// while "Al" over Alpha and Beta misses item 1 and wraps to 0. The prefix search alone would give
// 1 for "DejaVu Sans" instead of 0.
TEST_P(PreselectTest, SelectsTheEqualItemElseThePrefixSearchFromItemOne) {
    const PreselectCase& c = GetParam();
    EXPECT_EQ(ChooseFontItems(c.families, c.strStored).nSelected, c.nSelected);
}

// Given unsorted: Tahoma stands first here and is item 3 after sorting. The expected indexes count
// in the sorted list.
const Families kDejaVu{u"Tahoma", u"DejaVu Sans Mono", u"DejaVu Sans", u"DejaVu Serif"};
// Sorted: DejaVu Sans, DejaVu Sans Mono, DejaVu Serif, Tahoma.
INSTANTIATE_TEST_SUITE_P(
    Chooser, PreselectTest,
    ::testing::Values(PreselectCase{"EqualItemZeroBeatsLongerPrefixMatch", kDejaVu, u"DejaVu Sans",
                                    0},
                      PreselectCase{"EqualIgnoringAsciiCase", kDejaVu, u"dejavu SANS", 0},
                      PreselectCase{"EqualLaterItem", kDejaVu, u"DejaVu Serif", 2},
                      PreselectCase{"PrefixSearchStartsAfterItemZero", kDejaVu, u"DejaVu", 1},
                      PreselectCase{"PrefixIgnoresCase", kDejaVu, u"tah", 3},
                      PreselectCase{"PrefixWrapsToItemZero", Families{u"Alpha", u"Beta"}, u"Al", 0},
                      PreselectCase{"NoMatch", kDejaVu, u"Arial", LB_ERR},
                      PreselectCase{"EmptyNameSelectsNothing", kDejaVu, u"", LB_ERR},
                      PreselectCase{"EmptyList", Families{}, u"Tahoma", LB_ERR},
                      PreselectCase{"NameLongerThanItems", kDejaVu, u"Tahoma Bold", LB_ERR},
                      PreselectCase{"DefaultTahoma", Families{u"Tahoma", u"Arial"}, u"Tahoma", 1}),
    [](const auto& c) { return std::string(c.param.szName); });

using Step = CDialogStep;
using Kind = CDialogStep::Kind;

// Runs the dialog without a screen: the host takes a queued script of steps and plays it against
// the dialog's controls. m_home is declared before m_host, so it is built first and destroyed
// last, and both profile resets happen while it exists.
class AboutDlgTest : public ::testing::Test {
protected:
    // The profile is reached through free functions, not through a member, so a face or shift
    // stored by one test would otherwise reach the next one in the same process.
    void SetUp() override { ResetAppProfile(); }
    void TearDown() override { ResetAppProfile(); }

    // Queues one answer and opens the dialog once, so each call needs its own script. bOk chooses
    // between IDOK and IDCANCEL at the end, but a step that fails gives IDCANCEL even with bOk
    // true.
    int Run(CAboutDlg& dlg, std::vector<Step> steps, bool bOk) {
        m_host.QueueDialogAnswer(IDD_ABOUTBOX, {std::move(steps), bOk});
        return dlg.DoModal(m_host);
    }
    // Chooses by text, not by index. The two zeros only fill the members that stand before the
    // text in the aggregate.
    static Step Select(std::u16string strName) {
        return {Kind::Select, IDC_FONT_LIST, 0, 0, std::move(strName)};
    }
    static Step Press() { return {Kind::Press, IDC_SELECT_FONT}; }
    static Step Check(int n) { return {Kind::Check, IDC_SHIFT_SMALL, n}; }
    // rfind with position 0 can match only at the start of the line, so it serves as a "begins
    // with" test.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> v;
        for (const std::string& s : m_host.Record())
            if (s.rfind("MessageBox", 0) == 0) v.push_back(s);
        return v;
    }

    CTempHome m_home;
    CHeadlessHost m_host;
    // Unsorted again. In the list box DejaVu Sans is 0, IPAexGothic 1, IPAexMincho 2 and Tahoma 3,
    // which are the indexes the tests below expect.
    const Families m_families{u"IPAexMincho", u"DejaVu Sans", u"Tahoma", u"IPAexGothic"};
};

// The defaults live in the dialog alone: opening and cancelling shows Tahoma and shift 1 but
// writes neither to the profile. The controls and m_nShift can still be read after DoModal has
// returned.
TEST_F(AboutDlgTest, OpensOnTheStoredFaceAndShiftWithDefaults) {
    CAboutDlg dlg(m_families);
    EXPECT_EQ(dlg.m_nShift, 0);  // until it opens
    EXPECT_EQ(Run(dlg, {}, false), IDCANCEL);
    EXPECT_EQ(dlg.m_listFonts.Items(),
              (Families{u"DejaVu Sans", u"IPAexGothic", u"IPAexMincho", u"Tahoma"}));
    EXPECT_EQ(dlg.m_listFonts.GetCurSel(), 3);  // "Tahoma" by default
    EXPECT_EQ(dlg.m_nShift, 1);
    EXPECT_TRUE(dlg.m_btnSelect.IsWindowEnabled());
    // "(absent)" and -1 come back only when the key is missing, which tells it apart from a stored
    // empty text or zero.
    EXPECT_EQ(GetProfileString(u"FONT", u"NAME", u"(absent)"), u"(absent)");
    EXPECT_EQ(GetProfileInt(u"FONT", u"SHIFT", -1), -1);
}

// The two settings are stored at different times: the press writes NAME immediately, the check box
// waits for OK. SHIFT starts at 1 so that a wrongly stored Check(0) would show as 0.
TEST_F(AboutDlgTest, SelectStoresTheFaceAtOnceAndCancelKeepsItButNotTheCheckBox) {
    WriteProfileInt(u"FONT", u"SHIFT", 1);
    CAboutDlg dlg(m_families);
    EXPECT_EQ(Run(dlg, {Select(u"DejaVu Sans"), Press(), Check(0)}, false), IDCANCEL);
    EXPECT_EQ(GetProfileString(u"FONT", u"NAME", u""), u"DejaVu Sans");
    EXPECT_EQ(GetProfileInt(u"FONT", u"SHIFT", -1), 1);
    EXPECT_EQ(
        Boxes(),
        (std::vector<std::string>{"MessageBox information ok 閉じるにはOKボタンを押してください"}));
}

// The second run has to refill the list from scratch; appending would give 8 items. The first run
// selects IPAexMincho without pressing the button, so nothing is stored and the default is
// preselected again.
TEST_F(AboutDlgTest, RunningTheSameDialogAgainListsEachFamilyOnce) {
    CAboutDlg dlg(m_families);
    Run(dlg, {Select(u"IPAexMincho")}, false);
    EXPECT_EQ(Run(dlg, {}, false), IDCANCEL);
    EXPECT_EQ(dlg.m_listFonts.GetCount(), 4);
    EXPECT_EQ(dlg.m_listFonts.GetCurSel(), 3);  // opened on "Tahoma" again
}

// The stored IPAexGothic is item 1 of the sorted list. OK without a press leaves NAME as it was,
// and no message box appears, since that box belongs to the press.
TEST_F(AboutDlgTest, OkStoresTheCheckBoxOnly) {
    WriteProfileString(u"FONT", u"NAME", u"IPAexGothic");
    CAboutDlg dlg(m_families);
    EXPECT_EQ(Run(dlg, {Check(0)}, true), IDOK);
    EXPECT_EQ(dlg.m_listFonts.GetCurSel(), 1);
    EXPECT_EQ(GetProfileInt(u"FONT", u"SHIFT", -1), 0);
    EXPECT_EQ(GetProfileString(u"FONT", u"NAME", u""), u"IPAexGothic");
    EXPECT_TRUE(Boxes().empty());
}

// Nothing selected: "選択" is disabled until an item is chosen, so no empty name is ever
// stored.
TEST_F(AboutDlgTest, SelectIsDisabledWhileNothingIsSelected) {
    // There are two ways to have no selection: an empty stored name, and a name that neither
    // equals nor begins any item. SHIFT is read anew in each round because the OK that ends the
    // first round stores it, so it is no longer -1 in the second.
    for (const std::u16string& strStored : {std::u16string(u""), std::u16string(u"Arial")}) {
        WriteProfileString(u"FONT", u"NAME", strStored);
        const int nShift = GetProfileInt(u"FONT", u"SHIFT", -1);
        CAboutDlg dlg(m_families);
        EXPECT_EQ(Run(dlg, {Press()}, true), IDCANCEL);
        EXPECT_EQ(dlg.m_listFonts.GetCurSel(), LB_ERR);
        EXPECT_FALSE(dlg.m_btnSelect.IsWindowEnabled());
        // Taken before the second dialog runs, so the check that closes the round speaks for that
        // dialog alone.
        const std::optional<CDialogStep> failed = m_host.TakeFailedStep();
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->nId, IDC_SELECT_FONT);
        EXPECT_EQ(GetProfileString(u"FONT", u"NAME", u"(absent)"), strStored);
        EXPECT_EQ(GetProfileInt(u"FONT", u"SHIFT", -1), nShift);  // the failed step cancelled

        // The order of the steps matters: the selection enables the button, and only then can the
        // press succeed and store the name.
        CAboutDlg again(m_families);
        EXPECT_EQ(Run(again, {Select(u"Tahoma"), Press()}, true), IDOK);
        EXPECT_TRUE(again.m_btnSelect.IsWindowEnabled());
        EXPECT_EQ(GetProfileString(u"FONT", u"NAME", u""), u"Tahoma");
        EXPECT_FALSE(m_host.TakeFailedStep());
    }
}

// A Select step compares the exact text, unlike the preselection from the profile, which ignores
// case. The failed step also ends the script: Tahoma is preselected by default, so a press that
// still ran would store "Tahoma" and the last check would fail.
TEST_F(AboutDlgTest, AnUnknownFamilyFailsItsStepAndCancels) {
    CAboutDlg dlg(m_families);
    EXPECT_EQ(Run(dlg, {Select(u"tahoma"), Press()}, true), IDCANCEL);  // exact text only
    const std::optional<CDialogStep> failed = m_host.TakeFailedStep();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->strText, u"tahoma");
    EXPECT_EQ(GetProfileString(u"FONT", u"NAME", u"(absent)"), u"(absent)");
}

// Without a list of its own the dialog lists every family the machine has, in the list
// box's order. (Which DejaVu families fontconfig offers depends on its caches, so the
// test compares with the enumeration rather than a fixed list.)
TEST_F(AboutDlgTest, ListsTheInstalledFamilies) {
    // "ipaexm" equals no family, so the dialog reaches IPAexMincho by the prefix search without
    // case. The test needs that font to be installed.
    WriteProfileString(u"FONT", u"NAME", u"ipaexm");
    CAboutDlg dlg;
    Run(dlg, {}, false);
    const Families& items = dlg.m_listFonts.Items();
    const Families installed = EnumFontFamilies();
    // The two checks complete each other: the permutation compares the contents, repeated names
    // included, whatever the order, and the sort check then covers the order.
    EXPECT_TRUE(
        std::is_permutation(items.begin(), items.end(), installed.begin(), installed.end()));
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const auto& a, const auto& b) {
        // CompareListItems answers with a sign; "< 0" turns it into the strict less-than that
        // is_sorted requires, so equal items do not count as out of order.
        return CompareListItems(a, b) < 0;
    }));
    EXPECT_EQ(dlg.m_listFonts.GetText(dlg.m_listFonts.GetCurSel()), u"IPAexMincho");
}

TEST(AboutTemplateTest, KeepsItsTextsAndPlaces) {
    const CDialogTemplate& t = AboutDialogTemplate();
    EXPECT_EQ(t.strCaption, u"バージョン情報 (Tatebon)");
    EXPECT_EQ(t.strFont, u"ＭＳ Ｐゴシック");
    std::vector<std::u16string> texts;
    // Items without an id are skipped unless they are static texts. The indexes into texts
    // therefore count the filtered items, while items[6] below counts the whole template.
    for (const CDialogItem& item : t.items)
        if (item.nId != 0 || item.kind == CDialogItem::Kind::Static) texts.push_back(item.strText);
    EXPECT_EQ(texts[0], u"Tatebon Version 2.10");
    EXPECT_EQ(texts[3], u"OK");
    EXPECT_EQ(texts[4], u"再描画バージョン");
    EXPECT_EQ(texts[6], u"選択");
    EXPECT_EQ(texts[7], u"小文字、記号をずらす");
    // The cast of nId is needed because a braced list does not accept a narrowing conversion to
    // int.
    const CDialogItem& list = t.items[6];
    EXPECT_EQ((std::vector<int>{static_cast<int>(list.nId), list.x, list.y, list.cx, list.cy}),
              (std::vector<int>{1007, 2, 80, 87, 55}));
}

}  // namespace
