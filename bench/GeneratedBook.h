// bench/GeneratedBook.h
#pragma once
#include <cstddef>
#include <string>

// A deterministic Aozora-like book of about nBytes bytes of Shift-JIS with CR LF:
// paragraphs of kana and kanji with 、。「」, ruby after kanji runs and after ｜,
// emphasis annotations and blank lines.
std::string GenerateAozoraBookSjis(size_t nBytes);
