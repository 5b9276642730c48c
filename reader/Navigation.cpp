// reader/Navigation.cpp
// FIXME: skeleton; taps, keys and the page commands are being written.
#include "reader/TatebonView.h"

void CTatebonView::AddNavigationCommands() {}
void CTatebonView::OnLButtonDown(int, int) {}
void CTatebonView::OnKeyDown(unsigned) {}
intptr_t CTatebonView::OnPageMenu(uintptr_t) {
    return 0;
}
void CTatebonView::BlockInput() {}
void CTatebonView::OnNextPage() {}
void CTatebonView::OnPrevPage() {}
void CTatebonView::OnNext10() {}
void CTatebonView::OnPrev10() {}
void CTatebonView::OnFirstPage() {}
void CTatebonView::OnLastPage() {}
void CTatebonView::OnGotoPage() {}
