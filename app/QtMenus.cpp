// app/QtMenus.cpp
#include "app/QtMenus.h"

#include <QAction>
#include <QMenu>

namespace {

// The model's own state, kept beside the action for every later update.
constexpr const char* kModelEnabled = "tatebonModelEnabled";
constexpr const char* kModelChecked = "tatebonModelChecked";

QString ToQString(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

void AddMenuItems(QMenu* pMenu, const std::vector<CMenuItem>& items, const MenuUpdate& update) {
    for (const CMenuItem& item : items) {
        if (item.bSeparator) {
            pMenu->addSeparator();
        } else if (item.IsPopup()) {
            QMenu* pSub = pMenu->addMenu(ToQString(item.strText));
            // The recursion fills submenus of any depth at once. The handler connected next holds
            // its own copy of update, so whatever update refers to must outlive the submenu; with
            // pSub as context, the connection goes when the submenu does.
            AddMenuItems(pSub, item.submenu, update);
            QObject::connect(pSub, &QMenu::aboutToShow, pSub,
                             [pSub, update] { UpdateMenuItems(pSub, update); });
        } else {
            QAction* pAction = pMenu->addAction(ToQString(item.strText));
            pAction->setData(item.nId);
            pAction->setProperty(kModelEnabled, item.bEnabled);
            pAction->setProperty(kModelChecked, item.bChecked);
            pAction->setEnabled(item.bEnabled);
            pAction->setCheckable(item.bChecked);
            pAction->setChecked(item.bChecked);
        }
    }
}

// Submenus are children of pMenu, and clear() deletes actions but not these child menus, so they
// go first. findChildren returns its own list, which the deletions leave intact.
void ClearMenu(QMenu* pMenu) {
    for (QMenu* pSub : pMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        delete pSub;
    pMenu->clear();
}

void UpdateMenuItems(QMenu* pMenu, const MenuUpdate& update) {
    for (QAction* pAction : pMenu->actions()) {
        const unsigned nId = CommandIdOf(pAction);
        // Separators and submenu entries report 0 and keep their state.
        if (nId == 0) continue;
        CCmdUI ui;
        ui.nId = nId;
        ui.bChecked = pAction->property(kModelChecked).toBool();
        if (update) update(ui);
        // The model's flag comes from the property because isEnabled() holds the last result: read
        // back, an item disabled by one update could not be enabled by the next.
        pAction->setEnabled(ui.bEnabled && pAction->property(kModelEnabled).toBool());
        // Only a checked item shows a check mark; an unchecked one looks plain.
        pAction->setCheckable(ui.bChecked);
        pAction->setChecked(ui.bChecked);
        if (ui.strText) pAction->setText(ToQString(*ui.strText));
    }
}

unsigned CommandIdOf(const QAction* pAction) {
    if (!pAction || pAction->menu()) return 0;
    return pAction->data().toUInt();
}
