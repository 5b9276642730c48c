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
// it with acquire and finds its request may read the image.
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

    // Written by the renderer's thread (the owner resets m_nRenderedPage while idle).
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
    std::u16string m_strTitle;  // of the request; owner writes while idle
};
