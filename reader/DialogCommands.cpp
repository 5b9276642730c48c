// reader/DialogCommands.cpp: the view's display settings command.
#include "reader/Resources.h"
#include "reader/TatebonView.h"
#include "render/DisplaySettingsDlg.h"

// Always enabled. The result is not used: OK has stored the values, and they reach pages
// through the profile.
void CTatebonView::AddDialogCommands() {
    m_commands.Add(ID_DISPLAY_SETTINGS, [this] { OnDisplaySettings(); });
}

void CTatebonView::OnDisplaySettings() {
    CDisplaySettingsDlg dlg;
    dlg.DoModal(m_host);
}
