// platform/Codec.h
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Conversions between the encodings a book, the log, file names and the terminal use.
// None stops early. Only decoding code page 932 can fail, and only when the system
// has no converter for it; every other conversion is total.

// The character that stands for bytes code page 932 cannot map (KATAKANA MIDDLE DOT).
inline constexpr char16_t kUndecodable = u'\u30FB';

// Decodes code page 932 (Microsoft's Shift-JIS table) to UTF-16. A lead byte
// (0x81-0x9F, 0xE0-0xFC) followed by a trail byte (0x40-0x7E, 0x80-0xFC) that has no
// character becomes one U+30FB; any other byte without a character (0x80, 0xA0,
// 0xFD-0xFF, a lead byte without a trail, a lone final lead byte) becomes one U+30FB
// and decoding goes on with the next byte. The result never has more code units than
// the input has bytes. Nullopt when the system's iconv has no CP932 converter: without
// one no byte could be told from another.
[[nodiscard]] std::optional<std::u16string> DecodeCp932(std::span<const uint8_t> bytes);

// Encodes UTF-16 as code page 932. A code unit without a Shift-JIS form becomes "?",
// and so does every one when there is no CP932 converter.
std::string EncodeCp932(std::u16string_view text);

// For tests: the iconv name both conversions open instead of "CP932"; nullptr puts
// "CP932" back. A name iconv does not know stands for a system without the converter.
// Any thread may call it; a conversion already running keeps the name it opened.
void SetCp932ConverterNameForTests(const char* szName);

// UTF-8 <-> UTF-16. Malformed input (invalid UTF-8, lone surrogates) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// The character of JIS X 0213 plane nPlane (1 or 2), row nRow and cell nCell (1-94),
// as the system's iconv "EUC-JISX0213" decodes it: one or two code points (a base
// and a combining mark) into out, and their count; 0 for a code without a character,
// out of range, or without the converter. The table is made once, on first use.
int DecodeJisX0213(int nPlane, int nRow, int nCell, char32_t out[2]);
