// reader/Notes.cpp: the footnote command, the note dialog, and the book's title and
// author in the menus.
#include "reader/Notes.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/TatebonDoc.h"
#include "platform/ViewHost.h"
#include "reader/Resources.h"
#include "reader/TatebonView.h"

namespace {

constexpr size_t kLongestMenuText = 30;  // characters

bool IsLineBreak(char16_t ch) {
    return ch == u'\r' || ch == u'\n';
}

// Real books indent their note lines with an ideographic space (or two).
bool IsIndent(char16_t ch) {
    return ch == u'\u3000' || ch == u' ' || ch == u'\t';
}

// Whether the key at n is the first thing on its line, after any indent.
bool BeginsLine(std::u16string_view text, size_t n) {
    while (n != 0 && IsIndent(text[n - 1]))
        --n;
    return n == 0 || IsLineBreak(text[n - 1]);
}

bool IsHighSurrogate(char16_t ch) {
    return ch >= 0xD800 && ch <= 0xDBFF;
}

bool IsLowSurrogate(char16_t ch) {
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

// Code units of the first nChars characters of text (all of it when shorter).
size_t UnitsOfChars(std::u16string_view text, size_t nChars) {
    size_t n = 0;
    for (size_t i = 0; i < nChars && n < text.size(); ++i) {
        const bool bPair =
            IsHighSurrogate(text[n]) && n + 1 < text.size() && IsLowSurrogate(text[n + 1]);
        n += bPair ? 2 : 1;
    }
    return n;
}

}  // namespace

std::optional<std::u16string_view> FindNoteLine(std::u16string_view text, std::u16string_view key) {
    if (key.empty()) return std::nullopt;
    for (size_t n = text.find(key); n != std::u16string_view::npos; n = text.find(key, n + 1)) {
        if (!BeginsLine(text, n)) continue;
        const std::u16string_view rest = text.substr(n);
        return rest.substr(0, rest.find_first_of(u"\r\n"));
    }
    return std::nullopt;
}

std::u16string NoteMenuText(std::u16string_view key) {
    std::u16string_view shown = key.substr(0, key.find_first_of(u"\r\n"));
    bool bCut = shown.size() < key.size();
    const size_t nUnits = UnitsOfChars(shown, kLongestMenuText);
    if (nUnits < shown.size()) {
        shown = shown.substr(0, nUnits);
        bCut = true;
    }
    return MenuLiteral(shown) + (bCut ? u"…" : u"");
}

void CTatebonView::AddNoteCommands() {
    m_commands.Add(
        ID_SHOW_NOTE_MENU, [this] { ShowNoteMenu(); },
        [this](CCmdUI& ui) { ui.Enable(!m_notes.empty()); });
    for (unsigned nId = ID_SHOW_NOTE_FIRST; nId <= ID_SHOW_NOTE_LAST; ++nId) {
        const int i = static_cast<int>(nId - ID_SHOW_NOTE_FIRST);
        m_commands.Add(
            nId, [this, i] { ShowNote(i); },
            [this, i](CCmdUI& ui) { ui.Enable(i < static_cast<int>(m_notes.size())); });
    }
    // Shown for information only: choosing them does nothing.
    m_commands.Add(ID_BOOK_TITLE, {}, [this](CCmdUI& ui) {
        ui.Enable(false);
        ui.SetText(u"題名:" + MenuLiteral(m_doc.GetBookTitle()));
    });
    m_commands.Add(ID_BOOK_AUTHOR, {}, [this](CCmdUI& ui) {
        ui.Enable(false);
        ui.SetText(u"著者:" + MenuLiteral(m_doc.GetBookAuthor()));
    });
}

void CTatebonView::ShowNoteMenu() {
    const std::vector<std::u16string> notes = m_notes;
    if (notes.empty()) return;
    if (notes.size() == 1) {
        ShowNote(0);
        return;
    }
    CMenu menu = FootnoteMenu();
    std::erase_if(menu.items, [](const CMenuItem& item) {
        return item.nId >= ID_SHOW_NOTE_FIRST && item.nId <= ID_SHOW_NOTE_LAST;
    });
    const size_t n = std::min<size_t>(notes.size(), ID_SHOW_NOTE_LAST - ID_SHOW_NOTE_FIRST + 1);
    for (size_t j = 0; j < n; ++j)
        menu.items.insert(menu.items.begin() + static_cast<std::ptrdiff_t>(j),
                          CMenuItem::Command(ID_SHOW_NOTE_FIRST + static_cast<unsigned>(j),
                                             NoteMenuText(notes[j])));
    // Below the menu bar, which is at the top of the window.
    const CPoint pt{2 * m_rcClient.Width() / 3, 22};
    TrackRoutedPopup(menu, pt);
}

void CTatebonView::ShowNote(int i) {
    if (i < 0 || i >= static_cast<int>(m_notes.size())) return;
    const std::u16string key = m_notes[static_cast<size_t>(i)];
    const std::shared_ptr<const CBookText> pText = m_doc.GetText();
    if (const std::optional<std::u16string_view> line = FindNoteLine(pText->Text(), key)) {
        CRect rc = m_host.GetWindowRect();
        rc.top += (rc.bottom - rc.top) / 2;
        m_host.RunNoteDialog(*line, rc);
    } else {
        m_host.MessageBox(u"注が見つかりません：" + key, MB_OK | MB_ICONINFORMATION);
    }
    // The tap that closed the dialog or the box must not turn the page.
    BlockInput();
}
