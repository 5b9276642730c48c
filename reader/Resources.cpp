// reader/Resources.cpp: the program's menus and key accelerators as tables, and the
// key names that scripts and tests use.
#include "reader/Resources.h"

#include <array>

namespace {

using Item = CMenuItem;

Item Cmd(unsigned nId, const char16_t* szText) {
    return Item::Command(nId, szText);
}
Item Sep() {
    return Item::Separator();
}

// The plus sign belongs to each prefix, so a bare "Ctrl" is not taken as a modifier.
constexpr std::string_view kCtrl = "Ctrl+", kShift = "Shift+", kAlt = "Alt+";

// Shortens name only on a match; on false it is untouched, so ParseKeyName can go on to try the
// next prefix on the same text.
bool TakePrefix(std::string_view& name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return false;
    name.remove_prefix(prefix.size());
    return true;
}

// Expects the name with its modifiers already removed. It tries the named keys, then a single
// letter or digit, then the function keys; an empty name falls through to the length check and
// gives nullopt.
std::optional<unsigned> VirtKeyOf(std::string_view name) {
    struct Named {
        std::string_view name;
        unsigned nVirtKey;
    };
    // The size is fixed at 10, so a new name needs the count raised too. Names match whole and in
    // exact case: "space" is refused.
    static constexpr std::array<Named, 10> kNamed{{{"Space", VK_SPACE},
                                                   {"Enter", VK_RETURN},
                                                   {"Escape", VK_ESCAPE},
                                                   {"Backspace", VK_BACK},
                                                   {"Insert", VK_INSERT},
                                                   {"Delete", VK_DELETE},
                                                   {"Left", VK_LEFT},
                                                   {"Right", VK_RIGHT},
                                                   {"Up", VK_UP},
                                                   {"Down", VK_DOWN}}};
    for (const Named& n : kNamed)
        if (name == n.name) return n.nVirtKey;
    // Letters and digits are their own key codes, so the character is returned as it is. Lower
    // case is not accepted, and a lone "F" ends here as the letter key, before the function-key
    // test sees it.
    if (name.size() == 1 &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return static_cast<unsigned>(name[0]);
    // F1..F12, without leading zeros.
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F' || name[1] < '1' || name[1] > '9')
        return std::nullopt;
    // For "F12" n starts as 1, then becomes 1 * 10 + 2 = 12, and the result is VK_F1 + 11. The
    // first digit is already known to be 1 to 9.
    unsigned n = static_cast<unsigned>(name[1] - '0');
    if (name.size() == 3) {
        if (name[2] < '0' || name[2] > '9') return std::nullopt;
        n = n * 10 + static_cast<unsigned>(name[2] - '0');
    }
    // Two digits can reach 99, so "F13" and above are turned away here.
    if (n > 12) return std::nullopt;
    return VK_F1 + n - 1;
}

// Pairs a full key stroke, modifiers included, with the command id that LookupAccelerator returns
// for it.
struct Accelerator {
    CKeyStroke key;
    unsigned nId;
};

// This helper and the three after it fill CKeyStroke by position: key code, Ctrl, Shift, Alt.
// Reordering its members would still compile, but would swap the modifiers in the whole
// accelerator table.
constexpr CKeyStroke Plain(unsigned nVirtKey) {
    return {nVirtKey, false, false, false};
}
constexpr CKeyStroke Ctrl(unsigned nVirtKey) {
    return {nVirtKey, true, false, false};
}
constexpr CKeyStroke Shift(unsigned nVirtKey) {
    return {nVirtKey, false, true, false};
}
constexpr CKeyStroke Alt(unsigned nVirtKey) {
    return {nVirtKey, false, false, true};
}

// Table 128. A key matches only with exactly its modifiers.
constexpr Accelerator kAccelerators[] = {
    {Plain(VK_SPACE), ID_NEXT_PAGE},
    {Plain(VK_F1 + 6), ID_NEXT_PAGE},  // F7
    {Plain(VK_F1 + 7), ID_NEXT_PAGE},  // F8
    {Plain(VK_F1 + 8), ID_NEXT_PAGE},  // F9
    {Plain(VK_F1 + 5), ID_PREV_PAGE},  // F6
    {Plain(VK_F1 + 4), ID_F5MENU},     // F5
    {Plain(VK_F1 + 9), ID_F5MENU},     // F10
    {Plain(VK_BACK), ID_F5MENU},
    {Ctrl('O'), ID_FILE_OPEN},
    {Ctrl('N'), ID_FILE_NEW},
    {Ctrl('S'), ID_FILE_SAVE},
    {Ctrl('C'), 57634},  // copy
    {Ctrl(VK_INSERT), 57634},
    {Ctrl('X'), 57635},  // cut
    {Shift(VK_DELETE), 57635},
    {Ctrl('V'), 57637},  // paste
    {Shift(VK_INSERT), 57637},
    {Ctrl('Z'), 57643},  // undo
    {Alt(VK_BACK), 57643},
};

}  // namespace

std::optional<CKeyStroke> ParseKeyName(std::string_view name) {
    CKeyStroke key;
    // Each prefix is tried once and in this order. "Ctrl+Shift+F5" parses, but "Shift+Ctrl+A"
    // leaves "Ctrl+A" for VirtKeyOf, which refuses it. "Ctrl+" alone leaves an empty name and is
    // refused as well.
    key.bCtrl = TakePrefix(name, kCtrl);
    key.bShift = TakePrefix(name, kShift);
    key.bAlt = TakePrefix(name, kAlt);
    const std::optional<unsigned> nVirtKey = VirtKeyOf(name);
    if (!nVirtKey) return std::nullopt;
    key.nVirtKey = *nVirtKey;
    return key;
}

// The title and author texts are only starting labels: the update handlers from AddNoteCommands
// disable both items and append the book's own title and author. The font steps ID_FONT_LARGER and
// ID_FONT_SMALLER and the go-to-page command appear only in PageControlMenu.
CMenu MainMenu() {
    return {128,
            {Item::Popup(u"ファイル", {Cmd(ID_BOOK_TITLE, u"題名:"), Cmd(ID_BOOK_AUTHOR, u"著者:"),
                                       Sep(), Cmd(ID_FILE_OPEN, u"開く"), Sep(),
                                       Cmd(ID_FILE_MRU_FIRST, u"最新のファイル"), Sep(),
                                       Cmd(ID_APP_EXIT, u"アプリケーションの終了(&X)")}),
             Item::Popup(
                 u"設定",
                 {Cmd(ID_FULL_SCREEN, u"フルスクリーン（機種限定）"),
                  Cmd(ID_WIDE_LINE_SPACING, u"行間を広く"), Cmd(ID_LARGE_RUBY, u"ルビを大きく"),
                  Cmd(ID_BLACK_RUBY, u"ルビを黒にする"), Sep(), Cmd(ID_FONT_LARGE, u"文字を大きく"),
                  Cmd(ID_FONT_NORMAL, u"文字を標準"), Cmd(ID_FONT_SMALL, u"文字を小さく"), Sep(),
                  Cmd(ID_HIDE_ANNOTATIONS, u"青空[#]の非表示"),
                  Cmd(ID_RICH_TYPESETTING, u"青空[#]を組版する"), Cmd(ID_HIDE_RUBY, u"ルビ無し"),
                  Cmd(ID_KEEP_LAST_LINE, u"最終行を残す"), Sep(),
                  Cmd(ID_PAGE_ACTION, u"ページアクション"), Cmd(ID_NO_ACTION, u"アクション抑制"),
                  Cmd(ID_DISPLAY_SETTINGS, u"表示設定...")}),
             Item::Popup(u"移動",
                         {Cmd(ID_NEXT_PAGE, u"次のページ"), Cmd(ID_PREV_PAGE, u"前のページ"), Sep(),
                          Cmd(ID_NEXT_10, u"10ページ先"), Cmd(ID_PREV_10, u"10ページ前"), Sep(),
                          Cmd(ID_FIRST_PAGE, u"先頭ページへ"), Cmd(ID_LAST_PAGE, u"最終ページへ"),
                          Sep(), Cmd(ID_HEADINGS, u"見出し一覧")}),
             Item::Popup(u"読了", {Cmd(ID_FINISHED_READING, u"読了にする"), Sep(),
                                   Cmd(ID_DELETE_FILE, u"現在ファイルを削除"), Sep(),
                                   Cmd(ID_APP_ABOUT, u"Tatebon のバージョン情報...")})}};
}

// OnPageMenu shows this popup through TrackRoutedPopup, which refreshes the items by their ids and
// posts the chosen id as a command. An id added here therefore needs a handler on that route to
// have an effect.
CMenu PageControlMenu() {
    Item file = Item::Popup(
        u"ファイル", {Cmd(ID_FILE_OPEN, u"開く"), Sep(), Cmd(ID_FILE_MRU_FIRST, u"最新のファイル"),
                      Sep(), Cmd(ID_ASSOCIATE_TXT, u".txtファイルに関連づけ")});
    // The labels of ID_FONT_LARGER and ID_FONT_SMALLER are replaced by their update handler with
    // the step from the stored size: a stored 110 gives "11ポ => 12ポ" and "11ポ => 10ポ".
    Item settings = Item::Popup(
        u"設定",
        {Cmd(ID_FULL_SCREEN, u"フルスクリーン（機種限定）"),
         Cmd(ID_WIDE_LINE_SPACING, u"行間を広く"), Cmd(ID_LARGE_RUBY, u"ルビを大きく"),
         Cmd(ID_BLACK_RUBY, u"ルビを黒にする"), Sep(), Cmd(ID_FONT_LARGER, u"文字をさらに大きく"),
         Cmd(ID_FONT_LARGE, u"文字を大きく"), Cmd(ID_FONT_NORMAL, u"文字を標準"),
         Cmd(ID_FONT_SMALL, u"文字を小さく"), Cmd(ID_FONT_SMALLER, u"文字を小さく"), Sep(),
         Cmd(ID_HIDE_ANNOTATIONS, u"青空[#]の非表示"),
         Cmd(ID_RICH_TYPESETTING, u"青空[#]を組版する"), Cmd(ID_HIDE_RUBY, u"ルビ無し"),
         Cmd(ID_KEEP_LAST_LINE, u"最終行を残す"), Sep(), Cmd(ID_PAGE_ACTION, u"ページアクション"),
         Cmd(ID_NO_ACTION, u"アクション抑制"), Cmd(ID_DISPLAY_SETTINGS, u"表示設定...")});
    Item move = Item::Popup(
        u"移動", {Cmd(ID_NEXT_PAGE, u"次のページ"), Cmd(ID_PREV_PAGE, u"前のページ"), Sep(),
                  Cmd(ID_NEXT_10, u"10ページ先"), Cmd(ID_PREV_10, u"10ページ前"), Sep(),
                  Cmd(ID_FIRST_PAGE, u"先頭ページへ"), Cmd(ID_LAST_PAGE, u"最終ページへ"), Sep(),
                  Cmd(ID_GOTO_PAGE, u"指定のページへ..."), Sep(), Cmd(ID_HEADINGS, u"見出し一覧")});
    Item finished = Item::Popup(u"読了", {Cmd(ID_FINISHED_READING, u"読了にする"), Sep(),
                                          Cmd(ID_DELETE_FILE, u"現在ファイルを削除"), Sep(),
                                          Cmd(ID_APP_ABOUT, u"Tatebon のバージョン情報...")});
    // The four groups sit one level down, under this item, which leaves the top level to the
    // title, the bookmarks and the notes. They are moved from here and must not be used
    // afterwards.
    Item menu = Item::Popup(
        u"ﾒﾆｭｰ", {std::move(file), std::move(settings), std::move(move), std::move(finished),
                  Cmd(ID_SHOW_CLOCK, u"時刻表示"), Sep(), Cmd(ID_APP_EXIT, u"終了(&X)")});
    return {132,
            {Cmd(ID_BOOK_TITLE, u"題名:"), Cmd(ID_BOOK_AUTHOR, u"著者:"),
             Cmd(ID_CLOSE_MENU, u"ﾒﾆｭｰを閉じる"), Sep(), Cmd(ID_SAVE_BOOKMARK, u"栞を挟む"),
             Cmd(ID_OPEN_BOOKMARK, u"栞位置を開く"), Cmd(ID_SHOW_NOTE_MENU, u"脚注（訳注）"), Sep(),
             std::move(menu)}};
}

// Its one item carries the same command as F5, F10 and Backspace in the accelerator table, which
// posts the page-control menu for the window's corner.
CMenu F5Menu() {
    return {140, {Cmd(ID_F5MENU, u"F5MENU")}};
}

CMenu FootnoteMenu() {
    // Both ends of the id range are included. ShowNoteMenu removes the items by this same range
    // and inserts the notes at the front, so an item with an id outside it would stay, below the
    // notes.
    std::vector<Item> items;
    for (unsigned nId = ID_SHOW_NOTE_FIRST; nId <= ID_SHOW_NOTE_LAST; ++nId)
        items.push_back(Cmd(nId, u"K00"));
    return {133, std::move(items)};
}

// The first entry equal in key code and all three modifiers wins, so Space finds ID_NEXT_PAGE
// while Ctrl+Space finds nothing. The arrow keys and F1 have no entry; OnKeyDown has the cases for
// them.
std::optional<unsigned> LookupAccelerator(const CKeyStroke& key) {
    for (const Accelerator& a : kAccelerators)
        if (a.key == key) return a.nId;
    return std::nullopt;
}
