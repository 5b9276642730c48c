// document/PageStartTable.h
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

// Where each page begins: entry p is the offset in UTF-16 code units of page p's
// first code unit, or -1 where no start is recorded. Fixed size, so seeking any page
// is constant time and pagination never allocates.
//
// Threads: the paginator writes entries as it delimits pages; the page renderer
// writes the starts it really reaches; the user-interface thread clears the table
// (only while both are idle) and reads entries for navigation. Each entry is read and
// written whole; a reader accepts either the old or the new value.
class PageStartTable {
public:
    static constexpr int kSize = 5000;

    PageStartTable() { Clear(); }
    PageStartTable(const PageStartTable&) = delete;
    PageStartTable& operator=(const PageStartTable&) = delete;

    // nPage must lie in 0..kSize-1.
    int32_t Get(int nPage) const { return m_entries[nPage].load(std::memory_order_relaxed); }
    void Set(int nPage, int32_t nOffset) {
        m_entries[nPage].store(nOffset, std::memory_order_relaxed);
    }
    void Clear() {
        for (auto& e : m_entries)
            e.store(-1, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<int32_t>, kSize> m_entries;
};
