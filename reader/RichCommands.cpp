// reader/RichCommands.cpp: the command that turns rich typesetting of real books on
// and off.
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
}
