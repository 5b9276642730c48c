// reader/RichCommands.cpp: the command that turns rich typesetting of real books on
// and off.
#include <algorithm>
#include <string>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/Menu.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/Resources.h"
#include "reader/TatebonView.h"

void CTatebonView::AddRichCommands() {
    m_commands.Add(
        ID_RICH_TYPESETTING,
        [this] {
            m_bRich = !m_bRich;
            WriteProfileInt(u"AOZORA", u"RICH", m_bRich);
            // Lay the book out again where the reader is.
            m_host.PostMessage(WM_REFORMAT, 0, 1);
        },
        [this](CCmdUI& ui) { ui.SetCheck(m_bRich != 0); });
    m_commands.Add(
        ID_HEADINGS, [this] { OnHeadings(); },
        [this](CCmdUI& ui) { ui.Enable(m_bRich && m_doc.Headings().Count() > 0); });
}

// The listed headings in a popup at the page-control menu's point: each indented by
// its level, cut at 20 characters, with the page it is on; a choice goes there.
void CTatebonView::OnHeadings() {
    const HeadingTable& headings = m_doc.Headings();
    const auto pText = m_doc.GetText();
    CMenu menu{0, {}};
    const int nCount = headings.Count();
    for (int j = 0; j < nCount; ++j) {
        const HeadingEntry& h = headings.Get(j);
        std::u16string text(static_cast<size_t>(std::max(0, h.nLevel - 1)), u'　');
        std::u16string title;
        if (h.nOffset >= 0 && h.nOffset + h.nLength <= pText->Length())
            title = HeadingDisplayText(pText->Text().substr(h.nOffset, h.nLength));
        if (title.size() > 20) title = title.substr(0, 20) + u"…";
        text += title + u"\t" + Utf8ToUtf16(std::to_string(h.nPage + 1));
        menu.items.push_back(CMenuItem::Command(ID_HEADING_FIRST + j, std::move(text)));
    }
    const CRect rcZone = m_rcMenuZone.Get();
    const unsigned nId =
        m_host.TrackPopupMenu(menu, {rcZone.left, rcZone.top}, [](CCmdUI& ui) { ui.Enable(); });
    if (nId < ID_HEADING_FIRST || nId >= ID_HEADING_FIRST + static_cast<unsigned>(nCount)) return;
    const int nPage = headings.Get(static_cast<int>(nId - ID_HEADING_FIRST)).nPage;
    if (nPage == m_nCurPage) return;
    const bool bForward = nPage > m_nCurPage;
    m_nCurPage = nPage;
    BlockInput();
    if (bForward)
        ShowPageForward();
    else
        ShowPageBackward();
}
