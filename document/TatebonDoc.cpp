// document/TatebonDoc.cpp
#include "document/TatebonDoc.h"

#include <cstdio>
#include <new>
#include <string>

#include "platform/Codec.h"
#include "platform/Files.h"

CTatebonDoc::CTatebonDoc() : m_pText(CBookText::MakeEmpty(u"   ")) {}

CTatebonDoc::~CTatebonDoc() = default;

bool CTatebonDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    ClearPageStarts();
    return true;
}

bool CTatebonDoc::OnOpenDocument(const std::string& strPath) {
    std::shared_ptr<const CBookText> pText;
    try {
        auto bytes = ReadWholeFile(strPath, &m_lastOpenError);
        if (!bytes) return false;
        auto text = DecodeCp932(*bytes);
        if (!text) {
            m_lastOpenError = {strPath, "this system has no CP932 (Shift-JIS) converter"};
            return false;
        }
        // Checked on the decoded text: a double-byte character is one code unit.
        if (text->size() > static_cast<size_t>(m_nMaxTextLength)) {
            m_lastOpenError = {strPath, "too long: " + std::to_string(text->size()) +
                                            " characters, at most " +
                                            std::to_string(m_nMaxTextLength)};
            return false;
        }
        pText = CBookText::MakeLoaded(std::move(*text));
    } catch (const std::bad_alloc&) {
        // A book too large for memory is a book that cannot be opened.
        m_lastOpenError = {strPath, "not enough memory to load it"};
        return false;
    }
    ClearPageStarts();
    SetLastPage(0);
    m_bEnd.store(false, std::memory_order_relaxed);
    SetText(std::move(pText));
    return true;
}

bool CTatebonDoc::OpenText(std::u16string strText) {
    if (strText.size() > static_cast<size_t>(m_nMaxTextLength)) return false;
    ClearPageStarts();
    SetLastPage(0);
    m_bEnd.store(false, std::memory_order_relaxed);
    SetText(CBookText::MakeLoaded(std::move(strText)));
    return true;
}

void CTatebonDoc::UnloadText() {
    ClearPageStarts();
    SetLastPage(0);
    m_bEnd.store(false, std::memory_order_relaxed);
    SetText(CBookText::MakeEmpty());
}

std::shared_ptr<const CBookText> CTatebonDoc::GetText() const {
    std::lock_guard lock(m_textLock);
    return m_pText;
}

void CTatebonDoc::SetText(std::shared_ptr<const CBookText> pText) {
    std::lock_guard lock(m_textLock);
    m_pText.swap(pText);
    // The old book is released outside no lock of anyone else's: a worker that still
    // reads it holds its own reference.
}

uint64_t CTatebonDoc::SeekToPage(int nPage) {
    m_pCursorText = GetText();
    m_pCursorData = m_pCursorText->Data();
    m_nCursorLength = m_pCursorText->Length();
    const PageStart start = m_pageStarts.GetStart(nPage);
    const bool bClamped = start.nOffset < 0 || start.nOffset > m_nCursorLength;
    m_nCursor = bClamped ? 0 : static_cast<int32_t>(start.nOffset);
    // A state belongs to its offset: the beginning of the text starts with none.
    return bClamped || m_nCursor == 0 ? 0 : start.nState;
}

char16_t CTatebonDoc::NextChar() {
    if (!m_pCursorData || m_nCursor >= m_nCursorLength) {
        m_bEnd.store(true, std::memory_order_relaxed);
        return u' ';
    }
    m_bEnd.store(false, std::memory_order_relaxed);
    return m_pCursorData[m_nCursor++];
}

bool CTatebonDoc::NextIsLineStartProhibited() const {
    if (IsEnd() || !m_pCursorData || m_nCursor >= m_nCursorLength) return false;
    return IsLineStartProhibited(m_pCursorData[m_nCursor]);
}

bool CTatebonDoc::NextIs(char16_t ch) const {
    if (!m_pCursorData) return false;
    return m_pCursorData[m_nCursor] == ch;  // index Length() holds the terminator
}

void CTatebonDoc::StorePageStart(int nPage, uint64_t nState) {
    // A page is only known to exist while text remains after its start, so a book that
    // ends exactly at a page end gets no empty page after it.
    if (!IsEnd() && m_nCursor < m_nCursorLength && nPage > GetLastPage()) SetLastPage(nPage);
    int32_t nStored = m_pageStarts.Get(nPage);
    if (nStored > 0 && nStored != m_nCursor) LogCorrection(nPage, nStored, m_nCursor);
    m_pageStarts.Set(nPage, m_nCursor, nState);
}

std::string CTatebonDoc::LogPath() {
    return DocumentsFolder() + "/Tatebon1.log";
}

void CTatebonDoc::LogCorrection(int nPage, int32_t nCalc, int32_t nReal) const {
    // The line names the book the cursor was reading, which is the one laid out.
    const CBookText& book = m_pCursorText ? *m_pCursorText : *GetText();
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " %d page Calc:%d Real:%d\r\n", nPage, nCalc, nReal);
    std::u16string line = book.Title() + u" " + book.Author() + Utf8ToUtf16(numbers);
    const std::string path = LogPath();
    CreateFileWith(path, EncodeCp932(u"Tatebon Page Position Error Log\r\n"));
    AppendToFile(path, EncodeCp932(line));
}
