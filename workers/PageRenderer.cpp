// workers/PageRenderer.cpp
// FIXME: skeleton; the render cache is being written.
#include "workers/PageRenderer.h"

#include "platform/Thread.h"

CPageRenderer::CPageRenderer() = default;
bool CPageRenderer::StartRendering(IPageComposer& view, CTatebonDoc& doc) {
    m_pView = &view;
    m_nRequestedPage = -1;
    m_pDoc = &doc;
    m_nRenderedPage = -1;
    return Start();
}
void CPageRenderer::Request(int nPage, std::u16string strTitle, std::chrono::milliseconds) {
    m_nRenderedPage = -1;
    m_nRequestedPage = nPage;
    m_strTitle = std::move(strTitle);
    Trigger();
}
void CPageRenderer::WaitRendered(std::chrono::milliseconds) const {}
bool CPageRenderer::IsShowingRequest() const {
    const int r = m_nRenderedPage.load(std::memory_order_acquire);
    return r >= 0 && r == m_nRequestedPage.load();
}
void CPageRenderer::Invalidate() {}
void CPageRenderer::WaitIdle() const {}
void CPageRenderer::DoWork() {}
int CPageRenderer::StartPriority() const {
    return kPriorityBelowNormal;
}
