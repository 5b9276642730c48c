// render/StatusLine.cpp
// FIXME: skeleton; the status line and the indicator are being written.
#include "render/PageView.h"

namespace {
class CTahomaPainter : public IStatusTextPainter {
public:
    CSize Measure(CDC&, int, std::u16string_view) override { return {}; }
    void Draw(CDC&, int, int, int, std::u16string_view, bool) override {}
};
}  // namespace

std::unique_ptr<IStatusTextPainter> MakeTahomaStatusPainter() {
    return std::make_unique<CTahomaPainter>();
}
void CPageView::DrawPageStatus(CDC&, int, std::u16string_view) {}
void CPageView::OnTimer(unsigned) {}
void CPageView::DrawIndicator() {}
