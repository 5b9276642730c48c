// render/DisplaySettingsDlg.cpp
#include "render/DisplaySettingsDlg.h"

#include "platform/DC.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "render/ColorStrip.h"
#include "render/DibSurface.h"

namespace {

constexpr int kFixedImageSize = 30;
constexpr char16_t kPreviewText[] = u"このような表示になります";
constexpr char16_t kRestartNotice[] =
    u"一旦プログラムを終了させてください。\n再起動後に正しく反映されます。";

}  // namespace

const CDialogTemplate& DisplaySettingsTemplate() {
    using K = CDialogItem::Kind;
    // Built on the first call and kept until the program ends, so the reference handed to the
    // CModalDialog constructor stays valid for as long as the dialog lives.
    static const CDialogTemplate tmpl{IDD_DISPLAY_SETTINGS,
                                      u"ビュー",
                                      u"System",
                                      9,
                                      131,
                                      138,
                                      {
                                          {K::Static, 0, u"画像サイズ", 7, 1, 111, 8, true},
                                          {K::Slider, IDC_IMAGE_SIZE, u"", 7, 13, 111, 18},
                                          {K::Static, 0, u"灰色レベル", 7, 36, 111, 8, true},
                                          {K::Slider, IDC_GRAY_LEVEL, u"", 7, 48, 111, 18},
                                          {K::Bitmap, IDC_COLOR_STRIP, u"", 18, 70, 93, 15},
                                          {K::OwnerDraw, IDC_PREVIEW, u"", 18, 88, 93, 15},
                                          {K::DefButton, IDOK, u"OK", 7, 111, 50, 14},
                                          {K::Button, IDCANCEL, u"キャンセル", 67, 111, 50, 14},
                                      }};
    return tmpl;
}

CColorSwatch::CColorSwatch() {
    // A strip that cannot be drawn stays empty: every pen-down then misses it.
    (void)DrawColorStrip(m_strip);
}

void CColorSwatch::OnLButtonDown(int x, int y) {
    if (!m_strip.Rect().Contains(x, y)) return;
    m_color = m_strip.GetPixel(x, y);
    // The colour is stored before the command is posted, so the repaint that OnControl requests
    // already finds the new m_color. Without a parent the colour still changes, but no preview is
    // asked to redraw.
    if (CModalDialog* pParent = GetParent()) pParent->PostCommand(GetDlgCtrlID(), 0);
}

CDisplaySettingsDlg::CDisplaySettingsDlg() : CModalDialog(DisplaySettingsTemplate()) {}

// Binds the four controls before touching the sliders, since GetPos and SetPos need them attached.
// With bSave the slider positions go into the members, otherwise the members go to the sliders.
// The picked colour takes no part: it lives in m_swatch.
void CDisplaySettingsDlg::DoDataExchange(bool bSave) {
    DDX_Control(IDC_PREVIEW, m_preview);
    DDX_Control(IDC_COLOR_STRIP, m_swatch);
    DDX_Control(IDC_GRAY_LEVEL, m_sliderGray);
    DDX_Control(IDC_IMAGE_SIZE, m_sliderSize);
    if (bSave) {
        m_nImageSize = m_sliderSize.GetPos();
        m_nGrayLevel = m_sliderGray.GetPos();
    } else {
        m_sliderSize.SetPos(m_nImageSize);
        m_sliderGray.SetPos(m_nGrayLevel);
    }
}

bool CDisplaySettingsDlg::OnInitDialog() {
    CModalDialog::OnInitDialog();
    // The size is fixed whatever the profile holds; the view writes 30 at each start too.
    m_nImageSize = kFixedImageSize;
    m_nGrayLevel = GetProfileInt(u"ZOOM", u"GRAY", 0);
    m_swatch.m_color = static_cast<COLORREF>(GetProfileInt(u"ZOOM", u"COLOR", 0xFFFFFF));
    m_sliderSize.SetRange(15, 35, false);
    m_sliderSize.SetLineSize(1);
    m_sliderSize.SetPageSize(1);
    m_sliderGray.SetRange(0, 60, false);
    m_sliderGray.SetLineSize(1);
    m_sliderGray.SetPageSize(1);
    // Comes after the members are loaded and the ranges set, because it pushes m_nImageSize and
    // m_nGrayLevel into the sliders.
    UpdateData(false);
    // Narrowing the range to 30..30 pins the slider, so the later UpdateData(true) calls read 30
    // back.
    m_sliderSize.SetRange(kFixedImageSize, kFixedImageSize, false);
    SetTimer(ID_TIMER_PREVIEW, 200);
    return true;
}

void CDisplaySettingsDlg::OnControl(unsigned nId, unsigned nCode) {
    if (nId == IDC_COLOR_STRIP && nCode == 0) m_preview.Invalidate(true);
}

void CDisplaySettingsDlg::OnTimer(unsigned) {
    // Taken before UpdateData overwrites m_nGrayLevel; comparing the two keeps ticks without a
    // slider move from redrawing the preview.
    const int nOld = m_nGrayLevel;
    UpdateData(true);
    if (m_nGrayLevel != nOld) m_preview.Invalidate(true);
}

void CDisplaySettingsDlg::OnDrawItem(unsigned nId, CDC& dc, const CRect& rcItem) {
    if (nId != IDC_PREVIEW) return;
    // Fetches the slider position now, so a paint between two timer ticks shows the current gray
    // level.
    UpdateData(true);
    if (rcItem.IsEmpty()) return;
    CDibSurface surface;
    if (!surface.Create(rcItem.Width(), rcItem.Height())) return;
    surface.CreateDC();
    surface.BlendToward(m_swatch.m_color, 100);
    // Darkens the filled colour by the slider's percentage: at 60 a white channel becomes 255 + (0
    // - 255) * 60 / 100 = 102, and at 0 the colour stays as picked.
    surface.BlendToward(RGB(0, 0, 0), m_nGrayLevel);
    CDC& sdc = *surface.GetDC();
    sdc.SetBkMode(TRANSPARENT);
    sdc.SetTextColor(RGB(0, 0, 0));
    sdc.DrawText(kPreviewText, surface.GetRect(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The finished image reaches the item in one copy, so the fill and darkening steps are not
    // seen on screen.
    dc.BitBlt(rcItem.left, rcItem.top, rcItem.Width(), rcItem.Height(), &sdc, 0, 0, SRCCOPY);
}

// The notice's result is ignored, so the three values are written whatever the answer, and also
// when there is no host to show it.
void CDisplaySettingsDlg::OnOK() {
    UpdateData(true);
    if (IViewHost* pHost = Host()) pHost->MessageBox(kRestartNotice, MB_OK);
    WriteProfileInt(u"ZOOM", u"PARAM", m_nImageSize);
    WriteProfileInt(u"ZOOM", u"GRAY", m_nGrayLevel);
    WriteProfileInt(u"ZOOM", u"COLOR", static_cast<int>(m_swatch.m_color));
    CModalDialog::OnOK();
}
