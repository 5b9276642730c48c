// platform/Codec.h
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Conversions between the encodings a book, the log, file names and the terminal use.
// All of them are total: they never fail and never stop early.

// The character that stands for bytes code page 932 cannot map (KATAKANA MIDDLE DOT).
inline constexpr char16_t kUndecodable = u'\u30FB';

// Decodes code page 932 (Microsoft's Shift-JIS table) to UTF-16. A lead byte
// (0x81-0x9F, 0xE0-0xFC) followed by a trail byte (0x40-0x7E, 0x80-0xFC) that has no
// character becomes one U+30FB; any other byte without a character (0x80, 0xA0,
// 0xFD-0xFF, a lead byte without a trail, a lone final lead byte) becomes one U+30FB
// and decoding goes on with the next byte. The result never has more code units than
// the input has bytes.
std::u16string DecodeCp932(std::span<const uint8_t> bytes);

// Encodes UTF-16 as code page 932. A code unit without a Shift-JIS form becomes "?".
std::string EncodeCp932(std::u16string_view text);

// UTF-8 <-> UTF-16. Malformed input (invalid UTF-8, lone surrogates) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
