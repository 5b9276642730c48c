// tests/reader/ResourcesTest.cpp
#include "reader/Resources.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Codec.h"

namespace {

// Checks the fixed input tables of the reader: key names, the keyboard accelerators and three
// menus. A key name goes through ParseKeyName to a CKeyStroke, and the accelerator test feeds that
// result to LookupAccelerator, so a parsing error shows up there too. The menu tests build a menu,
// read a few positions directly, then walk the item tree with two recursive helpers, one finding
// the path of an id and the other counting items by kind. The tests share no state and can run in
// any order.
struct KeyCase {
    const char* szName;
    // Empty for a name that must be rejected.
    std::optional<CKeyStroke> expected;
};

// A name is matched whole and by case, with modifiers only in the order Ctrl, Shift, Alt and each
// at most once: "Ctrl+Alt+1" parses, "Alt+Ctrl+A" does not. The three flags of a CKeyStroke follow
// that same order. Function keys run on from 0x70 for F1, so F5 is 0x70 + 4 = 0x74; a leading zero
// or a number outside 1 to 12 fails.
TEST(ParseKeyNameTest, NamesModifiersInOrderAndNothingElse) {
    const KeyCase cases[] = {
        {"Space", CKeyStroke{VK_SPACE}},
        {"Enter", CKeyStroke{VK_RETURN}},
        {"Escape", CKeyStroke{VK_ESCAPE}},
        {"Backspace", CKeyStroke{VK_BACK}},
        {"Insert", CKeyStroke{VK_INSERT}},
        {"Delete", CKeyStroke{VK_DELETE}},
        {"Left", CKeyStroke{VK_LEFT}},
        {"Right", CKeyStroke{VK_RIGHT}},
        {"Up", CKeyStroke{VK_UP}},
        {"Down", CKeyStroke{VK_DOWN}},
        {"F1", CKeyStroke{0x70}},
        {"F9", CKeyStroke{0x78}},
        {"F10", CKeyStroke{0x79}},
        {"F12", CKeyStroke{0x7B}},
        {"F", CKeyStroke{'F'}},  // the letter, not a function key
        {"A", CKeyStroke{'A'}},
        {"Z", CKeyStroke{'Z'}},
        {"0", CKeyStroke{'0'}},
        {"9", CKeyStroke{'9'}},
        {"Ctrl+O", CKeyStroke{'O', true, false, false}},
        {"Shift+Delete", CKeyStroke{VK_DELETE, false, true, false}},
        {"Alt+Backspace", CKeyStroke{VK_BACK, false, false, true}},
        {"Ctrl+Shift+Alt+F5", CKeyStroke{0x74, true, true, true}},
        {"Ctrl+Alt+1", CKeyStroke{'1', true, false, true}},
        // Bad names.
        {"", std::nullopt},
        {"a", std::nullopt},
        {"space", std::nullopt},
        {"Tab", std::nullopt},
        {"AB", std::nullopt},
        {"F0", std::nullopt},
        {"F13", std::nullopt},
        {"F01", std::nullopt},
        {"F1x", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"Ctrl", std::nullopt},
        {"Shift+Ctrl+A", std::nullopt},
        {"Alt+Ctrl+A", std::nullopt},
        {"Ctrl+Ctrl+A", std::nullopt},
        {"Ctrl-O", std::nullopt},
        {" Space", std::nullopt},
        {"Space ", std::nullopt},
    };
    // The quotes in the failure text make the empty name and the names with a leading or trailing
    // space readable.
    for (const KeyCase& c : cases)
        EXPECT_EQ(ParseKeyName(c.szName), c.expected) << '"' << c.szName << '"';
}

// A modifier too many is as much a miss as one too few: F7 gives 32771 but Ctrl+F7 nothing, and
// Ctrl+O gives 57601 but O alone nothing. Several keys may share one command.
TEST(AcceleratorTest, TableMatchesKeysWithExactlyTheirModifiers) {
    const std::pair<const char*, std::optional<unsigned>> cases[] = {
        {"Space", 32771},
        {"F7", 32771},
        {"F8", 32771},
        {"F9", 32771},
        {"F6", 32772},
        {"F5", 32822},
        {"F10", 32822},
        {"Backspace", 32822},
        {"Ctrl+O", 57601},
        {"Ctrl+N", 57600},
        {"Ctrl+S", 57603},
        {"Ctrl+C", 57634},
        {"Ctrl+Insert", 57634},
        {"Ctrl+X", 57635},
        {"Shift+Delete", 57635},
        {"Ctrl+V", 57637},
        {"Shift+Insert", 57637},
        {"Ctrl+Z", 57643},
        {"Alt+Backspace", 57643},
        // Not in the table: the view's own keys, and table keys with other modifiers.
        {"Left", std::nullopt},
        {"Enter", std::nullopt},
        {"P", std::nullopt},
        {"F1", std::nullopt},
        {"F11", std::nullopt},
        {"O", std::nullopt},
        {"Shift+Space", std::nullopt},
        {"Ctrl+F7", std::nullopt},
        {"Ctrl+Shift+O", std::nullopt},
        {"Alt+O", std::nullopt},
        {"Insert", std::nullopt},
        {"Delete", std::nullopt},
        {"Ctrl+Backspace", std::nullopt},
    };
    for (const auto& [szKey, nExpected] : cases) {
        const std::optional<CKeyStroke> key = ParseKeyName(szKey);
        // A name that fails to parse must stop the test here: the key is dereferenced next, and a
        // misspelled row expecting no command would otherwise say nothing about the table.
        ASSERT_TRUE(key) << szKey;
        EXPECT_EQ(LookupAccelerator(*key), nExpected) << szKey;
    }
}

// Where an id sits in a menu, as "popup/popup/text"; empty when it is not there.
std::string PathOf(const std::vector<CMenuItem>& items, unsigned nId,
                   const std::string& strAt = {}) {
    // Depth first, in menu order, so the first place that holds the id wins. An expected path
    // therefore also shows that no earlier item has the same id.
    for (const CMenuItem& item : items) {
        const std::string strHere = strAt + Utf16ToUtf8(item.strText);
        if (item.IsPopup()) {
            // An empty result only means that this submenu lacks the id; the search goes on with
            // the next sibling.
            if (std::string s = PathOf(item.submenu, nId, strHere + "/"); !s.empty()) return s;
        } else if (!item.bSeparator && item.nId == nId) {
            return strHere;
        }
    }
    return {};
}

// Totals over a whole item tree. Each item adds to exactly one count, and a popup counts itself
// besides what it contains.
struct Shape {
    int nCommands = 0, nSeparators = 0, nPopups = 0;
};
// Counts recursively and, on the way, checks that each command has a nonzero id and starts
// enabled. These checks are EXPECT, since the ASSERT macros need a function returning void.
Shape ShapeOf(const std::vector<CMenuItem>& items) {
    Shape s;
    for (const CMenuItem& item : items) {
        if (item.bSeparator) {
            ++s.nSeparators;
        } else if (item.IsPopup()) {
            ++s.nPopups;
            const Shape sub = ShapeOf(item.submenu);
            s.nCommands += sub.nCommands;
            s.nSeparators += sub.nSeparators;
            s.nPopups += sub.nPopups;
        } else {
            ++s.nCommands;
            EXPECT_NE(item.nId, 0u) << Utf16ToUtf8(item.strText);
            EXPECT_TRUE(item.bEnabled);
        }
    }
    return s;
}

TEST(MenuTest, MainMenuBar) {
    const CMenu menu = MainMenu();
    EXPECT_EQ(menu.nResourceId, 128u);
    // The submenus are indexed up to 3 below, so a wrong size has to end the test.
    ASSERT_EQ(menu.items.size(), 4u);
    for (const CMenuItem& item : menu.items)
        EXPECT_TRUE(item.IsPopup());
    const Shape s = ShapeOf(menu.items);
    EXPECT_EQ(s.nCommands, 29);
    // Counted at all depths.
    EXPECT_EQ(s.nSeparators, 11);
    // The bar itself has four popups, so a total of four means that none is nested inside them.
    EXPECT_EQ(s.nPopups, 4);
    // An empty path states that the id must be absent from this menu.
    const std::pair<unsigned, const char*> cases[] = {
        {32789, "ファイル/題名:"},
        {57601, "ファイル/開く"},
        {57616, "ファイル/最新のファイル"},
        {57665, "ファイル/アプリケーションの終了(&X)"},
        {32816, "設定/フルスクリーン（機種限定）"},
        {32791, "設定/青空[#]の非表示"},
        {32827, "設定/青空[#]を組版する"},
        {32828, "移動/見出し一覧"},
        {32819, "設定/表示設定..."},
        {32813, "移動/10ページ前"},
        {32811, "移動/最終ページへ"},
        {57664, "読了/Tatebon のバージョン情報..."},
        // Only the page-control menu has these.
        {32825, ""},
        {32820, ""},
        {32823, ""},
        {32826, ""},
        {32795, ""},
    };
    for (const auto& [nId, szPath] : cases)
        EXPECT_EQ(PathOf(menu.items, nId), szPath) << nId;
    // The first item of each menu.
    EXPECT_EQ(menu.items[1].submenu.front().nId, 32816u);
    // The same command that Space and F7 to F9 give in the accelerator table.
    EXPECT_EQ(menu.items[2].submenu.front().nId, 32771u);
    EXPECT_EQ(menu.items[3].submenu.front().nId, 32788u);
}

TEST(MenuTest, PageControlPopup) {
    const CMenu menu = PageControlMenu();
    EXPECT_EQ(menu.nResourceId, 132u);
    // Guards the fixed positions 3, 7 and 8 read below.
    ASSERT_EQ(menu.items.size(), 9u);
    EXPECT_TRUE(menu.items[3].bSeparator);
    EXPECT_TRUE(menu.items[7].bSeparator);
    ASSERT_TRUE(menu.items[8].IsPopup());
    const std::vector<CMenuItem>& sub = menu.items[8].submenu;
    ASSERT_EQ(sub.size(), 7u);
    EXPECT_EQ(sub[4].nId, 32823u);
    EXPECT_TRUE(sub[5].bSeparator);
    EXPECT_EQ(sub[6].nId, 57665u);
    const Shape s = ShapeOf(menu.items);
    EXPECT_EQ(s.nCommands, 38);
    EXPECT_EQ(s.nSeparators, 14);
    // The outer popup at position 8 plus the four menus inside it: 1 + 4 = 5.
    EXPECT_EQ(s.nPopups, 5);
    // Paths are looked up by id because texts can repeat: 32779 and 32824 read the same in the
    // same submenu. The path for 57665 lies directly under the outer popup, so the file menu
    // before it does not hold that id.
    const std::pair<unsigned, const char*> cases[] = {
        {32789, "題名:"},
        {32795, "ﾒﾆｭｰを閉じる"},
        {32798, "脚注（訳注）"},
        {57616, "ﾒﾆｭｰ/ファイル/最新のファイル"},
        {32826, "ﾒﾆｭｰ/ファイル/.txtファイルに関連づけ"},
        {32820, "ﾒﾆｭｰ/設定/文字をさらに大きく"},
        {32779, "ﾒﾆｭｰ/設定/文字を小さく"},
        {32824, "ﾒﾆｭｰ/設定/文字を小さく"},
        {32827, "ﾒﾆｭｰ/設定/青空[#]を組版する"},
        {32828, "ﾒﾆｭｰ/移動/見出し一覧"},
        {32825, "ﾒﾆｭｰ/移動/指定のページへ..."},
        {32787, "ﾒﾆｭｰ/読了/現在ファイルを削除"},
        {32823, "ﾒﾆｭｰ/時刻表示"},
        {57665, "ﾒﾆｭｰ/終了(&X)"},
    };
    for (const auto& [nId, szPath] : cases)
        EXPECT_EQ(PathOf(menu.items, nId), szPath) << nId;
}

TEST(MenuTest, F5MenuHoldsOneItem) {
    const CMenu menu = F5Menu();
    EXPECT_EQ(menu.nResourceId, 140u);
    ASSERT_EQ(menu.items.size(), 1u);
    // The command the accelerator table gives for F5, F10 and Backspace.
    EXPECT_EQ(menu.items[0].nId, 32822u);
    EXPECT_EQ(menu.items[0].strText, u"F5MENU");
}

}  // namespace
