// reader/SettingCommands.cpp: the commands of the "設定" menus. Each flips or sets a
// setting, writes it to the profile at once and, where the page grid changes, lays the
// book out again on the text the reader is on (WM_REFORMAT with lParam 1).
#include <chrono>
#include <string>

#include "platform/Codec.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/Resources.h"
#include "reader/TatebonView.h"
#include "workers/WaitHelper.h"

using namespace std::chrono_literals;

namespace {

constexpr int kStepDefault = 110;  // the steps start from this when nothing is stored
constexpr int kRubyDefault = 60;

// Flips a 0/1 setting and stores the new value.
int Toggle(int& nFlag, std::u16string_view strSection, std::u16string_view strEntry) {
    nFlag = nFlag ? 0 : 1;
    WriteProfileInt(strSection, strEntry, nFlag);
    return nFlag;
}

int StoredStepSize() {
    return GetProfileInt(u"FONT", u"BODY", kStepDefault);
}

bool StepInRange(int nStep) {
    const long long n = static_cast<long long>(StoredStepSize()) + nStep;
    return n >= CTatebonView::kMinBodySize && n <= CTatebonView::kMaxBodySize;
}

std::u16string StepText(int nStep) {
    const int nSize = StoredStepSize();
    const int nPoints = nSize / 10;
    return Utf8ToUtf16(std::to_string(nPoints) + "ポ => " +
                       std::to_string(nPoints + (nStep > 0 ? 1 : -1)) + "ポ");
}

}  // namespace

void CTatebonView::AddSettingCommands() {
    auto check = [](auto fn) { return [fn](CCmdUI& ui) { ui.SetCheck(fn()); }; };
    auto disabled = [](CCmdUI& ui) { ui.Enable(false); };

    // Absolute steps: only 文字を標準 is offered.
    m_commands.Add(
        ID_FONT_NORMAL, [this] { SetFontSize(100, kRubyDefault); },
        check([this] { return m_typesetter.m_nBodySize == 100; }));
    m_commands.Add(
        ID_FONT_LARGE, [this] { SetFontSize(110, kRubyDefault); }, disabled);
    m_commands.Add(
        ID_FONT_SMALL, [this] { SetFontSize(90, kRubyDefault); }, disabled);
    for (const int nStep : {10, -10})
        m_commands.Add(
            nStep > 0 ? ID_FONT_LARGER : ID_FONT_SMALLER, [this, nStep] { StepFontSize(nStep); },
            [nStep](CCmdUI& ui) {
                ui.SetText(StepText(nStep));
                ui.Enable(StepInRange(nStep));
            });

    m_commands.Add(
        ID_HIDE_RUBY,
        [this] {
            Toggle(m_bShowRuby, u"RUBI", u"DISP");
            OnUpdate(1);
        },
        check([this] { return m_bShowRuby == 0; }));
    m_commands.Add(
        ID_KEEP_LAST_LINE,
        [this] {
            Toggle(m_bKeepLastLine, u"LAST", u"LINE");
            OnUpdate(1);
        },
        check([this] { return m_bKeepLastLine != 0; }));
    m_commands.Add(
        ID_LARGE_RUBY,
        [this] {
            Toggle(m_bLargeRuby, u"RUBI", u"LARGE");
            if (!m_bShowRuby) return;  // the next re-layout uses it
            // Emptied by the renderer before its next ruby: clearing it here could race
            // a page being drawn from it.
            m_typesetter.m_bRubyCacheStale = true;
            m_host.PostMessage(WM_REFORMAT, 0, 1);
        },
        check([this] { return m_bLargeRuby != 0; }));
    m_commands.Add(
        ID_WIDE_LINE_SPACING,
        [this] {
            Toggle(m_bWideLineSpacing, u"L_SPACE", u"LARGE");
            m_host.PostMessage(WM_REFORMAT, 0, 1);
        },
        check([this] { return m_bWideLineSpacing != 0; }));
    m_commands.Add(
        ID_BLACK_RUBY,
        [this] {
            Toggle(m_bBlackRuby, u"RUBI", u"BLACK");
            m_host.MessageBox(u"「るび」の黒、グレー指定は次回起動時から有効です",
                              MB_OK | MB_ICONINFORMATION);
        },
        check([this] { return m_bBlackRuby != 0; }));
    m_commands.Add(
        ID_HIDE_ANNOTATIONS,
        [this] {
            Toggle(m_bHideAnnotations, u"AOZORA", u"EXPL");
            m_host.PostMessage(WM_REFORMAT, 0, 1);
        },
        check([this] { return m_bHideAnnotations != 0; }));
    m_commands.Add(
        ID_PAGE_ACTION,
        [this] {
            m_bPageAction = m_bPageAction ? 0 : 1;
            // Stored only once neither worker is busy with a page.
            if (m_paginator.IsRunning())
                waiting::WaitUntil([this] { return m_paginator.IsIdle(); }, 100ms);
            if (IsRendererRunning()) m_renderer.WaitIdle();
            WriteProfileInt(u"PAGE", u"ACTION", m_bPageAction);
        },
        [this](CCmdUI& ui) {
            ui.SetCheck(m_bPageAction != 0);
            ui.Enable(m_bNoAction == 0);
        });
    m_commands.Add(
        ID_NO_ACTION, [this] { Toggle(m_bNoAction, u"PAGE", u"NO_ACTION"); },
        check([this] { return m_bNoAction != 0; }));
    m_commands.Add(
        ID_SHOW_CLOCK,
        [this] {
            m_bShowClock = !m_bShowClock;
            WriteProfileInt(u"CLOCK", u"SHOW", m_bShowClock ? 1 : 0);
        },
        check([this] { return m_bShowClock; }));
    m_commands.Add(
        ID_FULL_SCREEN, [] {}, disabled);
}

void CTatebonView::SetFontSize(int nBody, int nRuby) {
    WriteProfileInt(u"FONT", u"BODY", nBody);
    WriteProfileInt(u"FONT", u"RUBY", nRuby);
    OnUpdate(1);
}

void CTatebonView::StepFontSize(int nStep) {
    if (!StepInRange(nStep)) return;
    const int nSize = StoredStepSize() + nStep;
    WriteProfileInt(u"FONT", u"BODY", nSize);
    WriteProfileInt(u"FONT", u"RUBY", nSize * 60 / 110);
    // No cached image survives another size; the renderer may only be told while idle.
    if (IsRendererRunning()) {
        m_renderer.WaitIdle();
        m_renderer.Invalidate();
    }
    m_typesetter.m_bRubyCacheStale = true;
    OnUpdate(1);
}
