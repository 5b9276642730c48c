// platform/Codec.cpp
#include "platform/Codec.h"

#include <iconv.h>

#include <atomic>
#include <bit>
#include <cerrno>

namespace {

// Converts text between code page 932, UTF-16 and UTF-8, and looks up JIS X 0213 characters. The
// code page conversions each open their own iconv descriptor under the shared name below and step
// over what cannot be converted. UTF-8 and UTF-16 are converted by bit arithmetic alone, without
// iconv. JIS X 0213 lookups read a table that iconv fills once.
constexpr const char* kCp932 = "CP932";
// Atomic because the name may be replaced while another thread opens a converter. Only the pointer
// is stored, so a name that is set must stay alive as long as conversions may read it.
std::atomic<const char*> g_szCp932{kCp932};

// The byte order is spelled out so that iconv reads and writes char16_t buffers directly, with no
// byte order mark.
constexpr const char* kUtf16Native =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

bool IsLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsTrailByte(uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// One conversion descriptor for the lifetime of a call; iconv_t is not shareable
// between threads.
class CIconv {
public:
    CIconv(const char* szTo, const char* szFrom) : m_cd(iconv_open(szTo, szFrom)) {}
    ~CIconv() {
        if (Ok()) iconv_close(m_cd);
    }
    // A copy would close the same descriptor twice.
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;
    // iconv_open reports failure as (iconv_t)-1, not as null.
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Length in bytes of the undecodable unit at the start of [p, end): a lead byte with a
// trail byte is skipped as one character, every other byte alone.
size_t UndecodableUnitLength(const uint8_t* p, const uint8_t* end) {
    // The length is tested before p[1] is read. For 81 20 the result is 1, as 20 is no trail byte,
    // so the space after the bad lead byte survives.
    return (IsLeadByte(p[0]) && end - p >= 2 && IsTrailByte(p[1])) ? 2 : 1;
}

}  // namespace

void SetCp932ConverterNameForTests(const char* szName) {
    g_szCp932.store(szName ? szName : kCp932);
}

std::optional<std::u16string> DecodeCp932(std::span<const uint8_t> bytes) {
    CIconv cd(kUtf16Native, g_szCp932.load());
    if (!cd.Ok()) return std::nullopt;
    // One code unit per input byte is enough: a two-byte character yields one unit, and each
    // substitution uses up at least one byte. The surplus is cut off at the end.
    std::u16string out(bytes.size(), u'\0');
    const uint8_t* p = bytes.data();
    const uint8_t* const end = p + bytes.size();
    char16_t* o = out.data();
    while (p < end) {
        char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(p));
        size_t inLeft = static_cast<size_t>(end - p);
        char* dst = reinterpret_cast<char*>(o);
        size_t dstLeft = static_cast<size_t>(out.data() + out.size() - o) * sizeof(char16_t);
        size_t r = iconv(cd.Get(), &in, &inLeft, &dst, &dstLeft);
        // Even when it fails, iconv has moved both pointers past what it converted, so p now
        // stands at the offending unit and o behind the last good output.
        p = reinterpret_cast<const uint8_t*>(in);
        o = reinterpret_cast<char16_t*>(dst);
        if (r != static_cast<size_t>(-1)) break;
        // Guards the substitution below, which writes one unit and reads p[0].
        if (p >= end) break;
        // EILSEQ (no character) or EINVAL (cut short at the end): substitute and go on.
        *o++ = kUndecodable;
        // Moves on by at least one byte, so the loop ends. The bytes 41 81 20 42 give A, U+30FB, a
        // space and B.
        p += UndecodableUnitLength(p, end);
        // A call with null buffers puts the descriptor back in its initial state before the rest
        // is decoded.
        iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string EncodeCp932(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    CIconv cd(g_szCp932.load(), kUtf16Native);
    char buf[4];
    for (char16_t ch : text) {
        char* in = reinterpret_cast<char*>(&ch);
        size_t inLeft = sizeof ch;
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        if (cd.Ok() && iconv(cd.Get(), &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) {
            out.append(buf, static_cast<size_t>(dst - buf));
        } else {
            out.push_back('?');
            // Without this reset, state left by the failed unit could affect the next one.
            if (cd.Ok()) iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    // False past the end, so a sequence that is cut short falls through to the one-byte
    // replacement case.
    auto cont = [&](size_t j) { return j < n && (static_cast<uint8_t>(text[j]) & 0xC0) == 0x80; };
    while (i < n) {
        uint8_t b = static_cast<uint8_t>(text[i]);
        // These defaults handle a malformed byte: it yields one U+FFFD and only that byte is
        // consumed.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
            // Lead bytes C0 and C1 are left out since they could only form overlong codes. C3 A9
            // gives (3 << 6) | 29 = E9 in hex.
            cp = ((b & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
            cp = ((b & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
            len = 3;
            // Overlong forms and encoded surrogates are rejected after decoding, with len still 3:
            // E0 80 80 becomes a single U+FFFD, not three.
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((b & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) |
                 ((text[i + 2] & 0x3Fu) << 6) | (text[i + 3] & 0x3Fu);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        if (cp >= 0x10000) {
            // Splits the value into two halves of ten bits: U+1F600 leaves F600, giving D83D and
            // DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the worst case; a surrogate pair needs four bytes for two units.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The reverse of the split in Utf8ToUtf16: D83D DE00 gives 10000 + F400 + 200 = 1F600.
            // The extra ++i consumes the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

// Every code of both planes, decoded once: entry (plane, row, cell) holds up to two
// code points, 0 where there is none.
struct CJisX0213Table {
    static constexpr int kCodes = 2 * 94 * 94;
    // Zero-filled, so codes skipped by the constructor read as having no character.
    char32_t codes[kCodes][2] = {};

    CJisX0213Table() {
        constexpr const char* kUtf32Native =
            std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
        CIconv cd(kUtf32Native, "EUC-JISX0213");
        // Leaves the table all zero, which makes every lookup return 0.
        if (!cd.Ok()) return;
        for (int p = 1; p <= 2; ++p) {
            for (int r = 1; r <= 94; ++r) {
                for (int c = 1; c <= 94; ++c) {
                    char bytes[3];
                    size_t n = 0;
                    if (p == 2) bytes[n++] = static_cast<char>(0x8F);
                    // EUC adds A0 to row and cell: plane 1, row 4, cell 2 is A4 A2. Plane 2 puts
                    // 8F in front.
                    bytes[n++] = static_cast<char>(0xA0 + r);
                    bytes[n++] = static_cast<char>(0xA0 + c);
                    char32_t out[4] = {};
                    char* in = bytes;
                    size_t inLeft = n;
                    char* dst = reinterpret_cast<char*>(out);
                    size_t dstLeft = sizeof out;
                    const bool bOk =
                        iconv(cd.Get(), &in, &inLeft, &dst, &dstLeft) != static_cast<size_t>(-1);
                    // A base that may combine with what follows is held back: flush it.
                    iconv(cd.Get(), nullptr, nullptr, &dst, &dstLeft);
                    // Resets once more without output, so that nothing from this code reaches the
                    // next one.
                    iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr);
                    // dstLeft counts down from 16 bytes, so 8 left means two code points.
                    const size_t nOut = (sizeof out - dstLeft) / sizeof(char32_t);
                    if (!bOk || inLeft != 0 || nOut == 0 || nOut > 2) continue;
                    char32_t* e = codes[Index(p, r, c)];
                    e[0] = out[0];
                    e[1] = nOut == 2 ? out[1] : 0;
                }
            }
        }
    }
    // Plane 2, row 1, cell 1 is entry 94 * 94 = 8836, and plane 2, row 94, cell 94 is 17671, the
    // last one. Arguments must be in range.
    static int Index(int p, int r, int c) { return ((p - 1) * 94 + (r - 1)) * 94 + (c - 1); }
};

}  // namespace

int DecodeJisX0213(int nPlane, int nRow, int nCell, char32_t out[2]) {
    // Must come before Index, which would otherwise point outside the table.
    if (nPlane < 1 || nPlane > 2 || nRow < 1 || nRow > 94 || nCell < 1 || nCell > 94) return 0;
    static const CJisX0213Table table;  // made once, thread-safe
    const char32_t* e = table.codes[CJisX0213Table::Index(nPlane, nRow, nCell)];
    // Here and for codes out of range, out is left untouched.
    if (e[0] == 0) return 0;
    out[0] = e[0];
    out[1] = e[1];
    return e[1] ? 2 : 1;
}
