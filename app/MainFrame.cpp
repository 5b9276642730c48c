// app/MainFrame.cpp
#include "app/MainFrame.h"

#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "app/QtMenus.h"
#include "platform/Profile.h"
#include "reader/TatebonApp.h"

namespace {

QString ToQString(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// Falls back to 1 (turned) when the setting is absent; a value other than 1 shows the device
// unturned.
CMainFrame::CMainFrame() : CMainFrame(GetProfileInt(u"VIEW", u"ROTATION", 1) == 1) {}

CMainFrame::CMainFrame(bool bRotated) {
    setWindowTitle("Tatebon");
    m_pHost = std::make_unique<CQtHost>(bRotated, this);
    setCentralWidget(&m_pHost->Widget());
    m_pHost->Widget().setFocus();
    // One device pixel per logical pixel: the window keeps the size of screen and menu.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

CMainFrame::~CMainFrame() {
    // The host still exists here, so the handlers that captured this frame are cleared before the
    // members are destroyed.
    Detach();
}

void CMainFrame::AttachApp(CTatebonApp& app) {
    // Set before BuildMenuBar, which uses the pointer without a check. The application is not
    // owned, and Detach clears the pointer again.
    m_pApp = &app;
    m_pHost->SetTapHandler([this](CPoint pt) {
        if (m_pApp) m_pApp->OnTap(pt);
    });
    m_pHost->SetKeyHandler([this](const CKeyStroke& key) {
        if (m_pApp) m_pApp->OnKey(key);
    });
    m_pHost->SetCommandHandler([this](unsigned nId) { RunCommand(nId); });
    BuildMenuBar();
}

void CMainFrame::Detach() {
    m_pApp = nullptr;
    m_pHost->SetTapHandler({});
    m_pHost->SetKeyHandler({});
    m_pHost->SetCommandHandler({});
}

void CMainFrame::RunCommand(unsigned nId) {
    const bool bRan = m_pApp && m_pApp->OnCommand(nId);
    if (!bRan && nId == ID_APP_EXIT) close();
}

void CMainFrame::BuildMenuBar() {
    // Drops the menus of an earlier AttachApp, so a second call does not show them twice.
    menuBar()->clear();
    const CMenu model = m_pApp->MainMenuWithRecentFiles();
    for (int i = 0; i < static_cast<int>(model.items.size()); ++i) {
        const CMenuItem& item = model.items[static_cast<size_t>(i)];
        if (!item.IsPopup()) continue;
        QMenu* pMenu = menuBar()->addMenu(ToQString(item.strText));
        // i counts model items, plain ones included, because RefillMenu indexes the model with it:
        // with popups at 0 and 2 and a plain item at 1, the second menu on the bar keeps index 2.
        connect(pMenu, &QMenu::aboutToShow, pMenu, [this, i, pMenu] { RefillMenu(i, pMenu); });
        connect(pMenu, &QMenu::triggered, this, [this](QAction* pAction) {
            const unsigned nId = CommandIdOf(pAction);
            // Posted, so the menu has closed before the command runs.
            if (nId != 0) QTimer::singleShot(0, this, [this, nId] { RunCommand(nId); });
        });
        RefillMenu(i, pMenu);
    }
}

void CMainFrame::RefillMenu(int nIndex, QMenu* pMenu) {
    if (!m_pApp) return;
    const CMenu model = m_pApp->MainMenuWithRecentFiles();
    // The model is fetched anew on each call, so an index captured when the bar was built may have
    // gone out of range.
    if (nIndex >= static_cast<int>(model.items.size())) return;
    const MenuUpdate update = [this](CCmdUI& ui) {
        if (!m_pApp) return;
        const CCmdUI state = m_pApp->Route().Update(ui.nId);
        ui.bEnabled = state.bEnabled;
        // A check mark the item already carries is kept, while the enabled state is overwritten
        // and the text changes only when the route supplies one.
        ui.bChecked = ui.bChecked || state.bChecked;
        if (state.strText) ui.strText = state.strText;
    };
    ClearMenu(pMenu);
    AddMenuItems(pMenu, model.items[static_cast<size_t>(nIndex)].submenu, update);
    UpdateMenuItems(pMenu, update);
}
