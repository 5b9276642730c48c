// render/DisplaySettingsDlg.h
#pragma once
#include "platform/Bitmap.h"
#include "platform/Dialog.h"

// Template 138 and its controls.
enum : unsigned {
    IDD_DISPLAY_SETTINGS = 138,
    IDC_IMAGE_SIZE = 1013,
    IDC_GRAY_LEVEL = 1014,
    IDC_PREVIEW = 1015,
    IDC_COLOR_STRIP = 1016,
    ID_TIMER_PREVIEW = 9991,
};

// The colour strip (static control 1016 showing bitmap 139) and the colour picked on it.
class CColorSwatch : public CWndControl {
public:
    CColorSwatch();
    // The strip's own pixel at (x, y) becomes m_color and the dialog is told (command
    // 1016, code 0, posted). Outside the strip's pixels nothing changes.
    void OnLButtonDown(int x, int y) override;
    const CBitmap* GetBitmap() const override { return &m_strip; }

    COLORREF m_color = RGB(255, 255, 255);

private:
    CBitmap m_strip;  // bitmap 139; empty when it could not be had
};

// The display settings ("ビュー"): the page background colour from the strip, the gray
// level that darkens pages, a preview of both, and an image-size slider held at 30. OK
// stores "ZOOM"/"PARAM", "GRAY" and "COLOR" after the restart notice; cancel stores
// nothing. Its timer 9991 (200 ms) reads the gray slider and redraws the preview when it
// moved; it runs as long as the dialog does. User-interface thread only.
class CDisplaySettingsDlg : public CModalDialog {
public:
    CDisplaySettingsDlg();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnTimer(unsigned nId) override;
    // 1015: the background colour darkened by the gray level toward black, with the
    // sample text centred in black; an empty item draws nothing.
    void OnDrawItem(unsigned nId, CDC& dc, const CRect& rcItem) override;

    CButton m_preview;
    CColorSwatch m_swatch;
    CSliderCtrl m_sliderGray;
    CSliderCtrl m_sliderSize;
    int m_nImageSize = 0;
    int m_nGrayLevel = 0;

protected:
    void DoDataExchange(bool bSave) override;
    void OnControl(unsigned nId, unsigned nCode) override;
};

const CDialogTemplate& DisplaySettingsTemplate();
