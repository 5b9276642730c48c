// tests/render/DisplaySettingsDlgTest.cpp: bitmap 139, the display settings dialog on
// the headless window, and dialog units.
#include "render/DisplaySettingsDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DC.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "render/ColorStrip.h"
#include "tests/support/TestEnv.h"

namespace {

// ---- Bitmap 139 ------------------------------------------------------------------------

struct StripCase {
    int x, y;
    COLORREF cr;
};

// Worked out by hand from the ramps: lo 76 (rows 0-11), 132 (row 12), 166 (rows 13-23).
TEST(ColorStripTest, PixelsFollowTheRampsTheFadeAndTheWhiteEnd) {
    // The checks on drawing and size are fatal, since the pixel table below means nothing on a
    // strip that was not drawn or has another size.
    CBitmap strip;
    ASSERT_TRUE(DrawColorStrip(strip));
    ASSERT_EQ(strip.Width(), 160);
    ASSERT_EQ(strip.Height(), 24);
    // Columns 0 to 143 hold six ramps of 24 columns. In each, one channel either rises from lo to
    // 255 (u) or falls from 255 to lo (d), with every division truncated. Columns 144 and 145 each
    // go a third of the way from column 143 to white, and the rest is white. In row 20, column 143
    // has d = 255 - 89 * 23 / 24 = 170, so column 144 gets 166 + 89 / 3 = 195 and 170 + 85 / 3 =
    // 198.
    const StripCase cases[] = {
        {0, 0, RGB(255, 76, 76)},       // red, u = lo
        {23, 0, RGB(255, 247, 76)},     // u = 76 + 179 * 23 / 24 = 76 + 171
        {24, 11, RGB(255, 255, 76)},    // yellow
        {36, 5, RGB(166, 255, 76)},     // d = 255 - 179 * 12 / 24 = 255 - 89
        {48, 12, RGB(132, 255, 132)},   // the middle row
        {60, 12, RGB(132, 255, 193)},   // u = 132 + 123 * 12 / 24 = 132 + 61
        {84, 13, RGB(166, 211, 255)},   // d = 255 - 89 * 12 / 24 = 255 - 44
        {100, 23, RGB(180, 166, 255)},  // u = 166 + 89 * 4 / 24 = 166 + 14
        {143, 0, RGB(255, 76, 84)},     // d = 255 - 171
        {144, 0, RGB(255, 135, 141)},   // 76 + 179 / 3, 84 + 171 / 3
        {145, 0, RGB(255, 195, 198)},   // 76 + 358 / 3, 84 + 342 / 3
        {143, 20, RGB(255, 166, 170)}, {144, 20, RGB(255, 195, 198)}, {145, 20, RGB(255, 225, 226)},
        {146, 7, RGB(255, 255, 255)},  {159, 23, RGB(255, 255, 255)},
    };
    for (const StripCase& c : cases)
        EXPECT_EQ(strip.GetPixel(c.x, c.y), c.cr) << c.x << "," << c.y;
}

// ---- Dialog units ----------------------------------------------------------------------

TEST(DialogUnitsTest, ScaleByTheBaseUnitsRoundingEachSide) {
    // 6 px per 4 units across, 13 per 8 down: 7 -> 10.5 -> 11, 13 -> 21.125 -> 21.
    EXPECT_EQ(DialogUnitsToPixels(7, 13, 111, 18, {6, 13}), (CRect{11, 21, 11 + 167, 21 + 29}));
    // An empty template rectangle stays empty: the rounding adds no minimum size.
    EXPECT_EQ(DialogUnitsToPixels(0, 0, 0, 0, {6, 13}), (CRect{}));
    // The exact base units depend on the font the machine supplies, so only their sign and
    // proportion are checked.
    const CSize base = DialogBaseUnits(u"System", 9);
    EXPECT_GT(base.cx, 0);
    EXPECT_GT(base.cy, base.cx);
}

// ---- The dialog ------------------------------------------------------------------------

// Notes what the profile held when the restart notice was shown.
class CNoticeHost : public CHeadlessHost {
public:
    // The profile is read before the base class handles the box, so the value is what was stored
    // while the user would still be looking at the notice.
    int MessageBox(std::u16string_view strText, unsigned nType) override {
        m_nGrayAtBox = GetProfileInt(u"ZOOM", u"GRAY", -1);
        return CHeadlessHost::MessageBox(strText, nType);
    }
    // Starts at -2 so that "no box was shown" differs from -1, which means a box was shown while
    // the key was missing.
    int m_nGrayAtBox = -2;
};

using Step = CDialogStep;
using Kind = CDialogStep::Kind;

class DisplaySettingsTest : public ::testing::Test {
protected:
    // The profile outlives a single test, so it is reset on both sides: no test sees values left
    // by an earlier one or leaves its own behind.
    void SetUp() override { ResetAppProfile(); }
    void TearDown() override { ResetAppProfile(); }

    // The scripted answer has to be queued before DoModal, which plays the steps and then ends the
    // dialog with IDOK or IDCANCEL according to bOk.
    int Run(std::vector<Step> steps, bool bOk) {
        m_host.QueueDialogAnswer(IDD_DISPLAY_SETTINGS, {std::move(steps), bOk});
        return m_dlg.DoModal(m_host);
    }
    static Step Gray(int n) { return {Kind::Slider, IDC_GRAY_LEVEL, n}; }
    static Step Wait(int nMs) { return {Kind::Wait, 0, nMs}; }
    static Step Tap(int x, int y) { return {Kind::Tap, IDC_COLOR_STRIP, x, y}; }
    // Counts whole-line matches, so a notice with even slightly different wording counts as
    // absent.
    int Count(const std::string& strLine) const {
        int n = 0;
        for (const std::string& s : m_host.Record())
            n += s == strLine;
        return n;
    }

    // Members are destroyed in reverse order, so the temporary home outlasts the host and the
    // dialog that work inside it.
    CTempHome m_home;
    CNoticeHost m_host;
    CDisplaySettingsDlg m_dlg;
};

TEST_F(DisplaySettingsTest, OpeningSetsRangesHoldsTheSizeAndStartsTheTimer) {
    WriteProfileInt(u"ZOOM", u"PARAM", 22);
    WriteProfileInt(u"ZOOM", u"GRAY", 25);
    EXPECT_EQ(Run({}, false), IDCANCEL);
    // The stored 22 does not survive: the size slider's range is the single value 30, and the
    // member follows the slider.
    EXPECT_EQ(m_dlg.m_nImageSize, 30);
    EXPECT_EQ(m_dlg.m_sliderSize.GetPos(), 30);
    EXPECT_EQ(m_dlg.m_sliderSize.GetRangeMin(), 30);
    EXPECT_EQ(m_dlg.m_sliderSize.GetRangeMax(), 30);
    EXPECT_EQ(m_dlg.m_sliderSize.GetLineSize(), 1);
    EXPECT_EQ(m_dlg.m_sliderSize.GetPageSize(), 1);
    EXPECT_EQ(m_dlg.m_sliderGray.GetRangeMin(), 0);
    EXPECT_EQ(m_dlg.m_sliderGray.GetRangeMax(), 60);
    EXPECT_EQ(m_dlg.m_sliderGray.GetPageSize(), 1);
    EXPECT_EQ(m_dlg.m_sliderGray.GetPos(), 25);
    // With no colour in the profile the swatch falls back to white.
    EXPECT_EQ(m_dlg.m_swatch.m_color, RGB(255, 255, 255));
    EXPECT_EQ(m_host.Record(), (std::vector<std::string>{"Dialog 138", "SetTimer 9991 200"}));
    // The timer ends with the dialog, and cancel stored nothing.
    EXPECT_FALSE(m_host.HasOwnerTimer(m_dlg, ID_TIMER_PREVIEW));
    EXPECT_EQ(GetProfileInt(u"ZOOM", u"PARAM", -1), 22);
}

// The gray slider reaches the preview through the timer only, within one period.
TEST_F(DisplaySettingsTest, MovingTheGraySliderRedrawsThePreviewAtTheNextTick) {
    // The waits straddle the 200 ms period: 199 ms is one short of the first tick, so neither the
    // redraw nor the new gray level has happened yet.
    struct Case {
        std::vector<Step> steps;
        int nInvalidations, nGray;
    } cases[] = {
        {{Gray(40), Wait(199)}, 0, 0},   {{Gray(40), Wait(200)}, 1, 40},
        {{Gray(40), Wait(1000)}, 1, 40},  // unchanged since: no more redraws
        {{Gray(75), Wait(200)}, 1, 60},   // clamped to the range
        {{Gray(0), Wait(400)}, 0, 0},     // no change, no redraw
    };
    for (const Case& c : cases) {
        // Each case gets its own dialog so the invalidation count starts at zero. As every run is
        // cancelled, the gray level also starts from 0 each time.
        CDisplaySettingsDlg dlg;
        m_host.QueueDialogAnswer(IDD_DISPLAY_SETTINGS, {c.steps, false});
        dlg.DoModal(m_host);
        EXPECT_EQ(dlg.m_preview.InvalidateCount(), c.nInvalidations) << c.steps[0].nA;
        EXPECT_EQ(dlg.m_nGrayLevel, c.nGray) << c.steps[0].nA;
    }
    // The default -1 comes back only if the key is absent, so no tick in any case wrote the level
    // to the profile.
    EXPECT_EQ(GetProfileInt(u"ZOOM", u"GRAY", -1), -1);
}

TEST_F(DisplaySettingsTest, OkShowsTheNoticeThenStoresAllThreeValues) {
    WriteProfileInt(u"ZOOM", u"COLOR", 0x123456);
    WriteProfileInt(u"ZOOM", u"GRAY", 200);  // beyond the slider: stored as the slider holds it
    // Column 150 lies in the strip's white end, so the stored 0x123456 must become 0xFFFFFF. The
    // size of 35 is pulled back to 30 by the slider's range.
    EXPECT_EQ(Run({Tap(150, 10), {Kind::Slider, IDC_IMAGE_SIZE, 35}}, true), IDOK);
    EXPECT_EQ(m_host.m_nGrayAtBox, 200);  // nothing written before the notice
    // The host's record shows the line break as a backslash followed by n, hence the doubled
    // backslash here.
    EXPECT_EQ(Count("MessageBox none ok 一旦プログラムを終了させてください。\\n再起動後に正しく"
                    "反映されます。"),
              1);
    EXPECT_EQ(GetProfileInt(u"ZOOM", u"PARAM", -1), 30);
    EXPECT_EQ(GetProfileInt(u"ZOOM", u"GRAY", -1), 60);
    EXPECT_EQ(GetProfileInt(u"ZOOM", u"COLOR", -1), 0xFFFFFF);
}

TEST_F(DisplaySettingsTest, OkWithoutChangesStillWritesEverything) {
    // With an empty profile and no steps, OK still writes the defaults: size 30, gray 0 and white.
    EXPECT_EQ(Run({}, true), IDOK);
    EXPECT_EQ(GetProfileInt(u"ZOOM", u"PARAM", -1), 30);
    EXPECT_EQ(GetProfileInt(u"ZOOM", u"GRAY", -1), 0);
    EXPECT_EQ(GetProfileInt(u"ZOOM", u"COLOR", -1), 0xFFFFFF);
}

TEST_F(DisplaySettingsTest, CancelForgetsAPickedColour) {
    EXPECT_EQ(Run({Tap(0, 0), Gray(10), Wait(200)}, false), IDCANCEL);
    // The pick did reach the dialog's own state, so the missing profile entries below come from
    // the cancel and not from a tap that failed.
    EXPECT_EQ(m_dlg.m_swatch.m_color, RGB(255, 76, 76));
    EXPECT_EQ(GetProfileInt(u"ZOOM", u"COLOR", -1), -1);
    EXPECT_EQ(GetProfileInt(u"ZOOM", u"GRAY", -1), -1);
    EXPECT_EQ(Count("MessageBox none ok 一旦プログラムを終了させてください。\\n再起動後に正しく"
                    "反映されます。"),
              0);
}

// The colour comes from the strip's own pixels; a tap past them changes nothing (no
// CLR_INVALID stored) and tells the dialog nothing.
TEST_F(DisplaySettingsTest, ATapPicksTheStripPixelAndATapOutsideChangesNothing) {
    // The strip is 160 x 24, so x = 160 and y = 24 are the first positions outside it. No case
    // waits for the timer, so the single invalidation after a good tap comes from the tap itself.
    struct Case {
        int x, y;
        COLORREF cr;
        int nInvalidations;
    } cases[] = {
        {0, 0, RGB(255, 76, 76), 1},   {143, 20, RGB(255, 166, 170), 1}, {159, 23, 0xFFFFFF, 1},
        {160, 0, 0x00ABCDEF, 0},       {0, 24, 0x00ABCDEF, 0},           {-1, 5, 0x00ABCDEF, 0},
        {99999, 99999, 0x00ABCDEF, 0},
    };
    for (const Case& c : cases) {
        // Written again for each case, because the OK of the previous one stored its own colour.
        WriteProfileInt(u"ZOOM", u"COLOR", 0xABCDEF);
        CDisplaySettingsDlg dlg;
        m_host.QueueDialogAnswer(IDD_DISPLAY_SETTINGS, {{Tap(c.x, c.y)}, true});
        EXPECT_EQ(dlg.DoModal(m_host), IDOK);
        EXPECT_EQ(dlg.m_preview.InvalidateCount(), c.nInvalidations) << c.x << "," << c.y;
        EXPECT_EQ(static_cast<COLORREF>(GetProfileInt(u"ZOOM", u"COLOR", -1)), c.cr)
            << c.x << "," << c.y;
    }
}

// The preview: the colour, then the gray level toward black (not the pages' 0x404040),
// the sample text in black in the middle, only inside the item.
TEST_F(DisplaySettingsTest, PreviewDarkensTheStoredColourTowardBlack) {
    WriteProfileInt(u"ZOOM", u"GRAY", 25);
    WriteProfileInt(u"ZOOM", u"COLOR", static_cast<int>(RGB(200, 100, 40)));
    m_dlg.OnInitDialog();  // outside a run: no host, no timer
    CBitmap target;
    ASSERT_TRUE(target.Create(200, 40));
    target.Fill(target.Rect(), RGB(1, 2, 3));
    // Right and bottom are exclusive: (149, 28) is the last pixel inside, while (150, 28) and (10,
    // 29) are just outside.
    const CRect rcItem{10, 5, 150, 29};
    m_dlg.OnDrawItem(IDC_PREVIEW, *MakeWindowDC(target), rcItem);
    // A gray level of 25 leaves 75 % of each channel: 200 becomes 150, 100 becomes 75 and 40
    // becomes 30.
    const COLORREF crDark = RGB(150, 75, 30);
    EXPECT_EQ(target.GetPixel(10, 5), crDark);
    EXPECT_EQ(target.GetPixel(149, 28), crDark);
    EXPECT_EQ(target.GetPixel(9, 5), RGB(1, 2, 3));
    EXPECT_EQ(target.GetPixel(150, 28), RGB(1, 2, 3));
    EXPECT_EQ(target.GetPixel(10, 29), RGB(1, 2, 3));
    // Every pixel in the item is either ink, plain fill or "other"; a single blended edge pixel
    // would make nOther non-zero.
    int nInk = 0, nOther = 0;
    for (int y = rcItem.top; y < rcItem.bottom; ++y)
        for (int x = rcItem.left; x < rcItem.right; ++x) {
            const COLORREF cr = target.GetPixel(x, y);
            nInk += cr == RGB(0, 0, 0);
            nOther += cr != RGB(0, 0, 0) && cr != crDark;
        }
    EXPECT_GT(nInk, 50);
    EXPECT_EQ(nOther, 0);                                // bi-level text on a plain fill
    EXPECT_EQ(target.GetPixel(10 + 2, 5 + 12), crDark);  // left of the centred text

    // Another control, or an empty item, draws nothing.
    target.Fill(target.Rect(), RGB(1, 2, 3));
    m_dlg.OnDrawItem(IDC_COLOR_STRIP, *MakeWindowDC(target), rcItem);
    m_dlg.OnDrawItem(IDC_PREVIEW, *MakeWindowDC(target), {10, 5, 10, 29});
    m_dlg.OnDrawItem(IDC_PREVIEW, *MakeWindowDC(target), {10, 5, 150, 5});
    // The item's corner and its centre, where the fill and the sample text would show first if one
    // of the three calls had drawn.
    EXPECT_EQ(target.GetPixel(10, 5), RGB(1, 2, 3));
    EXPECT_EQ(target.GetPixel(80, 17), RGB(1, 2, 3));
}

TEST_F(DisplaySettingsTest, TheTemplateKeepsItsTextsAndPlaces) {
    const CDialogTemplate& t = DisplaySettingsTemplate();
    EXPECT_EQ(t.strCaption, u"ビュー");
    EXPECT_EQ(t.strFont, u"System");
    EXPECT_EQ(t.nPointSize, 9);
    EXPECT_EQ(t.cx, 131);
    EXPECT_EQ(t.cy, 138);
    // Fatal, because the lines below index up to item 7.
    ASSERT_EQ(t.items.size(), 8u);
    EXPECT_EQ(t.items[0].strText, u"画像サイズ");
    EXPECT_EQ(t.items[2].strText, u"灰色レベル");
    EXPECT_EQ(t.items[7].strText, u"キャンセル");
    EXPECT_EQ(t.items[4].nId, 1016u);
    EXPECT_EQ((std::vector<int>{t.items[5].x, t.items[5].y, t.items[5].cx, t.items[5].cy}),
              (std::vector<int>{18, 88, 93, 15}));
}

}  // namespace
