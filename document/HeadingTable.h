// document/HeadingTable.h
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

// The headings pagination found, in text order: for each its level (1 大, 2 中, 3 小),
// the page it is read on, and where its text lies in the book. Fixed size: a book with
// more headings lists the first kSize.
//
// Threads: the paginator appends while it runs and the owner resets the table only
// while it is idle; anyone reads. An entry is written before the count that covers it
// is published, so a reader that sees the count sees the entries.
struct HeadingEntry {
    int nLevel = 0;
    int nPage = 0;
    int32_t nOffset = 0;  // the heading's text: offset and length in code units
    int32_t nLength = 0;
};

class HeadingTable {
public:
    static constexpr int kSize = 1000;

    HeadingTable() = default;
    HeadingTable(const HeadingTable&) = delete;
    HeadingTable& operator=(const HeadingTable&) = delete;

    void Reset() { m_nCount.store(0, std::memory_order_release); }
    // The writer only. False when the table is full.
    bool Add(const HeadingEntry& e) {
        const int n = m_nCount.load(std::memory_order_relaxed);
        if (n >= kSize) return false;
        m_entries[n] = e;
        m_nCount.store(n + 1, std::memory_order_release);
        return true;
    }
    int Count() const { return m_nCount.load(std::memory_order_acquire); }
    // i must lie below Count().
    const HeadingEntry& Get(int i) const { return m_entries[i]; }

private:
    std::array<HeadingEntry, kSize> m_entries{};
    std::atomic<int> m_nCount{0};
};
