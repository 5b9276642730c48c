// workers/PageRenderer.cpp
#include "workers/PageRenderer.h"

#include <climits>
#include <cstring>
#include <optional>
#include <utility>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/ErrorReport.h"
#include "platform/Profile.h"
#include "platform/Thread.h"
#include "workers/PageComposer.h"
#include "workers/WaitHelper.h"

using namespace std::chrono_literals;

namespace {

constexpr COLORREF kGrayTarget = 0x404040;

// Both read at every use, so a change in the settings dialog shows on the next page.
COLORREF BackgroundColour() {
    return static_cast<COLORREF>(GetProfileInt(u"ZOOM", u"COLOR", 0xFFFFFF));
}
int GrayLevel() {
    return GetProfileInt(u"ZOOM", u"GRAY", 0);
}

// Stores a result the owner may be waiting for and wakes the waiters.
void Publish(std::atomic<int>& nField, int nValue,
             std::memory_order order = std::memory_order_seq_cst) {
    nField.store(nValue, order);
    waiting::NotifyPublished();
}

// The pixels of src into dst, both of one size; unlike CopyFrom it never gives dst a
// context of its own.
void CopyPixels(CDibSurface& dst, const CDibSurface& src) {
    if (dst.IsEmpty() || dst.GetWidth() != src.GetWidth() || dst.GetHeight() != src.GetHeight())
        return;
    std::memcpy(dst.GetBits(), src.GetBits(), dst.GetByteSize());
}

}  // namespace

CPageRenderer::CPageRenderer() = default;

// ---- The owner's side --------------------------------------------------------------

bool CPageRenderer::StartRendering(IPageComposer& view, CTatebonDoc& doc) {
    // A second start would change the view and document under a running thread.
    if (m_pDoc) return false;
    m_pView = &view;
    m_nRequestedPage = -1;
    m_pDoc = &doc;
    m_nRenderedPage = -1;
    m_bThreadStarted = Start();
    if (!m_bThreadStarted)
        ReportError(u"ページ表示", Utf8ToUtf16("page rendering cannot run: " + StartFailure()));
    return m_bThreadStarted;
}

void CPageRenderer::Request(int nPage, std::u16string strTitle,
                            std::chrono::milliseconds nLongest) {
    waiting::WaitUntil([this] { return !IsRunning() || IsIdle(); }, nLongest);
    m_nRenderedPage = -1;
    m_nRequestedPage = nPage;
    if (m_pView) m_pView->RenderProgress() = 0;
    m_strTitle = std::move(strTitle);
    Trigger();
}

void CPageRenderer::WaitRendered(std::chrono::milliseconds nLongest) const {
    waiting::WaitUntil(
        [this] {
            return !IsRunning() ||
                   m_nRenderedPage.load(std::memory_order_acquire) == m_nRequestedPage.load();
        },
        nLongest);
}

bool CPageRenderer::IsShowingRequest() const {
    const int r = m_nRenderedPage.load(std::memory_order_acquire);
    return r >= 0 && r == m_nRequestedPage.load();
}

void CPageRenderer::Invalidate() {
    // A step still running would set the page numbers again when it ends.
    WaitIdle();
    m_nRenderedPage = -1;
    m_nNextPage = -1;
    m_nPrevPage = -1;
    m_nImagePage = -1;
}

void CPageRenderer::WaitIdle() const {
    waiting::WaitUntil([this] { return !IsRunning() || IsIdle(); }, 50ms);
}

// ---- The work step -----------------------------------------------------------------

int CPageRenderer::StartPriority() const {
    // Below normal for the thread's whole life: Linux lets a thread lower its priority
    // but not raise it again, so the idle and normal switches of the work step are left
    // out and this is the one priority it runs at.
    return kPriorityBelowNormal;
}

void CPageRenderer::DoWork() {
    if (!m_bSurfacesCreated) CreateSurfaces();
    const int nPage = m_nRequestedPage.load();
    if (m_nRenderedPage.load(std::memory_order_relaxed) != nPage) {
        const bool bFromPrevious = nPage >= 0 && nPage == m_nPrevPage;
        if (bFromPrevious)
            ServeFromPrevious();
        else if (nPage >= 0 && nPage == m_nNextPage)
            ServeFromNext(nPage);
        else
            RenderAfresh(nPage);
        // Only now: an owner that sees the page reads the pixels and notes.
        Publish(m_nRenderedPage, nPage, std::memory_order_release);
        // The previous image went to m_pageImage by a swap and gets its copy back only
        // now, so the owner does not wait for it; meanwhile both only read m_pageImage.
        if (bFromPrevious) CopyPixels(m_prevPageImage, m_pageImage);
    }
    Publish(m_pView->RenderProgress(), 100);
    const int nNext = nPage == INT_MAX ? nPage : nPage + 1;
    if (m_nNextPage != nNext) PreRender(nNext);
    Publish(m_pView->RenderProgress(), 100);
}

void CPageRenderer::CreateSurfaces() {
    // Once: a change of either size shows only at the next program start. A surface that
    // cannot be had is reported by Create and stays empty, and everything done to it
    // later does nothing.
    m_bSurfacesCreated = true;
    const CSize text = m_pView->TextSize(), client = m_pView->ClientSize();
    (void)m_pageCanvas.Create(text.cx, text.cy);
    m_pageCanvas.CreateDC();
    (void)m_nextPageCanvas.Create(text.cx, text.cy);
    m_nextPageCanvas.CreateDC();
    (void)m_pageImage.Create(client.cx, client.cy);
    m_pageImage.CreateDC();
    (void)m_nextPageImage.Create(client.cx, client.cy);
    (void)m_prevPageImage.Create(client.cx, client.cy);
}

void CPageRenderer::ServeFromPrevious() {
    // The previous page and its notes stay as they are (DoWork copies the image back).
    m_pView->PageNotes() = m_prevNotes;
    m_pageImage.Swap(m_prevPageImage);
    m_nImagePage = m_nPrevPage;
}

void CPageRenderer::ServeFromNext(int nPage) {
    // The images change places rather than being copied: the page left behind becomes
    // the previous one, the pre-rendered one the current one, and m_nextPageImage is
    // left with stale pixels that the pre-render below overwrites. m_pageImage keeps its
    // context through the swaps.
    m_prevPageImage.Swap(m_pageImage);
    m_pageImage.Swap(m_nextPageImage);
    m_nPrevPage = m_nImagePage;
    std::vector<std::u16string>& notes = m_pView->PageNotes();
    m_prevNotes.swap(notes);
    notes.swap(m_nextNotes);
    m_nextNotes.clear();
    Publish(m_nNextPage, -1);
    m_nImagePage = nPage;
}

void CPageRenderer::RenderAfresh(int nPage) {
    const bool bLaidOut = Compose(m_pageCanvas, nPage, m_pView->PageNotes(), false);
    Finish(m_pageImage, m_pageCanvas);
    m_nImagePage = bLaidOut ? nPage : -1;
}

void CPageRenderer::PreRender(int nPage) {
    // The image is overwritten now, whatever page it held.
    Publish(m_nNextPage, -1);
    const bool bLaidOut = Compose(m_nextPageCanvas, nPage, m_nextNotes, true);
    Finish(m_nextPageImage, m_nextPageCanvas);
    // A blank page is not kept: once its start is recorded it is laid out afresh.
    if (bLaidOut) Publish(m_nNextPage, nPage);
}

bool CPageRenderer::Compose(CDibSurface& canvas, int nPage, std::vector<std::u16string>& notes,
                            bool bPrefetch) {
    canvas.BlendToward(BackgroundColour(), 100);
    notes.clear();
    // Without a recorded start the layout would seek to the beginning of the text, lay
    // out page 0 in its place and record that page's end as the next page's start.
    const bool bKnown =
        nPage >= 0 && nPage < CTatebonDoc::kPageCount && m_pDoc->PageStarts().Get(nPage) >= 0;
    CDC* pDC = canvas.GetDC();
    if (bKnown) m_pView->LayoutPage(*pDC, nPage, notes, bPrefetch);
    m_pView->DrawPageStatus(*pDC, nPage, m_strTitle);
    return bKnown;
}

void CPageRenderer::Finish(CDibSurface& image, const CDibSurface& canvas) {
    if (m_pView->IsRotated())
        image.CopyRotated(canvas);
    else
        image.CopyScaled(canvas, std::nullopt, std::nullopt, 100);
    if (const int nGray = GrayLevel(); nGray != 0) image.BlendToward(kGrayTarget, nGray);
}
