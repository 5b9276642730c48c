// reader/Notes.h
#pragma once
#include <optional>
#include <string>
#include <string_view>

// The note of a key: the first line of text that begins with the key, after any indent
// of spaces or ideographic spaces, from the key to its line end. A line begins at the
// start of the text or after a CR or an LF, and ends before the next CR or LF or at the
// end of the text, so books with CR LF, LF or CR alone read alike. None when no line
// begins with the key, or the key is empty.
std::optional<std::u16string_view> FindNoteLine(std::u16string_view text, std::u16string_view key);

// A note key as the footnote popup lists it: up to its first line break and at most
// 30 characters (a surrogate pair is one), followed by "…" where it was cut; "&"
// doubled, as menu texts want.
std::u16string NoteMenuText(std::u16string_view key);
