// reader/DialogCommands.cpp: the view's display settings command.
#include "reader/TatebonView.h"
#include "render/DisplaySettingsDlg.h"

namespace {

constexpr unsigned kDisplaySettingsCommand = 32819;  // "表示設定..."

}  // namespace

// Always enabled. The result is not used: OK has stored the values, and they reach pages
// through the profile.
void CTatebonView::AddDialogCommands() {
    m_commands.Add(kDisplaySettingsCommand, [this] { OnDisplaySettings(); });
}

void CTatebonView::OnDisplaySettings() {
    CDisplaySettingsDlg dlg;
    dlg.DoModal(m_host);
}
