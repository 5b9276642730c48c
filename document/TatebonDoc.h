// document/TatebonDoc.h
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "document/BookText.h"
#include "document/Document.h"
#include "document/HeadingTable.h"
#include "document/PageStartTable.h"
#include "platform/Files.h"

// The one document of the reader: the whole book as UTF-16 (CBookText), a character
// cursor, the page-start table and the last page known. The book file is never
// written; the only file this class writes is the page-position log.
//
// Threads. The user-interface thread opens and unloads books. A loaded book is a
// shared, immutable CBookText: opening another one swaps the pointer, and whoever
// still walks the old text keeps it alive. The paginator takes its own reference
// with GetText(); the cursor takes one at SeekToPage and reads only that book until
// the next seek. The cursor belongs to one thread at a time (the page renderer, or the
// user-interface thread while the renderer is idle). The table, the last page and the
// end flag are single words that any thread may read and the workers write.
class CTatebonDoc : public CDocument {
public:
    static constexpr int kPageCount = PageStartTable::kSize;
    // The longest book, in code units: offsets, the cursor and the length are 32-bit
    // signed.
    static constexpr int32_t kMaxTextLength = INT32_MAX;

    CTatebonDoc();
    ~CTatebonDoc() override;

    bool OnNewDocument() override;
    // Reads and decodes the whole file. False when it cannot be read or decoded (no
    // CP932 converter), or when it decodes to more than the longest book; the
    // document is then unchanged. Bytes without a character decode as U+30FB.
    bool OnOpenDocument(const std::string& strPath) override;
    // Loads text already decoded, as OnOpenDocument loads a file's (for tools and
    // checks that make their text in memory, with any code units). False when it is
    // longer than the longest book; the document is then unchanged.
    bool OpenText(std::u16string strText);
    // Why the last failed OnOpenDocument failed, for callers that show it.
    const FileError& GetLastOpenError() const { return m_lastOpenError; }
    // For tests: a lower longest book than kMaxTextLength, for this document.
    void SetMaxTextLengthForTests(int32_t nMax) { m_nMaxTextLength = nMax; }
    // Drops the loaded book (after its file was renamed or deleted). Path and document
    // title stay as they were.
    void UnloadText();

    // The current book; never null. Keep the pointer for as long as you read it.
    std::shared_ptr<const CBookText> GetText() const;
    bool HasText() const { return GetText()->IsLoaded(); }
    int32_t GetTextLength() const { return GetText()->Length(); }
    std::u16string GetBookTitle() const { return GetText()->Title(); }
    std::u16string GetBookAuthor() const { return GetText()->Author(); }

    int32_t GetLastPage() const { return m_nLastPage.load(std::memory_order_relaxed); }
    void SetLastPage(int32_t nPage) { m_nLastPage.store(nPage, std::memory_order_relaxed); }
    // Set when a read through the cursor found no code unit left, or no book.
    bool IsEnd() const { return m_bEnd.load(std::memory_order_relaxed); }

    PageStartTable& PageStarts() { return m_pageStarts; }
    // The headings the last pagination pass listed (rich typesetting).
    HeadingTable& Headings() { return m_headings; }
    const HeadingTable& Headings() const { return m_headings; }
    const PageStartTable& PageStarts() const { return m_pageStarts; }

    // The cursor. nPage must lie in 0..kPageCount-1. A page without a recorded start
    // seeks to the beginning of the text. Returns the typesetting state the page starts
    // in: the recorded one, or 0 where the start was put back to the beginning.
    uint64_t SeekToPage(int nPage);
    // The code unit at the cursor, which then advances; at the end (or with no book) a
    // space, with the end flag set and the cursor left where it is.
    char16_t NextChar();
    void UngetChar() {
        if (m_nCursor > 0) --m_nCursor;
    }
    int32_t GetCursor() const { return m_nCursor; }
    // No code unit left for the cursor in the book it reads.
    bool IsCursorAtEnd() const { return m_nCursor >= m_nCursorLength; }
    static bool IsLineStartProhibited(char16_t ch) {
        return ch == u'、' || ch == u'。' || ch == u'」';
    }
    // Peeks; neither moves the cursor nor touches the end flag.
    bool NextIsLineStartProhibited() const;
    // At the end of the text this compares the terminating zero code unit.
    bool NextIs(char16_t ch) const;
    // The code unit at cursor + i of the book the cursor reads, for any i; -1 outside
    // the text (or with no book). Neither moves the cursor nor touches the end flag.
    int Peek(int32_t i) const {
        const int64_t n = static_cast<int64_t>(m_nCursor) + i;
        return (!m_pCursorData || n < 0 || n >= m_nCursorLength) ? -1 : m_pCursorData[n];
    }

    // Records the cursor, with the typesetting state there, as the start of nPage.
    // Raises the last page to nPage while text remains after the cursor, and logs a
    // correction of an earlier start's offset.
    void StorePageStart(int nPage, uint64_t nState = 0);
    bool IsAtOrBeyondLastPage(int nPage) const { return nPage >= GetLastPage(); }
    void ClearPageStarts() { m_pageStarts.Clear(); }

    // Where corrections are logged: "Tatebon1.log" in the documents folder.
    static std::string LogPath();

private:
    void SetText(std::shared_ptr<const CBookText> pText);
    void LogCorrection(int nPage, int32_t nCalc, int32_t nReal) const;

    FileError m_lastOpenError;
    int32_t m_nMaxTextLength = kMaxTextLength;
    mutable std::mutex m_textLock;  // guards m_pText (the pointer, not the book)
    std::shared_ptr<const CBookText> m_pText;

    std::atomic<int32_t> m_nLastPage{0};
    std::atomic<bool> m_bEnd{true};
    PageStartTable m_pageStarts;
    HeadingTable m_headings;

    // Cursor state, owned by whoever lays out a page.
    std::shared_ptr<const CBookText> m_pCursorText;  // the book the cursor reads
    const char16_t* m_pCursorData = nullptr;         // its code units, or null
    int32_t m_nCursorLength = 0;
    int32_t m_nCursor = 0;
};
