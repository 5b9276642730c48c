// typeset/GlyphPainter.cpp
#include "typeset/GlyphPainter.h"

#include "platform/DC.h"

namespace {

// Measures and paints a single UTF-16 unit per call with whatever font the caller has selected
// into the DC, so the role goes unused and no state is kept between calls.
class CDrawTextPainter final : public IGlyphPainter {
public:
    CSize Measure(CDC& dc, GlyphRole, char16_t ch) override {
        CSize size;
        dc.GetTextExtentExPointW(std::u16string_view(&ch, 1), &size);
        return size;
    }
    void Paint(CDC& dc, GlyphRole, char16_t ch, const CRect& rc, unsigned nFormat) override {
        dc.DrawText(std::u16string_view(&ch, 1), rc, nFormat);
    }
};

}  // namespace

std::unique_ptr<IGlyphPainter> MakeDrawTextPainter() {
    return std::make_unique<CDrawTextPainter>();
}
