// document/HeadingTable.h
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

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
    bool bBlock = false;  // a heading block, not a quoted heading
};

// A heading's text as lists show it: without ruby 《…》, ｜ and annotations ［＃…］.
inline std::u16string HeadingDisplayText(std::u16string_view raw) {
    std::u16string s;
    int nRuby = 0, nBracket = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char16_t ch = raw[i];
        if (ch == u'《')
            ++nRuby;
        else if (ch == u'》' && nRuby > 0)
            --nRuby;
        else if (ch == u'［' && i + 1 < raw.size() && raw[i + 1] == u'＃')
            ++nBracket;
        else if (ch == u'］' && nBracket > 0)
            --nBracket;
        else if (ch != u'｜' && nRuby == 0 && nBracket == 0)
            s += ch;
    }
    return s;
}

class HeadingTable {
public:
    static constexpr int kSize = 1000;

    HeadingTable() = default;
    HeadingTable(const HeadingTable&) = delete;
    HeadingTable& operator=(const HeadingTable&) = delete;

    void Reset() {
        m_bOverflowed.store(false, std::memory_order_relaxed);
        m_nCount.store(0, std::memory_order_release);
    }
    // The writer only. False when the table is full (the heading is not listed).
    bool Add(const HeadingEntry& e) {
        const int n = m_nCount.load(std::memory_order_relaxed);
        if (n >= kSize) {
            m_bOverflowed.store(true, std::memory_order_relaxed);
            return false;
        }
        m_entries[n] = e;
        m_nCount.store(n + 1, std::memory_order_release);
        return true;
    }
    int Count() const { return m_nCount.load(std::memory_order_acquire); }
    // A heading was refused since the last reset: the list is not the whole book's.
    bool Overflowed() const { return m_bOverflowed.load(std::memory_order_relaxed); }
    // i must lie below Count().
    const HeadingEntry& Get(int i) const { return m_entries[i]; }

private:
    std::array<HeadingEntry, kSize> m_entries{};
    std::atomic<int> m_nCount{0};
    std::atomic<bool> m_bOverflowed{false};
};
