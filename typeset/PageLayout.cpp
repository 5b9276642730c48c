// typeset/PageLayout.cpp: one page through the cell-rule walk, drawn as it goes.
#include <algorithm>
#include <optional>

#include "document/TatebonDoc.h"
#include "typeset/Typesetter.h"
#include "workers/WaitHelper.h"

namespace {

// The text of a note reference after its （, up to but not including the closing ）,
// read through the cursor and put back; nullopt when the text ends first.
std::optional<std::u16string> PeekNoteKey(CTatebonDoc& doc) {
    std::u16string key;
    int nRead = 0;
    bool bClosed = false;
    for (;;) {
        const char16_t ch = doc.NextChar();
        if (doc.IsEnd()) break;
        ++nRead;
        if (ch == u'）') {
            bClosed = true;
            break;
        }
        key += ch;
    }
    // Back onto the （ and read it again: the cursor is where it was, and an end flag
    // that the scan raised is down again.
    for (int i = 0; i <= nRead; ++i)
        doc.UngetChar();
    doc.NextChar();
    if (!bClosed) return std::nullopt;
    return key;
}

}  // namespace

// Turns the walk's outcomes into drawing, notes, progress and the next page start.
struct CTypesetter::LayoutSink {
    static constexpr bool kTracksBase = true;
    static constexpr bool kStopsAtTextEnd = false;  // every column reports progress
    static constexpr bool kWalksKeptColumn = true;  // the kept column is drawn too
    static constexpr bool kPageEndOnly = false;

    CTypesetter& ts;
    CDC& dc;
    CTatebonDoc& doc;
    std::vector<std::u16string>& notes;
    int nPage;
    bool bRecords;                // the next page start is stored
    std::atomic<int>* pProgress;  // null while prefetching
    std::u16string strRuby, strAnnotation;
    bool bGaijiDrawn = false;  // the annotation completing next is the drawn gaiji's
    CellPos last;              // the cell of the last character placed or hung
    // Rich typesetting keeps the page's cells and draws them after the walk, so that
    // an annotation can restyle what it follows.
    bool bDeferred = false;
    bool bHeadingFace = false;  // the character being placed is in a heading block
    bool bEnded = false;        // the page end is reported (the kept column follows)

    void ColumnStart(int c) {
        if (!bDeferred) Progress(c);
    }
    void Progress(int c) {
        if (!pProgress) return;
        pProgress->store(c * 100 / ts.m_nColumnsPerPage);
        waiting::NotifyPublished();  // the page-turn wipe paces itself by it
    }
    void Place(char16_t ch, int c, int k) {
        last = {c, k};
        if (ch == u'（' && notes.size() < kNoteLimit && doc.NextIs(u'※'))
            if (auto key = PeekNoteKey(doc); key && !IsGaiji(*key))
                notes.push_back(std::move(*key));
        if (bDeferred)
            Keep({PlacedCell::kBody, c, k, {ch}, 1}, 1);
        else
            ts.DrawBodyGlyph(dc, c, k, ch);
    }
    // ※［＃…］ describes a character the font lacks: in parentheses it is no note, and
    // real books have far more of these than notes.
    static bool IsGaiji(std::u16string_view key) { return key.starts_with(u"※［＃"); }
    void Hang(char16_t ch, int c, int nRow) {
        last = {c, nRow};
        if (bDeferred)
            Keep({PlacedCell::kBody, c, nRow, {ch}, 1}, 1);
        else
            ts.DrawBodyGlyph(dc, c, nRow, ch);
    }
    // The cell stands for the nRead code units just read and any nMore after them.
    void Keep(PlacedCell cell, int32_t nRead, int32_t nMore = 0) {
        cell.bHeading = bHeadingFace;
        cell.nTextOffset = doc.GetCursor() - nRead;
        cell.nTextLength = nRead + nMore;
        ts.m_placedCells.push_back(cell);
    }
    void HeadingFace(bool b) { bHeadingFace = b; }
    // A heading the walk found spelled by the page's last characters: they take the
    // heading face when the text of the cells kept, whole cells, spells it too.
    void Heading(int, int32_t nOffset, int32_t nLength) {
        if (!bDeferred) return;
        const auto pText = doc.GetText();
        if (nOffset < 0 || nOffset + nLength > pText->Length()) return;
        const std::u16string_view text = pText->Text();
        const std::u16string_view x = text.substr(nOffset, nLength);
        auto& cells = ts.m_placedCells;
        size_t i = cells.size(), j = x.size();
        while (j > 0 && i > 0) {
            const PlacedCell& cell = cells[i - 1];
            const auto n = static_cast<size_t>(cell.nTextLength);
            if (n > j || cell.nTextOffset < 0 || cell.nTextOffset + n > text.size() ||
                text.substr(cell.nTextOffset, n) != x.substr(j - n, n))
                return;
            j -= n;
            --i;
        }
        if (j > 0) return;
        for (size_t n = i; n < cells.size(); ++n)
            cells[n].bHeading = true;
        if (!bEnded) ++ts.m_nHeadingsFaced;  // the kept column's are the next page's
    }
    // After the walk: the kept cells in text order, progress as columns are reached.
    void DrawKept() {
        int nReached = -1;
        for (const PlacedCell& cell : ts.m_placedCells) {
            while (nReached < cell.nColumn && nReached + 1 < ts.m_nColumnsPerPage)
                Progress(++nReached);
            ts.DrawPlacedCell(dc, cell);
        }
        while (nReached + 1 < ts.m_nColumnsPerPage)
            Progress(++nReached);
    }
    void Kaeriten(const char16_t* p, int n) {
        if (!last.IsNone())
            ts.DrawKaeriten(dc, last.nColumn, last.nRow, {p, static_cast<size_t>(n)});
    }
    void PlaceGroup(const char16_t* p, int n, int c, int k) {
        last = {c, k};
        if (bDeferred)
            Keep({PlacedCell::kGroup, c, k, {p[0], n > 1 ? p[1] : u'\0', n > 2 ? p[2] : u'\0'}, n},
                 n);
        else
            ts.DrawGroup(dc, c, k, {p, static_cast<size_t>(n)});
    }
    // The gaiji's character in the ※'s cell; without one (or a font for it) the ※,
    // and its annotation is drawn as a hidden one always is. Either cell stands for the
    // ※ and the annotation after it.
    void PlaceGaiji(char16_t ch, int c, int k, const richforms::Annotation& a) {
        char32_t cps[2];
        const int n = richforms::GaijiCodePoints(a, cps);
        if (bDeferred) {
            bGaijiDrawn = n > 0 && ts.CanDrawGaiji(cps[0]);
            last = {c, k};
            PlacedCell cell{PlacedCell::kGaiji, c, k, {ch}, 1};
            if (bGaijiDrawn) {
                cell.codePoints[0] = cps[0];
                cell.codePoints[1] = n > 1 ? cps[1] : 0;
                cell.nCodePoints = n;
            } else {
                cell.kind = PlacedCell::kBody;
            }
            Keep(cell, 1, a.nLength);
            return;
        }
        bGaijiDrawn = n > 0 && ts.DrawGaiji(dc, c, k, cps, n);
        if (bGaijiDrawn)
            last = {c, k};
        else
            Place(ch, c, k);
    }
    void StartRow(int c, int s) {
        if (c < static_cast<int>(ts.m_columnStartRows.size())) ts.m_columnStartRows[c] = s;
    }
    void RubyMet() {
        ts.m_bRubySeen = true;
        strRuby.clear();
    }
    void RubyChar(char16_t ch) { strRuby += ch; }
    void RubyComplete(CellPos base) { ts.DrawRuby(dc, base.nColumn, base.nRow, strRuby); }
    void AnnotationChar(char16_t ch) { strAnnotation += ch; }
    void AnnotationComplete(int c, int k) {
        if (!bGaijiDrawn) ts.DrawAnnotation(dc, c, k, strAnnotation);
        bGaijiDrawn = false;
        strAnnotation.clear();
    }
    void PageEnd(int32_t, uint64_t nState) {
        bEnded = true;
        if (bRecords) doc.StorePageStart(nPage + 1, nState);
    }
};

void CTypesetter::LayoutPage(CDC& dc, CTatebonDoc& doc, int nPage,
                             std::vector<std::u16string>& notes, bool bPrefetch,
                             std::atomic<int>* pRenderProgress) {
    m_strPageNote.clear();
    notes.clear();
    std::fill(m_columnStartRows.begin(), m_columnStartRows.end(), 0);
    const WalkGrid grid = Grid();
    if (!grid.HoldsText() || nPage < 0 || nPage >= PageStartTable::kSize) return;
    const uint64_t nState = doc.SeekToPage(nPage);
    // A grid that does not advance is drawn but records no next page (pagination
    // refuses it as well).
    const bool bRecords = !bPrefetch && grid.Advances() && nPage + 1 < PageStartTable::kSize;
    LayoutSink sink{
        *this, dc, doc,   notes, nPage,     bRecords, bPrefetch ? nullptr : pRenderProgress,
        {},    {}, false, {},    grid.bRich};
    m_placedCells.clear();
    m_nHeadingsFaced = 0;
    CCursorSource src(doc);
    WalkPage(src, sink, grid, nState);
    if (sink.bDeferred) sink.DrawKept();
}
