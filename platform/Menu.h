// platform/Menu.h
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The state a command's update handler gives its menu item (or accelerator, or posted
// command): enabled, checked, and a text in place of the table's.
struct CCmdUI {
    unsigned nId = 0;
    bool bEnabled = true;
    bool bChecked = false;
    std::optional<std::u16string> strText;
    void Enable(bool b = true) { bEnabled = b; }
    void SetCheck(bool b = true) { bChecked = b; }
    void SetText(std::u16string s) { strText = std::move(s); }
};

// A menu text shows "&" before its access key; a literal "&" is doubled.
inline std::u16string MenuLiteral(std::u16string_view strText) {
    std::u16string strOut;
    for (char16_t ch : strText) {
        if (ch == u'&') strOut += u'&';
        strOut += ch;
    }
    return strOut;
}

// A menu as data: built from the program's tables or at run time, shown by the host.
// An item is a command (id, text), a separator, or a submenu (text, items).
struct CMenuItem {
    unsigned nId = 0;
    std::u16string strText;
    bool bEnabled = true;
    bool bChecked = false;
    bool bSeparator = false;
    std::vector<CMenuItem> submenu;

    static CMenuItem Command(unsigned nId, std::u16string strText) {
        CMenuItem m;
        m.nId = nId;
        m.strText = std::move(strText);
        return m;
    }
    static CMenuItem Separator() {
        CMenuItem m;
        m.bSeparator = true;
        return m;
    }
    static CMenuItem Popup(std::u16string strText, std::vector<CMenuItem> items) {
        CMenuItem m;
        m.strText = std::move(strText);
        m.submenu = std::move(items);
        return m;
    }
    bool IsPopup() const { return !bSeparator && nId == 0 && !submenu.empty(); }
};

struct CMenu {
    unsigned nResourceId = 0;  // 0 for a menu built at run time
    std::vector<CMenuItem> items;
};

// Asked for each command item just before a menu shows (Qt: aboutToShow), to fill in
// enabled, checked and text.
using MenuUpdate = std::function<void(CCmdUI&)>;
