// workers/PageRenderer.h
#pragma once
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "render/DibSurface.h"
#include "workers/WorkerThread.h"

class CTatebonDoc;
class IPageComposer;

// Brings the image of one page into m_pageImage in the background, keeps the page
// before it and pre-renders the page after it, so that a turn by one page either way is
// a copy. Started once by the view; stopped by the view's destructor.
//
// Protocol: the owner writes a request only while the renderer is idle (Request does
// the waiting); the renderer sets m_nRenderedPage to the request, with release, only
// once the pixels of m_pageImage and the view's notes are final, so an owner that reads
// it with acquire and finds its request may read the image. The owner only reads
// m_pageImage: the renderer goes on reading it after publishing (the previous image is
// restored from it after a turn back).
//
// Pages without a recorded start (or outside 0..4999) are not laid out: they come out
// blank with their status line and are not kept as the next page, so once the start
// is known the page is rendered afresh.
class CPageRenderer : public CWorkerThread {
public:
    CPageRenderer();
    ~CPageRenderer() override { StopThread(); }

    // Sets the view and document, clears the request and starts the thread. False when
    // the thread cannot run (reported through ReportError); nothing waits for it then.
    bool StartRendering(IPageComposer& view, CTatebonDoc& doc);
    bool IsStarted() const { return m_pDoc != nullptr; }

    // Waits until the renderer is idle (re-checking at least every nLongest), then asks
    // for nPage; strTitle names the book whose reading position the status line writes.
    void Request(int nPage, std::u16string strTitle,
                 std::chrono::milliseconds nLongest = std::chrono::milliseconds(50));
    // Waits until the requested page is in m_pageImage.
    void WaitRendered(std::chrono::milliseconds nLongest = std::chrono::milliseconds(50)) const;
    // The requested page is in m_pageImage (and may be painted).
    bool IsShowingRequest() const;
    // Waits until the renderer is idle, then forgets every cached image.
    void Invalidate();
    // Waits until the renderer is idle.
    void WaitIdle() const;

    // Finished images, client size: the view paints from m_pageImage.
    CDibSurface m_prevPageImage;
    CDibSurface m_pageCanvas;
    CDibSurface m_nextPageCanvas;
    CDibSurface m_nextPageImage;
    CDibSurface m_pageImage;
    std::vector<std::u16string> m_nextNotes;

    // Written by the renderer's thread during a step; the owner resets m_nRenderedPage
    // in Request, and Invalidate all three page numbers, only while it is idle.
    // m_nNextPage and m_nPrevPage are -1 when their image holds no page.
    std::atomic<int> m_nRenderedPage{-2};
    std::atomic<int> m_nNextPage{-3};
    // Written by the owner while the renderer is idle.
    std::atomic<int> m_nRequestedPage{-1};
    bool m_bSurfacesCreated = false;  // renderer's thread
    IPageComposer* m_pView = nullptr;
    CTatebonDoc* m_pDoc = nullptr;  // set when started
    std::atomic<int> m_nPrevPage{-1};
    std::vector<std::u16string> m_prevNotes;

protected:
    void DoWork() override;
    int StartPriority() const override;

private:
    // The thread started and has not exited; waits give up at once otherwise, so an
    // owner whose renderer cannot run never hangs. Owner's thread.
    bool IsRunning() const { return m_bThreadStarted && !HasExited(); }
    void CreateSurfaces();
    void ServeFromPrevious();
    void ServeFromNext(int nPage);
    void RenderAfresh(int nPage);
    void PreRender(int nPage);
    // Background, then the page (when its start is known) and its status line. False
    // when the page was left blank.
    bool Compose(CDibSurface& canvas, int nPage, std::vector<std::u16string>& notes,
                 bool bPrefetch);
    // The canvas turned or scaled into the image, then dimmed by the gray level.
    void Finish(CDibSurface& image, const CDibSurface& canvas);

    std::u16string m_strTitle;      // of the request; owner writes while idle
    bool m_bThreadStarted = false;  // owner's thread, set by StartRendering
    // The page laid out in m_pageImage, -1 when it is blank or forgotten: unlike
    // m_nRenderedPage it survives the request's reset, so the page left behind by a
    // forward turn is known. Renderer's thread; Invalidate clears it while idle.
    int m_nImagePage = -1;
};
