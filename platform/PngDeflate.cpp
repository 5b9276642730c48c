// platform/PngDeflate.cpp
#include "platform/PngDeflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "platform/Bitmap.h"

namespace {

constexpr int kLitLenSymbols = 286;
constexpr int kDistSymbols = 30;
constexpr int kCodeLenSymbols = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLenBits = 7;
constexpr size_t kMinMatch = 3, kMaxMatch = 258;
// A block ends at the first row end past this many tokens, which keeps the token buffer
// small and lets the codes follow the content down the page.
constexpr size_t kBlockTokens = 1 << 16;
// The most a block's code description can take (3 + 14 + 19 x 3 bits, then 316 lengths
// of at most 7 + 7 bits), rounded up, and the 8 bytes that CBitWriter stores at once.
constexpr size_t kMaxTreeBytes = 1024, kWriteSlack = 8;

// A token is a literal byte, or from kFirstMatch up a match: its length and which of
// the two distances, 1 (the byte before) or 3 (the pixel before).
using Token = uint16_t;
constexpr uint32_t kFirstMatch = 256;
constexpr uint32_t kByteBefore = 0, kPixelBefore = 1;
constexpr int kTokenKinds = kFirstMatch + 2 * (kMaxMatch - kMinMatch + 1);
constexpr Token MatchToken(size_t nLength, uint32_t nDistance) {
    return static_cast<Token>(kFirstMatch + 2 * (nLength - kMinMatch) + nDistance);
}
// The distance symbols of those two distances; neither has extra bits.
constexpr int kDistanceSymbols[2] = {0, 2};

struct LengthCode {
    uint16_t nSymbol;
    uint8_t nExtraBits;
    uint8_t nExtra;
};

constexpr std::array<LengthCode, kMaxMatch + 1> MakeLengthCodes() {
    constexpr int kBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    std::array<LengthCode, kMaxMatch + 1> codes{};
    for (int c = 0; c < 29; ++c) {
        const int nBits = c < 8 || c == 28 ? 0 : (c - 4) / 4;
        const int nEnd = c == 28 ? 259 : kBase[c + 1];
        for (int n = kBase[c]; n < nEnd; ++n)
            codes[static_cast<size_t>(n)] = {static_cast<uint16_t>(257 + c),
                                             static_cast<uint8_t>(nBits),
                                             static_cast<uint8_t>(n - kBase[c])};
    }
    return codes;
}
constexpr std::array<LengthCode, kMaxMatch + 1> kLengthCodes = MakeLengthCodes();

// The order in which a block sends the lengths of the code-length code.
constexpr int kCodeLenOrder[kCodeLenSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                11, 4,  12, 3, 13, 2, 14, 1, 15};

// Huffman code lengths for the weights (0 for a symbol of weight 0); returns the
// longest. Two queues over the leaves sorted by weight: the inner nodes come out in
// order of weight, so no heap is needed. At least two weights must be positive.
int HuffmanLengths(const uint32_t* pWeight, int nSymbols, uint8_t* pLength) {
    std::array<int16_t, kLitLenSymbols> leaves{};
    int nLeaves = 0;
    for (int s = 0; s < nSymbols; ++s)
        if (pWeight[s]) leaves[static_cast<size_t>(nLeaves++)] = static_cast<int16_t>(s);
    std::sort(leaves.begin(), leaves.begin() + nLeaves, [pWeight](int a, int b) {
        return pWeight[a] < pWeight[b] || (pWeight[a] == pWeight[b] && a < b);
    });
    std::array<uint64_t, 2 * kLitLenSymbols> weights{};
    std::array<int16_t, 2 * kLitLenSymbols> parents{};
    for (int i = 0; i < nLeaves; ++i)
        weights[static_cast<size_t>(i)] = pWeight[leaves[i]];
    int nNodes = nLeaves, nNextLeaf = 0, nNextInner = nLeaves;
    auto take = [&] {
        if (nNextLeaf < nLeaves &&
            (nNextInner == nNodes ||
             weights[static_cast<size_t>(nNextLeaf)] <= weights[static_cast<size_t>(nNextInner)]))
            return nNextLeaf++;
        return nNextInner++;
    };
    while (nNodes < 2 * nLeaves - 1) {
        const int a = take(), b = take();
        weights[static_cast<size_t>(nNodes)] =
            weights[static_cast<size_t>(a)] + weights[static_cast<size_t>(b)];
        parents[static_cast<size_t>(a)] = parents[static_cast<size_t>(b)] =
            static_cast<int16_t>(nNodes);
        ++nNodes;
    }
    // A node's parent comes after it, so depths follow from the root down.
    std::array<int, 2 * kLitLenSymbols> depths{};
    for (int n = nNodes - 2; n >= 0; --n)
        depths[static_cast<size_t>(n)] = depths[static_cast<size_t>(parents[n])] + 1;
    std::fill_n(pLength, nSymbols, 0);
    int nLongest = 0;
    for (int i = 0; i < nLeaves; ++i) {
        pLength[leaves[static_cast<size_t>(i)]] = static_cast<uint8_t>(depths[i]);
        nLongest = std::max(nLongest, depths[static_cast<size_t>(i)]);
    }
    return nLongest;
}

// Code lengths of at most nLimit bits. Too deep a tree is rebuilt from flatter weights;
// with all weights equal it is balanced, and the alphabets here are small enough for
// that to fit any limit used.
void LimitedLengths(const uint32_t* pCount, int nSymbols, int nLimit, uint8_t* pLength) {
    std::array<uint32_t, kLitLenSymbols> weights{};
    std::copy_n(pCount, nSymbols, weights.begin());
    while (HuffmanLengths(weights.data(), nSymbols, pLength) > nLimit)
        for (uint32_t& w : weights)
            w = (w + 1) / 2;
}

// A decoder refuses an incomplete code, and one symbol alone would make one: count a
// second, unused symbol where fewer than two are counted.
void CountAtLeastTwo(uint32_t* pCount, int nSymbols) {
    int nUsed = static_cast<int>(
        std::count_if(pCount, pCount + nSymbols, [](uint32_t n) { return n != 0; }));
    for (int s = 0; s < nSymbols && nUsed < 2; ++s)
        if (!pCount[s]) {
            pCount[s] = 1;
            ++nUsed;
        }
}

// Canonical codes for the lengths, bit-reversed because the stream sends codes from
// their first bit and everything else from the lowest.
void CanonicalCodes(const uint8_t* pLength, int nSymbols, uint16_t* pCode) {
    std::array<uint16_t, kMaxCodeBits + 1> counts{}, next{};
    for (int s = 0; s < nSymbols; ++s)
        ++counts[pLength[s]];
    counts[0] = 0;
    uint32_t nCode = 0;
    for (int nBits = 1; nBits <= kMaxCodeBits; ++nBits) {
        nCode = (nCode + counts[static_cast<size_t>(nBits - 1)]) << 1;
        next[static_cast<size_t>(nBits)] = static_cast<uint16_t>(nCode);
    }
    for (int s = 0; s < nSymbols; ++s) {
        const int nBits = pLength[s];
        if (!nBits) continue;
        uint32_t nForward = next[static_cast<size_t>(nBits)]++, nReversed = 0;
        for (int i = 0; i < nBits; ++i, nForward >>= 1)
            nReversed = nReversed << 1 | (nForward & 1);
        pCode[s] = static_cast<uint16_t>(nReversed);
    }
}

// Bits from the lowest up, into a byte vector made large enough beforehand. A plain
// value: copied into a local for a long run of Puts, it stays in registers.
class CBitWriter {
public:
    CBitWriter() = default;

    // Room for nBytes more after what was written to pOut (or, first, after its end);
    // Put writes without looking.
    void Reserve(std::vector<uint8_t>* pOut, size_t nBytes) {
        const size_t nPos = m_pNext ? static_cast<size_t>(m_pNext - pOut->data()) : pOut->size();
        pOut->resize(nPos + nBytes + kWriteSlack);
        m_pNext = pOut->data() + nPos;
    }
    // The low nCount bits of nBits, the rest of which must be 0; at most 35 bits, as
    // the 7 bits that can wait for a whole byte and those fit the 8 bytes stored.
    void Put(uint64_t nBits, uint32_t nCount) {
        m_nAcc |= nBits << m_nFill;
        m_nFill += nCount;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(m_pNext, &m_nAcc, 8);
        } else {
            for (int i = 0; i < 8; ++i)
                m_pNext[i] = static_cast<uint8_t>(m_nAcc >> (8 * i));
        }
        const uint32_t nBytes = m_nFill / 8;
        m_pNext += nBytes;
        m_nAcc >>= 8 * nBytes;
        m_nFill -= 8 * nBytes;
    }
    // Keeps the last byte, padded with zero bits, and trims pOut to what was written.
    void Finish(std::vector<uint8_t>* pOut) {
        const size_t nPos = static_cast<size_t>(m_pNext - pOut->data()) + (m_nFill ? 1 : 0);
        pOut->resize(nPos);
        *this = CBitWriter();
    }

private:
    uint8_t* m_pNext = nullptr;
    uint64_t m_nAcc = 0;
    uint32_t m_nFill = 0;
};

// Adler-32 with the reduction modulo 65521 deferred, and runs in one step each.
class CAdler32 {
public:
    void Byte(uint8_t v) {
        m_a += v;
        m_b += m_a;
        Count();
    }
    void Pixel(uint8_t r, uint8_t g, uint8_t b) {
        m_a += r;
        m_b += m_a;
        m_a += g;
        m_b += m_a;
        m_a += b;
        m_b += m_a;
        Count();
    }
    // nCount bytes of v.
    void ByteRun(uint8_t v, uint64_t nCount) {
        for (uint64_t n = 0; nCount; nCount -= n) {
            n = std::min(nCount, kLongestRun);
            Reduce();
            m_b += n * m_a + v * (n * (n + 1) / 2);
            m_a += v * n;
        }
    }
    // nCount pixels of r, g, b. Byte i of n adds n - i times to the sum: the red of
    // pixel j of k, 3k - 3j times.
    void PixelRun(uint8_t r, uint8_t g, uint8_t b, uint64_t nCount) {
        for (uint64_t k = 0; nCount; nCount -= k) {
            k = std::min(nCount, kLongestRun);
            Reduce();
            const uint64_t nRed = 3 * (k * (k + 1) / 2);
            m_b += 3 * k * m_a + r * nRed + g * (nRed - k) + b * (nRed - 2 * k);
            m_a += k * (r + g + b);
        }
    }
    uint32_t Value() {
        Reduce();
        return static_cast<uint32_t>(m_b << 16 | m_a);
    }

private:
    static constexpr uint64_t kModulus = 65521;
    // Runs are added in pieces of this many at most, and literals reduced as often,
    // which keeps the sums far below 64 bits.
    static constexpr uint64_t kLongestRun = 1 << 16;
    void Count() {
        if (++m_nPending == 1024) Reduce();
    }
    void Reduce() {
        m_a %= kModulus;
        m_b %= kModulus;
        m_nPending = 0;
    }
    uint64_t m_a = 1, m_b = 0;
    int m_nPending = 0;
};

uint64_t Load64(const uint8_t* p) {
    uint64_t n;
    std::memcpy(&n, p, sizeof n);
    return n;
}

// How many of the nLeft bytes at p equal the bytes nDist before them: eight at a time,
// then the last few one by one.
size_t MatchLength(const uint8_t* p, size_t nDist, size_t nLeft) {
    size_t n = 0;
    for (; n + 8 <= nLeft; n += 8) {
        const uint64_t nDiff = Load64(p + n) ^ Load64(p + n - nDist);
        if (nDiff) {
            const int nBits = std::endian::native == std::endian::little ? std::countr_zero(nDiff)
                                                                         : std::countl_zero(nDiff);
            return n + static_cast<size_t>(nBits / 8);
        }
    }
    while (n < nLeft && p[n] == *(p + n - nDist))  // n may be below nDist
        ++n;
    return n;
}

// Rows in, a zlib stream out. Each row is cut into runs of one pixel: the first pixel
// goes as literals and its repeats as matches with the pixel before (or, for grey, with
// the byte before, which covers two more bytes). Tokens gather until a block is full;
// the block is then coded with Huffman codes made for it.
class CDeflater {
public:
    CDeflater(std::vector<uint8_t>* pOut, size_t nWidth)
        : m_pOut(pOut), m_pTokens(new Token[kBlockTokens + 1 + 3 * nWidth]) {}

    // A row of nWidth pixels of blue, green, red.
    void Row(const uint8_t* pBgr, size_t nWidth) {
        Add(0);  // filter type: none
        m_adler.Byte(0);
        const size_t nBytes = 3 * nWidth;
        for (size_t i = 0; i < nBytes;) {
            const uint8_t r = pBgr[i + 2], g = pBgr[i + 1], b = pBgr[i];
            const size_t nRepeats = MatchLength(pBgr + i + 3, 3, nBytes - i - 3) / 3 * 3;
            if (r == g && g == b && nRepeats) {
                Add(r);
                AddMatches(nRepeats + 2, kByteBefore);
                m_adler.Byte(r);
                m_adler.ByteRun(r, nRepeats + 2);
            } else {
                Add(r);
                Add(g);
                Add(b);
                m_adler.Pixel(r, g, b);
                if (nRepeats) {
                    AddMatches(nRepeats, kPixelBefore);
                    m_adler.PixelRun(r, g, b, nRepeats / 3);
                }
            }
            i += 3 + nRepeats;
        }
    }

    size_t Tokens() const { return m_nTokens; }

    void EndBlock(bool bFinal) {
        Code litLen, dist;
        BuildCodes(&litLen, &dist);
        // What each kind of token sends, in one piece of at most 15 + 5 + 15 bits.
        std::array<uint64_t, kTokenKinds> bits{};
        std::array<uint8_t, kTokenKinds> bitCounts{};
        for (uint32_t v = 0; v < kFirstMatch; ++v) {
            bits[v] = litLen.codes[v];
            bitCounts[v] = litLen.lengths[v];
        }
        for (size_t n = kMinMatch; n <= kMaxMatch; ++n)
            for (uint32_t nDistance : {kByteBefore, kPixelBefore}) {
                const LengthCode& length = kLengthCodes[n];
                const int nDist = kDistanceSymbols[nDistance];
                const uint32_t nCodeBits = litLen.lengths[length.nSymbol];
                const Token t = MatchToken(n, nDistance);
                bits[t] = litLen.codes[length.nSymbol] |
                          static_cast<uint64_t>(length.nExtra) << nCodeBits |
                          static_cast<uint64_t>(dist.codes[nDist])
                              << (nCodeBits + length.nExtraBits);
                bitCounts[t] =
                    static_cast<uint8_t>(nCodeBits + length.nExtraBits + dist.lengths[nDist]);
            }
        uint64_t nBits = 0;
        for (int t = 0; t < kTokenKinds; ++t)
            nBits += uint64_t{m_counts[t]} * bitCounts[t];
        m_bits.Reserve(m_pOut, kMaxTreeBytes + nBits / 8 + 2);

        m_bits.Put(bFinal ? 1 : 0, 1);
        m_bits.Put(2, 2);  // dynamic Huffman codes
        PutCodes(litLen, dist);
        CBitWriter out = m_bits;  // in registers for the loop
        for (size_t i = 0; i < m_nTokens; ++i) {
            const Token t = m_pTokens[i];
            out.Put(bits[t], bitCounts[t]);
        }
        out.Put(litLen.codes[kEndOfBlock], litLen.lengths[kEndOfBlock]);
        m_bits = out;
        m_nTokens = 0;
        m_counts.fill(0);
    }

    // After the final block: the stream's end and checksum.
    void Finish() {
        m_bits.Finish(m_pOut);
        const uint32_t nAdler = m_adler.Value();
        for (int i = 3; i >= 0; --i)
            m_pOut->push_back(static_cast<uint8_t>(nAdler >> (8 * i)));
    }

private:
    struct Code {
        std::array<uint8_t, kLitLenSymbols> lengths{};
        std::array<uint16_t, kLitLenSymbols> codes{};

        void Build(uint32_t* pCount, int nSymbols, int nLimit) {
            CountAtLeastTwo(pCount, nSymbols);
            LimitedLengths(pCount, nSymbols, nLimit, lengths.data());
            CanonicalCodes(lengths.data(), nSymbols, codes.data());
        }
    };

    void Add(Token t) {
        m_pTokens[m_nTokens++] = t;
        ++m_counts[t];
    }
    // Matches over nLength bytes (at least the shortest match), none shorter than that.
    void AddMatches(size_t nLength, uint32_t nDistance) {
        while (nLength) {
            size_t n = std::min(nLength, kMaxMatch);
            if (nLength - n && nLength - n < kMinMatch) n = nLength - kMinMatch;
            Add(MatchToken(n, nDistance));
            nLength -= n;
        }
    }

    // The block's codes from how often each kind of token came.
    void BuildCodes(Code* pLitLen, Code* pDist) const {
        std::array<uint32_t, kLitLenSymbols> litLenCounts{};
        std::array<uint32_t, kDistSymbols> distCounts{};
        std::copy_n(m_counts.begin(), kFirstMatch, litLenCounts.begin());
        litLenCounts[kEndOfBlock] = 1;
        for (size_t n = kMinMatch; n <= kMaxMatch; ++n)
            for (uint32_t nDistance : {kByteBefore, kPixelBefore}) {
                const uint32_t nCount = m_counts[MatchToken(n, nDistance)];
                litLenCounts[kLengthCodes[n].nSymbol] += nCount;
                distCounts[static_cast<size_t>(kDistanceSymbols[nDistance])] += nCount;
            }
        pLitLen->Build(litLenCounts.data(), kLitLenSymbols, kMaxCodeBits);
        pDist->Build(distCounts.data(), kDistSymbols, kMaxCodeBits);
    }

    void PutCodes(const Code& litLen, const Code& dist);

    std::vector<uint8_t>* m_pOut;
    CBitWriter m_bits;
    CAdler32 m_adler;
    std::unique_ptr<Token[]> m_pTokens;  // room for a block and one more row
    size_t m_nTokens = 0;
    std::array<uint32_t, kTokenKinds> m_counts{};
};

// The two codes as a block sends them: their lengths run-length coded (16 repeats the
// last length, 17 and 18 give runs of zeros), in turn Huffman coded.
void CDeflater::PutCodes(const Code& litLen, const Code& dist) {
    int nLit = kLitLenSymbols, nDist = kDistSymbols;
    while (nLit > 257 && !litLen.lengths[static_cast<size_t>(nLit - 1)])
        --nLit;
    while (nDist > 1 && !dist.lengths[static_cast<size_t>(nDist - 1)])
        --nDist;
    std::array<uint8_t, kLitLenSymbols + kDistSymbols> lengths{};
    std::copy_n(litLen.lengths.begin(), nLit, lengths.begin());
    std::copy_n(dist.lengths.begin(), nDist, lengths.begin() + nLit);
    const int nLengths = nLit + nDist;

    struct LengthSymbol {
        uint8_t nSymbol, nExtra;
    };
    std::array<LengthSymbol, kLitLenSymbols + kDistSymbols> symbols{};
    std::array<uint32_t, kLitLenSymbols> counts{};
    int nSymbols = 0;
    auto add = [&](int nSymbol, int nExtra) {
        symbols[static_cast<size_t>(nSymbols++)] = {static_cast<uint8_t>(nSymbol),
                                                    static_cast<uint8_t>(nExtra)};
        ++counts[static_cast<size_t>(nSymbol)];
    };
    for (int i = 0; i < nLengths;) {
        const int v = lengths[static_cast<size_t>(i)];
        int nRun = 1;
        while (i + nRun < nLengths && lengths[static_cast<size_t>(i + nRun)] == v)
            ++nRun;
        i += nRun;
        if (v == 0) {
            for (; nRun >= 11; nRun -= std::min(nRun, 138))
                add(18, std::min(nRun, 138) - 11);
            if (nRun >= 3) add(17, nRun - 3), nRun = 0;
        } else {
            add(v, 0);
            --nRun;
            for (; nRun >= 3; nRun -= std::min(nRun, 6))
                add(16, std::min(nRun, 6) - 3);
        }
        for (; nRun > 0; --nRun)
            add(v, 0);
    }

    Code codeLen;
    codeLen.Build(counts.data(), kCodeLenSymbols, kMaxCodeLenBits);
    int nOrder = kCodeLenSymbols;
    while (nOrder > 4 && !codeLen.lengths[static_cast<size_t>(kCodeLenOrder[nOrder - 1])])
        --nOrder;
    m_bits.Put(static_cast<uint32_t>(nLit - 257), 5);
    m_bits.Put(static_cast<uint32_t>(nDist - 1), 5);
    m_bits.Put(static_cast<uint32_t>(nOrder - 4), 4);
    for (int i = 0; i < nOrder; ++i)
        m_bits.Put(codeLen.lengths[static_cast<size_t>(kCodeLenOrder[i])], 3);
    constexpr uint32_t kExtraBits[3] = {2, 3, 7};  // of symbols 16, 17, 18
    for (int i = 0; i < nSymbols; ++i) {
        const LengthSymbol s = symbols[static_cast<size_t>(i)];
        m_bits.Put(codeLen.codes[s.nSymbol], codeLen.lengths[s.nSymbol]);
        if (s.nSymbol >= 16) m_bits.Put(s.nExtra, kExtraBits[s.nSymbol - 16]);
    }
}

}  // namespace

void DeflatePngRows(const CBitmap& bitmap, std::vector<uint8_t>* pOut) {
    // zlib's header: deflate with a 32 KiB window, "fastest" level, no dictionary.
    pOut->push_back(0x78);
    pOut->push_back(0x01);
    const size_t nWidth = static_cast<size_t>(bitmap.Width());
    CDeflater deflater(pOut, nWidth);
    for (int y = 0; y < bitmap.Height(); ++y) {
        deflater.Row(bitmap.Bits() + static_cast<size_t>(y) * bitmap.Stride(), nWidth);
        if (deflater.Tokens() >= kBlockTokens && y + 1 < bitmap.Height()) deflater.EndBlock(false);
    }
    deflater.EndBlock(true);
    deflater.Finish();
}
