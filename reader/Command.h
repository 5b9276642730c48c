// reader/Command.h
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Menu.h"  // CCmdUI

// One class's commands: id to handler and, optionally, update handler. A command with
// a handler and no update handler is enabled.
class CCommandTable {
public:
    using Handler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;

    void Add(unsigned nId, Handler fn, UpdateHandler fnUpdate = {});
    bool Has(unsigned nId) const { return m_entries.count(nId) != 0; }
    // Runs the update handler into ui (enabled when there is none); false without entry.
    bool Update(CCmdUI& ui) const;
    // Runs the handler; false without entry.
    bool Run(unsigned nId) const;

private:
    struct Entry {
        Handler fn;
        UpdateHandler fnUpdate;
    };
    std::map<unsigned, Entry> m_entries;
};

// Commands routed through the tables in order (view, document, frame, application):
// the first table with an entry for the id handles it. An id no table has is disabled.
// Menu, accelerator and posted commands run only while their update leaves them
// enabled. User-interface thread only; the tables must outlive the route.
class CCommandRoute {
public:
    void Append(const CCommandTable* pTable) { m_tables.push_back(pTable); }
    // The item's state: from the first table with the id, else disabled.
    CCmdUI Update(unsigned nId) const;
    bool IsEnabled(unsigned nId) const { return Update(nId).bEnabled; }
    // Runs the command when it is enabled; false when it is not (nothing runs).
    bool Execute(unsigned nId) const;

private:
    const CCommandTable* Find(unsigned nId) const;
    std::vector<const CCommandTable*> m_tables;
};
