// platform/ViewHost.cpp: what every host shares.
#include "platform/ViewHost.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/DC.h"

std::unique_ptr<CDC> MakeWindowDC(CBitmap& bitmap) {
    auto pDC = std::make_unique<CDC>();
    pDC->CreateCompatibleDC(nullptr);
    pDC->SelectObject(&bitmap);
    return pDC;
}

void IViewHost::PresentLine(CPoint ptFrom, CPoint ptTo) {
    // Pieces of kPiece steps along the longer axis; each piece's box is widened by one
    // pixel across, which covers wherever the line's rounding puts its pixels.
    constexpr int kPiece = 8;
    const int dx = ptTo.x - ptFrom.x, dy = ptTo.y - ptFrom.y;
    const int nSteps = std::max(std::abs(dx), std::abs(dy));
    if (nSteps == 0) return;  // LineTo draws nothing
    const CRect rcClient = GetClientRect();
    for (int i = 0; i < nSteps; i += kPiece) {
        const int j = std::min(i + kPiece, nSteps) - 1;  // last step of the piece
        const int x0 = ptFrom.x + dx * i / nSteps, x1 = ptFrom.x + dx * j / nSteps;
        const int y0 = ptFrom.y + dy * i / nSteps, y1 = ptFrom.y + dy * j / nSteps;
        const CRect rc{std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 2,
                       std::max(y0, y1) + 2};
        const CRect rcShown = rc.Intersect(rcClient);
        if (!rcShown.IsEmpty()) Present(rcShown);
    }
}

std::string IViewHost::GetProgramPath() const {
    std::string strPath(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", strPath.data(), strPath.size());
    if (n <= 0 || static_cast<size_t>(n) >= strPath.size()) return {};
    strPath.resize(static_cast<size_t>(n));
    return strPath;
}
