// reader/Resources.h
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Menu.h"

// Virtual-key codes, as keys reach the reader.
enum : unsigned {
    VK_BACK = 0x08,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,  // F1..F12 are VK_F1 + 0..11; '0'..'9' and 'A'..'Z' are their ASCII codes
};

struct CKeyStroke {
    unsigned nVirtKey = 0;
    bool bCtrl = false, bShift = false, bAlt = false;
    friend bool operator==(const CKeyStroke&, const CKeyStroke&) = default;
};

// "Space", "Enter", "Escape", "Backspace", "Insert", "Delete", "Left", "Right", "Up",
// "Down", "F1".."F12", "A".."Z", "0".."9", optionally after "Ctrl+", "Shift+", "Alt+" in
// that order; nullopt for anything else.
std::optional<CKeyStroke> ParseKeyName(std::string_view name);

// The main window's menu bar (resource 128), the page-control popup (the first popup of
// resource 132) and the single-item menu 140, as the program's tables give them.
CMenu MainMenu();
CMenu PageControlMenu();
CMenu F5Menu();
// Menu 133's popup: ten placeholders "K00" with the ids 32799..32808, which the
// footnote command replaces by the page's notes.
CMenu FootnoteMenu();

// Accelerator table 128: the command a key stroke stands for, if any.
std::optional<unsigned> LookupAccelerator(const CKeyStroke& key);

// Command ids.
enum : unsigned {
    ID_NEXT_PAGE = 32771,
    ID_PREV_PAGE = 32772,
    ID_FIRST_PAGE = 32810,
    ID_LAST_PAGE = 32811,
    ID_NEXT_10 = 32812,
    ID_PREV_10 = 32813,
    ID_F5MENU = 32822,
    ID_GOTO_PAGE = 32825,
    ID_FINISHED_READING = 32788,
    ID_DELETE_FILE = 32787,
    ID_ASSOCIATE_TXT = 32826,
    ID_CLOSE_MENU = 32795,
    ID_RICH_TYPESETTING = 32827,
    ID_HEADINGS = 32828,
    ID_HEADING_FIRST = 32830,  // ..32830 + HeadingTable::kSize - 1, the headings' popup
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_MRU_FIRST = 57616,  // ..57619
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
};

// The setting commands, the bookmark commands and the display settings.
enum : unsigned {
    ID_FONT_LARGE = 32777,
    ID_FONT_NORMAL = 32778,
    ID_FONT_SMALL = 32779,
    ID_HIDE_RUBY = 32780,
    ID_KEEP_LAST_LINE = 32781,
    ID_LARGE_RUBY = 32782,
    ID_WIDE_LINE_SPACING = 32785,
    ID_BLACK_RUBY = 32786,
    ID_HIDE_ANNOTATIONS = 32791,
    ID_SAVE_BOOKMARK = 32792,
    ID_OPEN_BOOKMARK = 32794,
    ID_PAGE_ACTION = 32797,
    ID_FULL_SCREEN = 32816,
    ID_NO_ACTION = 32817,
    ID_DISPLAY_SETTINGS = 32819,
    ID_FONT_LARGER = 32820,
    ID_SHOW_CLOCK = 32823,
    ID_FONT_SMALLER = 32824,
};

// The notes' commands and the book's title and author in the menus.
enum : unsigned {
    ID_BOOK_TITLE = 32789,
    ID_BOOK_AUTHOR = 32790,
    ID_SHOW_NOTE_MENU = 32798,
    ID_SHOW_NOTE_FIRST = 32799,  // ..32808, one per note of the page
    ID_SHOW_NOTE_LAST = 32808,
};
