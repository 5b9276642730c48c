// workers/PageComposer.h
#pragma once
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

class CDC;

// What the page renderer needs of the view to compose a page image. The view
// implements it; the renderer calls it on its own thread while the user-interface
// thread leaves the grid, fonts and sizes alone (it changes them only while the
// renderer is idle).
class IPageComposer {
public:
    virtual ~IPageComposer() = default;

    // Size of the finished images (the client area) and of the canvases pages are laid
    // out on (the text area).
    virtual CSize ClientSize() const = 0;
    virtual CSize TextSize() const = 0;
    // Canvases are turned into the images (else scaled).
    virtual bool IsRotated() const = 0;

    // Lays page nPage out into dc (the text-area canvas, already filled with the
    // background), collecting the page's note keys into notes. Unless bPrefetch it
    // records the next page's start and reports progress.
    virtual void LayoutPage(CDC& dc, int nPage, std::vector<std::u16string>& notes,
                            bool bPrefetch) = 0;
    // The status line of page nPage into the canvas; the reading position is stored
    // under strTitle (nothing when empty).
    virtual void DrawPageStatus(CDC& dc, int nPage, std::u16string_view strTitle) = 0;

    // The note keys of the page on the screen (the view's own list); written by the
    // renderer's thread during a work step.
    virtual std::vector<std::u16string>& PageNotes() = 0;
    // 0..100, how far the requested page has got; written by the renderer's thread.
    virtual std::atomic<int>& RenderProgress() = 0;
};
