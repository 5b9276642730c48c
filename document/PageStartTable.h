// document/PageStartTable.h
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

// Where a page begins: the offset in UTF-16 code units of its first code unit, and the
// typesetting state the page starts in (an opaque word the cell rules define; 0 for a
// page that starts with nothing carried over, and always for page 0).
struct PageStart {
    int64_t nOffset = -1;
    uint64_t nState = 0;
    friend bool operator==(const PageStart&, const PageStart&) = default;
};

// Where each page begins: entry p is page p's start, offset -1 where no start is
// recorded. Fixed size, so seeking any page is constant time and pagination never
// allocates.
//
// Threads: the paginator writes entries as it delimits pages; the page renderer
// writes the starts it really reaches; the user-interface thread clears the table
// (only while both are idle) and reads entries for navigation. Each entry, offset and
// state together, is read and written whole; a reader accepts either the old or the
// new pair, never half of each.
class PageStartTable {
public:
    static constexpr int kSize = 5000;

    PageStartTable() { Clear(); }
    PageStartTable(const PageStartTable&) = delete;
    PageStartTable& operator=(const PageStartTable&) = delete;

    // nPage must lie in 0..kSize-1.
    int32_t Get(int nPage) const { return static_cast<int32_t>(GetStart(nPage).nOffset); }
    PageStart GetStart(int nPage) const { return m_entries[nPage].load(std::memory_order_relaxed); }
    void Set(int nPage, int32_t nOffset, uint64_t nState = 0) {
        m_entries[nPage].store({nOffset, nState}, std::memory_order_relaxed);
        int nUsed = m_nUsed.load(std::memory_order_relaxed);
        while (nUsed <= nPage &&
               !m_nUsed.compare_exchange_weak(nUsed, nPage + 1, std::memory_order_relaxed)) {
        }
    }
    // Only the entries ever set are cleared: the pairs are not lock-free, so each store
    // goes through the atomics library, and a whole table at every open or new layout
    // cost more than paginating a short text.
    void Clear() {
        const int nUsed = m_nUsed.load(std::memory_order_relaxed);
        for (int p = 0; p < nUsed; ++p)
            m_entries[p].store({-1, 0}, std::memory_order_relaxed);
        m_nUsed.store(0, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<PageStart>, kSize> m_entries;
    // One past the highest entry set since the last clear (kSize before the first).
    std::atomic<int> m_nUsed{kSize};
};
