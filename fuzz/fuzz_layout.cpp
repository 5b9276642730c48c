// fuzz/fuzz_layout.cpp: whole pages of any text laid out into real surfaces with the
// IPAex fonts, under settings drawn from the profile's ranges, once or twice over (a
// re-layout with other settings keeps the typesetter, as the view does). AddressSanitizer
// catches any write outside a surface; the ruby cache stays within its slots; every
// next page start that layout records is the paginator's.
//
// Input: a settings block (ReadSettings), a byte whose bit 0 asks for the second
// round, the second round's settings block, then the walk input of fuzz/WalkInput.h
// (its grid bytes give keep-last-line, hide-annotations and rich typesetting; C and N
// come from the fonts and the text area).
//
// Sizes and zooms come from small sets that keep the ends of the profile's ranges: the
// process-wide glyph cache holds every size ever used, so free sizes made it grow
// without end (and each new size re-rasterised every glyph), which slowed the target
// down more than anything else.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/TatebonDoc.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/WalkInput.h"
#include "platform/Profile.h"
#include "render/DibSurface.h"
#include "typeset/Pagination.h"
#include "typeset/Paginator.h"
#include "typeset/Typesetter.h"

namespace {

struct LayoutSettings {
    TypesetSettings ts;
    int nBody = 100, nRuby = 60;  // tenths of a point
    int nZoom = 22;               // "ZOOM"/"PARAM": the text area is the screen * 30 / p
    bool bRotate = true;
    COLORREF crBack = 0xFFFFFF;
    const char16_t* szFace = u"IPAexMincho";
};

LayoutSettings ReadSettings(fuzzing::CByteReader& in) {
    LayoutSettings s;
    static constexpr int kSizes[] = {60, 75, 100, 130, 180, 240, 300};
    static constexpr int kZooms[] = {15, 22, 30, 40};
    s.nBody = kSizes[in.Byte() % std::size(kSizes)];
    s.nRuby = kSizes[in.Byte() % std::size(kSizes)];
    s.nZoom = kZooms[in.Byte() % std::size(kZooms)];
    const uint8_t flags = in.Byte();
    s.ts.bShowRuby = !(flags & 1);
    s.ts.bLargeRuby = flags & 2;
    s.ts.bBlackRuby = flags & 4;
    s.ts.bWideLineSpacing = flags & 8;
    s.bRotate = flags & 16;
    static constexpr COLORREF kBacks[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x000000};
    s.crBack = kBacks[(flags >> 5) & 3];
    static constexpr const char16_t* kFaces[] = {u"IPAexMincho", u"IPAexGothic", u"Tahoma",
                                                 u"No Such Face"};
    s.szFace = kFaces[(flags >> 7) | (in.Byte() & 2)];
    return s;
}

CRect TextArea(const LayoutSettings& s) {
    const int W = 480, H = 640;  // the device screen, portrait
    return s.bRotate ? CRect{0, 0, (H * 30) / s.nZoom, (W * 30) / s.nZoom}
                     : CRect{0, 0, (W * 30) / s.nZoom, (H * 30) / s.nZoom};
}

void Apply(const LayoutSettings& s) {
    WriteProfileInt(u"FONT", u"BODY", s.nBody);
    WriteProfileInt(u"FONT", u"RUBY", s.nRuby);
    WriteProfileString(u"FONT", u"NAME", s.szFace);
    WriteProfileInt(u"ZOOM", u"COLOR", static_cast<int>(s.crBack));
}

void CheckRubyCache(const CTypesetter& ts) {
    const int n = ts.m_nRubyCacheCount;
    FUZZ_CHECK(n >= 0 && n < CTypesetter::kRubySlots, "the ruby cache stays within its slots");
    // The last slot, row 39 and column 9, ends inside the cache surface.
    const int rx = ts.m_sizeRuby.cx, ry = ts.m_sizeRuby.cy;
    const int nLastSlot = CTypesetter::kRubySlots - 1;
    FUZZ_CHECK((nLastSlot % 10) * rx / 2 + rx / 2 <= ts.m_rubyCache.GetWidth() &&
                   (nLastSlot / 10) * ry / 2 + ry / 2 <= ts.m_rubyCache.GetHeight(),
               "the ruby cache surface holds every slot");
    std::vector<char16_t> codes(ts.m_rubyCacheCodes.begin(), ts.m_rubyCacheCodes.begin() + n);
    std::sort(codes.begin(), codes.end());
    FUZZ_CHECK(std::adjacent_find(codes.begin(), codes.end()) == codes.end(),
               "a ruby character has one slot");
}

CTatebonDoc& Doc() {
    static CTatebonDoc* pDoc = new CTatebonDoc;
    return *pDoc;
}
// The page surfaces, one for each text area size met (the size sets above allow eight),
// kept from one input to the next: each exactly its text area, so that a write outside
// it is still one outside its allocation.
CDibSurface& PageSurface(const CRect& rcText) {
    static auto* pPages = new std::map<std::pair<int, int>, std::unique_ptr<CDibSurface>>;
    auto& pPage = (*pPages)[{rcText.Width(), rcText.Height()}];
    if (!pPage) {
        pPage = std::make_unique<CDibSurface>();
        FUZZ_CHECK(pPage->Create(rcText.Width(), rcText.Height()), "a page surface");
        pPage->CreateDC();
    }
    return *pPage;
}
CPaginator& Paginator() {
    static CPaginator* pPaginator = new CPaginator;
    return *pPaginator;
}

// Paginates with the paginator's thread, then lays out every page it delimited and
// compares the start layout records for the next page.
void LayOutAll(CTypesetter& ts, const LayoutSettings& s) {
    Apply(s);
    const CRect rcText = TextArea(s);
    ts.ComputeLayoutMetrics(s.ts, rcText);
    const WalkGrid grid = ts.Grid();
    CTatebonDoc& doc = Doc();
    FUZZ_CHECK(StartPagination(Paginator(), doc, grid), "pagination starts");
    FUZZ_CHECK(WaitForPagination(Paginator()), "pagination finishes");
    const int nLast = doc.GetLastPage();
    std::vector<PageStart> starts;
    for (int p = 0; p <= nLast + 1 && p < PageStartTable::kSize; ++p)
        starts.push_back(doc.PageStarts().GetStart(p));

    CDibSurface& page = PageSurface(rcText);
    std::vector<std::u16string> notes;
    std::atomic<int> nProgress{0};
    for (int p = 0; p <= nLast && p + 1 < static_cast<int>(starts.size()); ++p) {
        page.GetBitmap()->Fill(page.GetRect(), s.crBack);
        ts.LayoutPage(*page.GetDC(), doc, p, notes, false, &nProgress);
        CheckRubyCache(ts);
        FUZZ_CHECK(notes.size() <= CTypesetter::kNoteLimit, "at most ten notes a page");
        // With rich typesetting the start is the walk state too.
        if (grid.HoldsText() && grid.Advances() && starts[p + 1].nOffset >= 0)
            FUZZ_CHECK(doc.PageStarts().GetStart(p + 1) == starts[p + 1],
                       "layout records the paginator's next page start");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseAppProfile(fuzzing::Folder() + "/.config/layout.ini", false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::CByteReader in(data, size);
    const LayoutSettings first = ReadSettings(in);
    const bool bTwice = in.Byte() & 1;
    const LayoutSettings second = ReadSettings(in);
    fuzzing::WalkInput w = fuzzing::ReadWalkInput(in);
    FUZZ_CHECK(Doc().OpenText(std::move(w.text)), "any short text loads");

    LayoutSettings a = first;
    a.ts.bKeepLastLine = w.grid.bKeepLastLine;
    a.ts.bHideAnnotations = w.grid.bHideAnnotations;
    a.ts.bRich = w.grid.bRich;
    CTypesetter ts;
    LayOutAll(ts, a);
    if (bTwice) {
        LayoutSettings b = second;
        b.ts.bKeepLastLine = !w.grid.bKeepLastLine;
        b.ts.bHideAnnotations = w.grid.bHideAnnotations;
        b.ts.bRich = w.grid.bRich;
        LayOutAll(ts, b);
    }
    return 0;
}
