// reader/Command.cpp
#include "reader/Command.h"

// Maps command ids to handlers and decides whether a command may run. CCommandRoute picks the
// first table holding an id, and Execute asks that table for fresh state before running the
// handler. Adding an id again replaces its earlier entry.
void CCommandTable::Add(unsigned nId, Handler fn, UpdateHandler fnUpdate) {
    m_entries[nId] = {std::move(fn), std::move(fnUpdate)};
}

bool CCommandTable::Update(CCmdUI& ui) const {
    const auto it = m_entries.find(ui.nId);
    if (it == m_entries.end()) return false;
    // Set before the update handler runs, so that handler has the last word on the state.
    ui.bEnabled = static_cast<bool>(it->second.fn);
    if (it->second.fnUpdate) it->second.fnUpdate(ui);
    return true;
}

bool CCommandTable::Run(unsigned nId) const {
    const auto it = m_entries.find(nId);
    if (it == m_entries.end() || !it->second.fn) return false;
    it->second.fn();
    return true;
}

const CCommandTable* CCommandRoute::Find(unsigned nId) const {
    for (const CCommandTable* p : m_tables)
        if (p->Has(nId)) return p;
    return nullptr;
}

CCmdUI CCommandRoute::Update(unsigned nId) const {
    CCmdUI ui;
    ui.nId = nId;
    const CCommandTable* p = Find(nId);
    if (!p)
        ui.bEnabled = false;
    else
        p->Update(ui);
    return ui;
}

bool CCommandRoute::Execute(unsigned nId) const {
    const CCommandTable* p = Find(nId);
    if (!p) return false;
    CCmdUI ui;
    ui.nId = nId;
    p->Update(ui);
    return ui.bEnabled && p->Run(nId);
}
