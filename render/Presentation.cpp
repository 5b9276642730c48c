// render/Presentation.cpp
// FIXME: skeleton; the presentation is being written.
#include "render/PageView.h"

void CPageView::OnDraw(CDC&) {}
void CPageView::ShowPageForward() {}
void CPageView::ShowPageBackward() {}
void CPageView::OnInitialUpdate() {}
bool CPageView::StartRenderer() {
    return true;
}
void CPageView::ClearRubyCache() {
    m_typesetter.ClearRubyCache();
}
void CScreenDC::Prepare(IViewHost&) {}
void CScreenDC::ReleaseBitmap() {}
