// platform/Font.cpp
#include "platform/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "platform/Codec.h"
#include "platform/DC.h"

namespace {

// Chosen by looking at 11 to 16 pixel IPAex kanji: the fonts' own instructions fill
// the middle of 書 and 亀, unhinted outlines merge or drop thin horizontals; the
// auto-hinter's mono target keeps them on separate pixel rows.
constexpr FT_Int32 kLoadFlags = FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_MONO;
// A book uses a few thousand characters; past this a face starts its cache afresh.
constexpr size_t kMaxGlyphsPerFace = 8192;

// nUnits (not negative) of a font with nUnitsPerEm, at nEm pixels, to the nearest pixel.
int ScaleRounded(long nUnits, int nEm, int nUnitsPerEm) {
    // Adding half the divisor before dividing rounds to the nearest pixel, a half going up: 1024
    // of 2048 units at 13 pixels is 6.5, and (26624 + 2048) / 4096 gives 7. Integer division cuts
    // toward zero, so the trick needs nUnits >= 0; callers clamp first.
    const long long nNum = 2LL * nUnits * nEm + nUnitsPerEm;
    return static_cast<int>(nNum / (2LL * nUnitsPerEm));
}

// FT_New_Face and FT_Done_Face on the shared library need one lock; everything else
// on a face needs only that face's own lock.
std::mutex& LibraryMutex() {
    static std::mutex s_mutex;
    return s_mutex;
}

struct FontFile {
    std::string strPath;
    int nIndex = 0;
    // Orders by path, then index, so that a FontFile can be part of a std::map key and two answers
    // naming the same face of a file share one entry.
    friend auto operator<=>(const FontFile&, const FontFile&) = default;
};

}  // namespace

// Owns one FT_Face whose pixel size is already set. The em and metrics are fixed in the
// constructor, so their getters take no lock; HasChar and Render lock m_mutex, because a FreeType
// face has a single glyph slot that a second thread would overwrite.
class CSizedFace {
public:
    CSizedFace(FT_Face face, int nEm);
    ~CSizedFace();
    CSizedFace(const CSizedFace&) = delete;
    CSizedFace& operator=(const CSizedFace&) = delete;

    int Em() const { return m_nEm; }
    int Ascender() const { return m_nAscender; }
    int Descender() const { return m_nDescender; }
    // Null when the font has no glyph for ch, unless bOrMissing asks for the
    // missing-glyph shape instead.
    std::shared_ptr<const CGlyphImage> Render(char32_t ch, bool bOrMissing);
    bool HasChar(char32_t ch) {
        std::lock_guard lock(m_mutex);
        return FT_Get_Char_Index(m_face, ch) != 0;
    }

private:
    // Runs under the lock Render already holds; locking m_mutex again here would deadlock, as
    // std::mutex is not recursive.
    int AdvanceOf(FT_UInt nGlyph) const;
    void CopyBitmap(const FT_Bitmap& bm, CGlyphImage* pImage) const;

    std::mutex m_mutex;  // guards every use of m_face
    FT_Face m_face;
    int m_nEm, m_nAscender, m_nDescender;
};

CSizedFace::CSizedFace(FT_Face face, int nEm) : m_face(face), m_nEm(nEm) {
    const int nUnits = face->units_per_EM;
    // FreeType counts the descender as negative below the baseline, hence the sign change. With
    // 1000 units per em, 880 and -120 give 14 and 2 at 16 pixels. A value of the unexpected sign
    // becomes 0, and nUnits is not 0 because Sized refuses such faces.
    m_nAscender = ScaleRounded(std::max<long>(face->ascender, 0), nEm, nUnits);
    m_nDescender = ScaleRounded(std::max<long>(-face->descender, 0), nEm, nUnits);
}

CSizedFace::~CSizedFace() {
    // The library lock is the one needed here: FT_Done_Face changes the shared library's list of
    // faces. Code that already holds LibraryMutex must not drop the last reference to a
    // CSizedFace.
    std::lock_guard lock(LibraryMutex());
    FT_Done_Face(m_face);
}

int CSizedFace::AdvanceOf(FT_UInt nGlyph) const {
    FT_Fixed nAdvance = 0;
    // FT_LOAD_NO_SCALE asks for the advance in font units, untouched by hinting, and the rounding
    // is then done here: 500 of 1000 units at 13 pixels is 6.5 and becomes 7. A glyph without a
    // readable advance moves the pen by 0.
    if (FT_Get_Advance(m_face, nGlyph, FT_LOAD_NO_SCALE, &nAdvance) != 0) return 0;
    return ScaleRounded(std::max<long>(nAdvance, 0), m_nEm, m_face->units_per_EM);
}

void CSizedFace::CopyBitmap(const FT_Bitmap& bm, CGlyphImage* pImage) const {
    pImage->nWidth = static_cast<int>(bm.width);
    pImage->nHeight = static_cast<int>(bm.rows);
    // Zeroed up front, so a bitmap in a pixel mode not handled below yields a blank image of the
    // right size.
    pImage->ink.assign(static_cast<size_t>(bm.width) * bm.rows, 0);
    const bool bMono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    if (!bMono && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return;
    for (unsigned y = 0; y < bm.rows; ++y) {
        // Rows may be padded, so the step is the pitch, not the width. The pitch can be negative;
        // the cast keeps the product signed, where an unsigned y would wrap around.
        const unsigned char* pRow = bm.buffer + static_cast<long>(y) * bm.pitch;
        for (unsigned x = 0; x < bm.width; ++x) {
            // Mono rows pack eight pixels to a byte, leftmost in the highest bit: x = 10 is byte
            // 1, mask 0x20. Grey pixels count as ink from half coverage up.
            const bool bInk = bMono ? (pRow[x / 8] & (0x80 >> (x % 8))) : pRow[x] >= 128;
            pImage->ink[static_cast<size_t>(y) * bm.width + x] = bInk ? 1 : 0;
        }
    }
}

std::shared_ptr<const CGlyphImage> CSizedFace::Render(char32_t ch, bool bOrMissing) {
    // Held until the bitmap is copied out, since the next FT_Load_Glyph on this face reuses the
    // slot.
    std::lock_guard lock(m_mutex);
    const FT_UInt nGlyph = FT_Get_Char_Index(m_face, ch);
    // Index 0 is the font's missing-glyph shape. Null here is what tells Rasterise to try the
    // fallback.
    if (nGlyph == 0 && !bOrMissing) return nullptr;
    auto pImage = std::make_shared<CGlyphImage>();
    pImage->nAdvance = AdvanceOf(nGlyph);
    // A glyph that fails to load or render still returns an image with its advance and no ink, so
    // the text after it keeps its place.
    if (FT_Load_Glyph(m_face, nGlyph, kLoadFlags) != 0) return pImage;
    FT_GlyphSlot slot = m_face->glyph;
    // A font with embedded bitmaps can deliver a finished bitmap, which needs no rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return pImage;
    pImage->nLeft = slot->bitmap_left;
    pImage->nTop = slot->bitmap_top;
    CopyBitmap(slot->bitmap, pImage.get());
    return pImage;
}

CFontFace::CFontFace(std::shared_ptr<CSizedFace> pMain, std::shared_ptr<CSizedFace> pFallback)
    : m_pMain(std::move(pMain)), m_pFallback(std::move(pFallback)) {}

CFontFace::~CFontFace() = default;

bool CFontFace::HasGlyph(char32_t ch) const {
    // The missing-glyph shape does not count, so Glyph can return an image for a character this
    // denies.
    return m_pMain->HasChar(ch) || (m_pFallback && m_pFallback->HasChar(ch));
}

int CFontFace::EmPixels() const {
    return m_pMain->Em();
}

int CFontFace::Ascender() const {
    return m_pMain->Ascender();
}

int CFontFace::LineHeight() const {
    // The fallback's metrics play no part, so a line keeps its height whichever font supplies a
    // character.
    return m_pMain->Ascender() + m_pMain->Descender();
}

std::shared_ptr<const CGlyphImage> CFontFace::Rasterise(char32_t ch) const {
    std::shared_ptr<const CGlyphImage> p = m_pMain->Render(ch, false);
    if (!p && m_pFallback) p = m_pFallback->Render(ch, false);
    // The last resort goes back to the main font with bOrMissing set; that call does not return
    // null, which is what lets Glyph promise an image.
    return p ? p : m_pMain->Render(ch, true);
}

std::shared_ptr<const CGlyphImage> CFontFace::Glyph(char32_t ch) {
    {
        std::lock_guard lock(m_mutex);
        auto it = m_glyphs.find(ch);
        if (it != m_glyphs.end()) return it->second;
    }
    // Rasterised outside m_mutex so that other characters of this face are served
    // meanwhile; when two threads race for the same one, the first stored wins.
    std::shared_ptr<const CGlyphImage> p = Rasterise(ch);
    std::lock_guard lock(m_mutex);
    // Clearing drops just the cache's references; images that callers still hold stay alive
    // through their shared_ptr.
    if (m_glyphs.size() >= kMaxGlyphsPerFace) m_glyphs.clear();
    // emplace leaves an existing entry alone, so the loser of a race gets the stored image and its
    // own is discarded.
    return m_glyphs.emplace(ch, std::move(p)).first->second;
}

void CFontFace::ClearGlyphs() {
    std::lock_guard lock(m_mutex);
    m_glyphs.clear();
}

namespace {

// The process-wide cache of fontconfig answers, FreeType faces and resolved faces.
// Made on first use and never destroyed, so that threads still drawing while the
// program exits find it intact.
class CFontCache {
public:
    static CFontCache& Instance() {
        static CFontCache& s_cache = *new CFontCache;
        return s_cache;
    }

    std::shared_ptr<CFontFace> Find(std::u16string_view strName, int nEm);
    std::shared_ptr<CFontFace> FindForChar(char32_t ch, int nEm);
    std::vector<std::u16string> Families();
    std::optional<FontFile> FileFor(std::u16string_view strName);
    void ClearGlyphs();

private:
    CFontCache();

    std::optional<FontFile> Match(const std::string& strName, bool bAnyFamily);
    // The private lookups expect m_mutex to be held by the public method that calls them. The
    // reference returned here stays good across later insertions, as std::map does not move its
    // elements.
    const std::optional<FontFile>& MatchCached(const std::u16string& strName);
    const std::optional<FontFile>& Fallback();
    std::shared_ptr<CSizedFace> Sized(const std::optional<FontFile>& file, int nEm);
    std::shared_ptr<CFontFace> Resolve(const std::u16string& strName, int nEm);

    std::mutex m_mutex;  // guards everything below and every fontconfig call
    FT_Library m_library = nullptr;
    std::map<std::u16string, std::optional<FontFile>> m_matches;
    std::optional<std::optional<FontFile>> m_fallback;  // outer: asked yet
    // A null pointer records a file that could not be opened.
    std::map<std::pair<FontFile, int>, std::shared_ptr<CSizedFace>> m_sized;
    // Keyed by the files rather than the name, so two names that resolve to the same main and
    // fallback files at one size share a face and its glyph cache.
    std::map<std::tuple<FontFile, std::optional<FontFile>, int>, std::shared_ptr<CFontFace>>
        m_faces;
    std::map<std::pair<std::u16string, int>, std::shared_ptr<CFontFace>> m_byName;
    std::map<std::pair<char32_t, int>, std::shared_ptr<CFontFace>> m_byChar;
};

CFontCache::CFontCache() {
    FcInit();
    // Without a library, Sized returns null, and face lookups then come back empty instead of
    // failing.
    if (FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
}

// The best scalable font for a family name (or for none) with Japanese as the language.
std::optional<FontFile> CFontCache::Match(const std::string& strName, bool bAnyFamily) {
    FcPattern* pPattern = FcPatternCreate();
    if (!bAnyFamily)
        FcPatternAddString(pPattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(strName.c_str()));
    FcPatternAddString(pPattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pPattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before matching: the first applies the system's font
    // configuration, the second fills in the properties still unset.
    FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    FcResult result = FcResultNoMatch;
    // fontconfig returns the closest font it has, so an unknown family name normally still yields
    // a file, though of another family.
    FcPattern* pMatch = FcFontMatch(nullptr, pPattern, &result);
    FcPatternDestroy(pPattern);
    if (!pMatch) return std::nullopt;
    std::optional<FontFile> file;
    FcChar8* pPath = nullptr;
    if (FcPatternGetString(pMatch, FC_FILE, 0, &pPath) == FcResultMatch) {
        // The path belongs to pMatch, so it is copied before the pattern is destroyed. The index
        // stays 0 if the pattern has none.
        file.emplace(FontFile{reinterpret_cast<const char*>(pPath), 0});
        FcPatternGetInteger(pMatch, FC_INDEX, 0, &file->nIndex);
    }
    FcPatternDestroy(pMatch);
    return file;
}

const std::optional<FontFile>& CFontCache::MatchCached(const std::u16string& strName) {
    auto it = m_matches.find(strName);
    if (it == m_matches.end())
        it = m_matches.emplace(strName, Match(Utf16ToUtf8(strName), false)).first;
    return it->second;
}

const std::optional<FontFile>& CFontCache::Fallback() {
    // A failed match is stored as a set outer optional with an empty inner one, so fontconfig is
    // not asked again.
    if (!m_fallback) m_fallback = Match({}, true);
    return *m_fallback;
}

// The FreeType face of a file at an em size, opened once; null when it cannot be used.
std::shared_ptr<CSizedFace> CFontCache::Sized(const std::optional<FontFile>& file, int nEm) {
    if (!file || !m_library) return nullptr;
    // The new entry starts out null and stays so on the failure returns below, so an unusable file
    // is not reopened on the next request.
    auto [it, bNew] = m_sized.try_emplace({*file, nEm});
    if (!bNew) return it->second;
    FT_Face face = nullptr;
    std::lock_guard lock(LibraryMutex());
    if (FT_New_Face(m_library, file->strPath.c_str(), file->nIndex, &face) != 0) return nullptr;
    // Bitmap-only fonts are refused, and a zero units_per_EM would make ScaleRounded divide by
    // zero. Until a CSizedFace owns the face, it has to be released by hand.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(nEm)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    it->second = std::make_shared<CSizedFace>(face, nEm);
    return it->second;
}

std::shared_ptr<CFontFace> CFontCache::Resolve(const std::u16string& strName, int nEm) {
    // Copies, because both are changed below and the cached answers must not be.
    std::optional<FontFile> main = MatchCached(strName);
    std::optional<FontFile> fallback = Fallback();
    std::shared_ptr<CSizedFace> pMain = Sized(main, nEm);
    if (!pMain) {  // a font file FreeType cannot use: the Japanese font stands in
        main = fallback;
        pMain = Sized(main, nEm);
    }
    if (!pMain) return nullptr;
    // When the main font is the fallback already, a second look in the same file would find
    // nothing new.
    if (fallback == main) fallback.reset();
    std::shared_ptr<CSizedFace> pFallback = Sized(fallback, nEm);
    // Dropped from the key as well, so the face is shared with names that resolve without a
    // fallback.
    if (!pFallback) fallback.reset();
    auto& pFace = m_faces[{*main, fallback, nEm}];
    if (!pFace) pFace = std::make_shared<CFontFace>(pMain, pFallback);
    return pFace;
}

std::shared_ptr<CFontFace> CFontCache::FindForChar(char32_t ch, int nEm) {
    std::lock_guard lock(m_mutex);
    // Starts as null, which remains the cached answer when no font passes the tests below.
    auto [it, bNew] = m_byChar.try_emplace({ch, nEm});
    if (!bNew) return it->second;
    FcPattern* pPattern = FcPatternCreate();
    FcCharSet* pSet = FcCharSetCreate();
    FcCharSetAddChar(pSet, ch);
    FcPatternAddCharSet(pPattern, FC_CHARSET, pSet);
    FcPatternAddString(pPattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pPattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    FcResult result;
    // The fonts in order of preference: the first that has the character (the best
    // match may well lack it, Japanese weighing more than the character set).
    FcFontSet* pSorted = FcFontSort(nullptr, pPattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pPattern);
    FcCharSetDestroy(pSet);
    std::optional<FontFile> file;
    for (int i = 0; pSorted && i < pSorted->nfont && !file; ++i) {
        FcCharSet* pHas = nullptr;
        FcChar8* pPath = nullptr;
        FcBool bScalable = FcFalse;
        FcPattern* pFont = pSorted->fonts[i];
        if (FcPatternGetCharSet(pFont, FC_CHARSET, 0, &pHas) == FcResultMatch &&
            FcCharSetHasChar(pHas, ch) &&
            FcPatternGetBool(pFont, FC_SCALABLE, 0, &bScalable) == FcResultMatch && bScalable &&
            FcPatternGetString(pFont, FC_FILE, 0, &pPath) == FcResultMatch) {
            file.emplace();
            file->strPath = reinterpret_cast<const char*>(pPath);
            FcPatternGetInteger(pFont, FC_INDEX, 0, &file->nIndex);
        }
    }
    if (pSorted) FcFontSetDestroy(pSorted);
    std::shared_ptr<CSizedFace> pSized = Sized(file, nEm);
    // The opened face is asked again, since its character map, not fontconfig's record, decides
    // what Render can draw.
    if (pSized && pSized->HasChar(ch)) it->second = std::make_shared<CFontFace>(pSized, nullptr);
    return it->second;
}

std::shared_ptr<CFontFace> CFontCache::Find(std::u16string_view strName, int nEm) {
    std::lock_guard lock(m_mutex);
    auto [it, bNew] = m_byName.try_emplace({std::u16string(strName), nEm});
    // Resolve does not touch m_byName, so the iterator stays valid. A null result is remembered
    // too.
    if (bNew) it->second = Resolve(it->first.first, nEm);
    return it->second;
}

std::optional<FontFile> CFontCache::FileFor(std::u16string_view strName) {
    std::lock_guard lock(m_mutex);
    const std::optional<FontFile>& main = MatchCached(std::u16string(strName));
    return main ? main : Fallback();
}

std::vector<std::u16string> CFontCache::Families() {
    std::lock_guard lock(m_mutex);
    // An empty pattern matches every font.
    FcPattern* pPattern = FcPatternCreate();
    FcObjectSet* pObjects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* pSet = FcFontList(nullptr, pPattern, pObjects);
    std::vector<std::u16string> families;
    for (int i = 0; pSet && i < pSet->nfont; ++i) {
        FcChar8* pFamily = nullptr;
        if (FcPatternGetString(pSet->fonts[i], FC_FAMILY, 0, &pFamily) == FcResultMatch)
            families.push_back(Utf8ToUtf16(reinterpret_cast<const char*>(pFamily)));
    }
    if (pSet) FcFontSetDestroy(pSet);
    FcObjectSetDestroy(pObjects);
    FcPatternDestroy(pPattern);
    // std::unique removes adjacent duplicates only, hence the sort first; styles of one family
    // each list its name.
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}

void CFontCache::ClearGlyphs() {
    // Lock order is the cache, then the face. CFontFace does not call back into the cache, so the
    // order cannot be reversed.
    std::lock_guard lock(m_mutex);
    for (auto& [key, pFace] : m_faces)
        pFace->ClearGlyphs();
}

}  // namespace

int EmPixelsForPointSize(int nTenths) {
    if (nTenths <= 0) return 0;
    // Adding 360, half of 720, rounds to nearest: 10 points is nTenths = 100, and (9600 + 360) /
    // 720 gives 13. Tiny positive sizes that round to 0, such as 3, are raised to 1 pixel.
    return std::max(1, static_cast<int>((nTenths * 96LL + 360) / 720));
}

std::shared_ptr<CFontFace> FindFontFaceForChar(char32_t ch, int nEmPixels) {
    if (nEmPixels <= 0) return nullptr;
    return CFontCache::Instance().FindForChar(ch, nEmPixels);
}

std::shared_ptr<CFontFace> FindFontFace(std::u16string_view strName, int nEmPixels) {
    // Stops a zero or negative size before it becomes a cache key or is cast to unsigned for
    // FreeType.
    if (nEmPixels <= 0) return nullptr;
    return CFontCache::Instance().Find(strName, nEmPixels);
}

std::optional<std::pair<std::string, int>> FontFileForName(std::u16string_view strName) {
    const std::optional<FontFile> file = CFontCache::Instance().FileFor(strName);
    if (!file) return std::nullopt;
    return std::pair{file->strPath, file->nIndex};
}

std::vector<std::u16string> ListFontFamilies() {
    return CFontCache::Instance().Families();
}

void ClearGlyphCache() {
    CFontCache::Instance().ClearGlyphs();
}
