// reader/Relayout.cpp
// FIXME: skeleton; the re-layout is being written.
#include "reader/TatebonView.h"

intptr_t CTatebonView::OnReformat(uintptr_t, intptr_t) {
    return 0;
}
