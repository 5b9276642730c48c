// app/QtMenus.h
#pragma once
#include <vector>

#include "platform/Menu.h"

class QMenu;
class QAction;

// Qt menus from the program's menu models. Each command item becomes an action whose
// data is its id; a submenu becomes a child menu that runs update over its own items
// each time it is about to show. An item the model gives disabled stays disabled
// whatever update says; otherwise update decides enabled, checked (starting from
// the model's) and the text.
void AddMenuItems(QMenu* pMenu, const std::vector<CMenuItem>& items, const MenuUpdate& update);
// Removes every item and submenu of pMenu.
void ClearMenu(QMenu* pMenu);
// Runs update over pMenu's own command items (not its submenus').
void UpdateMenuItems(QMenu* pMenu, const MenuUpdate& update);
// The command id of an action made by AddMenuItems; 0 for none.
unsigned CommandIdOf(const QAction* pAction);
