// document/BookText.h
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// One loaded book, immutable once made: the decoded text with its title and author.
// Shared-owned, so that a worker that started walking a book keeps it alive even if
// the reader opens another one meanwhile; any thread may read it.
class CBookText {
public:
    // No book loaded. The title is what the document shows before any book.
    static std::shared_ptr<const CBookText> MakeEmpty(std::u16string strTitle = {});
    // A loaded book; title and author are extracted from the text.
    static std::shared_ptr<const CBookText> MakeLoaded(std::u16string strText);

    bool IsLoaded() const { return m_bLoaded; }
    // The code units, followed by one zero code unit; null while no book is loaded.
    // The text ends at Length(): a zero code unit inside it is an ordinary character.
    const char16_t* Data() const { return m_bLoaded ? m_strText.c_str() : nullptr; }
    int32_t Length() const { return static_cast<int32_t>(m_strText.size()); }
    std::u16string_view Text() const { return m_strText; }
    const std::u16string& Title() const { return m_strTitle; }
    const std::u16string& Author() const { return m_strAuthor; }

private:
    CBookText() = default;

    bool m_bLoaded = false;
    std::u16string m_strText;
    std::u16string m_strTitle;
    std::u16string m_strAuthor;
};

// The title is the first non-blank line with its ruby readings 《…》 removed (the
// in-ruby state carries over line ends); the author is the second non-blank line as it
// stands. A carriage return or a line feed ends a line. Both are trimmed of spaces,
// tabs, CR, LF, VT, FF and the ideographic space.
void ExtractTitleAndAuthor(std::u16string_view text, std::u16string& strTitle,
                           std::u16string& strAuthor);
