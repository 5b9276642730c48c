// tools/tatebon-cli/SessionCommand.cpp
// tatebon-cli session: the reader started as its window starts it, on a window that
// exists only in memory with a manual clock, driven line by line by a script on stdin
// (tools/tatebon-cli/SessionScript.h), telling on stdout what the user sees and is asked.
//
// Stdout, as it happens:
//   page P         a presentation ended with page P painted: a paint of the whole
//                  client area while the renderer shows the page asked for, which is
//                  how every page turn, re-layout and go-to ends (a paint of a part,
//                  such as the clock's strip, shows no new page)
//   popup ... chose ... goto ... open ... box ... about ... display ...
//                  what the reader asks (SessionHost.h)
//   disabled ID    a menu line's command, or a key's accelerator command, was disabled
//   end page P last L   after the last line: the current page and the document's last
//                  page index, both 0-based
// Stderr: "session: line N: ..." for a bad line (the run stops at once, exit status 2;
// with --write-profile what ran before it is kept), for a failed expect-... or shot,
// for each answer nothing asked for and for an answer naming a font family the chooser
// does not list ("no font family NAME"; that dialog is cancelled), which make the exit
// status 1 while the run goes on; "tatebon-cli: ..." when the book cannot be read (exit
// status 1).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/Codec.h"
#include "platform/Png.h"
#include "platform/Power.h"
#include "platform/Profile.h"
#include "reader/TatebonApp.h"
#include "tools/tatebon-cli/CliCommon.h"
#include "tools/tatebon-cli/CliProfile.h"
#include "tools/tatebon-cli/Commands.h"
#include "tools/tatebon-cli/SessionHost.h"
#include "tools/tatebon-cli/SessionScript.h"
#include "workers/WaitHelper.h"

using namespace std::chrono_literals;

namespace {

enum : int { kDone = 0, kFailed = 1, kBadLine = 2 };

// The manual clock starts on this local time, so that the clock on the page and the
// page-turn notice read the same in every run.
constexpr CLocalTime kStartTime{2000, 1, 1, 10, 0, 0};

struct SessionOptions {
    std::string strBook;  // empty: none
    std::string strClient = "480x640";
    ProfileOptions profile;
};

int Usage(const std::string& strWhy) {
    std::cerr << "usage: tatebon-cli session [BOOK] [--client WxH] [--set SECTION/ENTRY=VALUE]... "
                 "[--profile FILE] [--write-profile] < SCRIPT ("
              << strWhy << ")\n";
    return kBadLine;
}

class CSession {
public:
    explicit CSession(CSize client) : m_host(client.cx, client.cy, std::cout), m_app(m_host) {}

    // Start-up, every line of the script, the last line; the exit status.
    int Run(const std::string& strBook, std::istream& in);

private:
    bool Start(const std::string& strBook);
    // Until nothing is left to do: no posted message or command, no invalid region, no
    // tick due (a pause of the wipe may have moved the clock past one), and both
    // workers idle, so that every line meets the reader at rest and the last page
    // index is final.
    void Settle();
    void OnPaint(const CRect& rc);
    int BadLine(int nLine, const std::string& strWhy);
    void Fail(int nLine, const std::string& strWhat);

    // False for a bad line.
    bool Do(const TapLine& l, int nLine, const std::string& strLine);
    bool Do(const KeyLine& l, int, const std::string&);
    bool Do(const MenuLine& l, int, const std::string&);
    bool Do(const WaitLine& l, int, const std::string&);
    bool Do(const ShotLine& l, int nLine, const std::string&);
    bool Do(const ExpectPageLine& l, int nLine, const std::string&);
    bool Do(const ExpectProfileLine& l, int nLine, const std::string&);
    bool Do(const ExpectItemLine& l, int nLine, const std::string&);
    bool Do(const ExpectRelayoutsLine& l, int nLine, const std::string&);
    bool Do(const ExpectHostLine& l, int nLine, const std::string&);
    template <class Answer>
    bool Do(const Answer& a, int nLine, const std::string&) {
        m_host.QueueAnswer(a, nLine);
        return true;
    }

    CSessionHost m_host;
    CTatebonApp m_app;  // after the host, which it uses until it goes
    bool m_bStarted = false;
    bool m_bFailed = false;
    // The host record lines an expect-host has looked at.
    size_t m_nRecordSeen = 0;
};

int CSession::Run(const std::string& strBook, std::istream& in) {
    if (!Start(strBook)) return kFailed;
    std::string strLine;
    for (int nLine = 1; !m_host.IsClosed() && std::getline(in, strLine); ++nLine) {
        if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        std::string strError;
        const std::optional<SessionLine> line = ParseSessionLine(strLine, &strError);
        if (!strError.empty()) return BadLine(nLine, strError);
        if (!line) continue;
        if (!std::visit([&](const auto& l) { return Do(l, nLine, strLine); }, *line))
            return kBadLine;
        Settle();
        for (const auto& [nAnswerLine, strWhat] : m_host.TakeAnswerFailures())
            Fail(nAnswerLine, strWhat);
    }
    CTatebonView& view = m_app.View();
    m_host.Print("end page " + std::to_string(view.m_nCurPage.load()) + " last " +
                 std::to_string(m_app.Document().GetLastPage()));
    for (int nLine : m_host.UnusedAnswerLines())
        Fail(nLine, "answer never asked for");
    if (m_host.UnusedAnswers() > 0) m_bFailed = true;
    return m_bFailed ? kFailed : kDone;
}

bool CSession::Start(const std::string& strBook) {
    m_host.SetLocalTime(kStartTime);
    // The headless window has no frame: its posted commands go to the application.
    m_host.SetCommandHandler([this](unsigned nId) { m_app.OnCommand(nId); });
    m_host.SetPaintListener([this](const CRect& rc) { OnPaint(rc); });
    const std::optional<std::string> book =
        strBook.empty() ? std::nullopt : std::optional<std::string>(strBook);
    if (!m_app.InitInstance(book)) {
        const std::string& strWhy = m_app.LastOpenError();
        if (book)
            std::cerr << "tatebon-cli: cannot read " << (strWhy.empty() ? strBook : strWhy) << "\n";
        else
            std::cerr << "tatebon-cli: the reader did not start\n";
        return false;
    }
    m_app.View().SetPowerSource(std::make_unique<CFixedPowerSource>(PowerStatus{255, 255}));
    m_bStarted = true;
    Settle();
    return true;
}

void CSession::Settle() {
    for (;;) {
        const int64_t nStart = m_host.Now();
        m_host.PumpMessages();
        CTatebonView& view = m_app.View();
        if (view.IsRendererRunning()) view.m_renderer.WaitIdle();
        const CPaginator& paginator = view.m_paginator;
        waiting::WaitUntil([&] { return !paginator.IsRunning() || paginator.IsIdle(); }, 30ms);
        if (m_host.Now() == nStart && !m_host.HasPendingMessages() && !m_host.InvalidRect()) return;
    }
}

void CSession::OnPaint(const CRect& rc) {
    if (!m_bStarted || rc != m_host.GetClientRect()) return;
    const CPageRenderer& renderer = m_app.View().m_renderer;
    if (renderer.IsShowingRequest())
        m_host.Print("page " + std::to_string(renderer.m_nRenderedPage.load()));
}

int CSession::BadLine(int nLine, const std::string& strWhy) {
    std::cerr << "session: line " << nLine << ": " << strWhy << "\n";
    return kBadLine;
}

void CSession::Fail(int nLine, const std::string& strWhat) {
    std::cerr << "session: line " << nLine << ": " << strWhat << "\n";
    m_bFailed = true;
}

bool CSession::Do(const TapLine& l, int nLine, const std::string& strLine) {
    const CRect rcClient = m_host.GetClientRect();
    if (!rcClient.Contains(l.nX, l.nY)) {
        BadLine(nLine, strLine + ": outside the " + std::to_string(rcClient.Width()) + "x" +
                           std::to_string(rcClient.Height()) + " window");
        return false;
    }
    m_app.OnTap({l.nX, l.nY});
    return true;
}

bool CSession::Do(const KeyLine& l, int, const std::string&) {
    // The key's accelerator, if it has one, meets the enabled check inside OnKey; said
    // here first, as a menu line's would be.
    if (const std::optional<unsigned> nId = LookupAccelerator(l.key);
        nId && !m_app.Route().IsEnabled(*nId))
        m_host.Print("disabled " + std::to_string(*nId));
    m_app.OnKey(l.key);
    return true;
}

bool CSession::Do(const MenuLine& l, int, const std::string&) {
    if (!m_app.OnCommand(l.nId)) m_host.Print("disabled " + std::to_string(l.nId));
    return true;
}

bool CSession::Do(const WaitLine& l, int, const std::string&) {
    m_host.AdvanceClock(l.nMs);
    return true;
}

bool CSession::Do(const ShotLine& l, int nLine, const std::string&) {
    if (!WritePng(m_host.Surface(), l.strFile)) Fail(nLine, "cannot write " + l.strFile);
    return true;
}

bool CSession::Do(const ExpectPageLine& l, int nLine, const std::string&) {
    CTatebonView& view = m_app.View();
    const int nCur = view.m_nCurPage.load();
    const bool bShown = view.m_renderer.IsShowingRequest();
    const int nShown = view.m_renderer.m_nRenderedPage.load();
    if (nCur == l.nPage && bShown && nShown == l.nPage) return true;
    Fail(nLine, "expected page " + std::to_string(l.nPage) + ", got " + std::to_string(nCur) +
                    " (shown " + (bShown ? std::to_string(nShown) : std::string("none")) + ")");
    return true;
}

// The profile as the view reads it; none for an absent entry.
std::optional<std::u16string> ProfileValue(std::u16string_view strSection,
                                           std::u16string_view strEntry) {
    // No text equals both defaults, so only an absent entry gives each its own.
    const std::u16string a = GetProfileString(strSection, strEntry, u"\x01");
    if (a != u"\x01") return a;
    const std::u16string b = GetProfileString(strSection, strEntry, u"\x02");
    if (b != u"\x02") return b;
    return std::nullopt;
}

std::string ProfileName(const std::u16string& strSection, const std::u16string& strEntry) {
    return Utf16ToUtf8(strSection) + "/" + Utf16ToUtf8(strEntry);
}

// The text a menu item of id shows before its update handler changes it: the first
// item of that id in the menu bar, else in the page-control menu.
std::optional<std::u16string> MenuText(const std::vector<CMenuItem>& items, unsigned nId) {
    for (const CMenuItem& item : items) {
        if (item.IsPopup()) {
            if (auto s = MenuText(item.submenu, nId)) return s;
        } else if (!item.bSeparator && item.nId == nId) {
            return item.strText;
        }
    }
    return std::nullopt;
}

bool CSession::Do(const ExpectProfileLine& l, int nLine, const std::string&) {
    const std::optional<std::u16string> value = ProfileValue(l.strSection, l.strEntry);
    if (value == l.strValue) return true;
    const std::string strName = ProfileName(l.strSection, l.strEntry);
    const std::string strWanted = l.strValue ? "=" + Utf16ToUtf8(*l.strValue) : " absent";
    const std::string strGot = value ? Utf16ToUtf8(*value) : std::string("absent");
    Fail(nLine, "expected " + strName + strWanted + ", got " + strGot);
    return true;
}

bool CSession::Do(const ExpectItemLine& l, int nLine, const std::string&) {
    // As a menu shows it: the update handler on a fresh item, then the menu's own text
    // unless the handler gave one.
    const CCmdUI ui = m_app.Route().Update(l.nId);
    std::u16string strText;
    if (ui.strText)
        strText = *ui.strText;
    else if (auto s = MenuText(m_app.MainMenuWithRecentFiles().items, l.nId))
        strText = *s;
    else if (auto s2 = MenuText(PageControlMenu().items, l.nId))
        strText = *s2;
    if ((!l.bChecked || *l.bChecked == ui.bChecked) &&
        (!l.bEnabled || *l.bEnabled == ui.bEnabled) && (!l.strText || *l.strText == strText))
        return true;
    Fail(nLine, "item " + std::to_string(l.nId) + " is " +
                    (ui.bChecked ? "checked " : "unchecked ") +
                    (ui.bEnabled ? "enabled " : "disabled ") + "text=" + Utf16ToUtf8(strText));
    return true;
}

bool CSession::Do(const ExpectRelayoutsLine& l, int nLine, const std::string&) {
    const int nCount = m_app.View().ReformatCount();
    if (nCount == l.nCount) return true;
    Fail(nLine,
         "expected " + std::to_string(l.nCount) + " re-layouts, got " + std::to_string(nCount));
    return true;
}

bool CSession::Do(const ExpectHostLine& l, int nLine, const std::string&) {
    const std::vector<std::string>& record = m_host.Record();
    const size_t nFrom = std::min(m_nRecordSeen, record.size());
    m_nRecordSeen = record.size();
    for (size_t i = nFrom; i < record.size(); ++i)
        if (record[i].starts_with(l.strPrefix)) return true;
    Fail(nLine, "no host record since the last expect-host begins with " + l.strPrefix);
    return true;
}

int RunSession(const SessionOptions& o, std::istream& in) {
    const auto client = ParseClient(o.strClient);
    if (!client) return Usage("--client takes WxH");
    int nStatus = kDone;
    {
        CStartupProfile profile(o.profile);
        {
            CSession session(*client);
            nStatus = session.Run(o.strBook, in);
        }
        if (!FinishProfile(o.profile) && nStatus == kDone) nStatus = kFailed;
    }
    return nStatus;
}

}  // namespace

int RunSessionScript(const std::string& strBook, std::istream& in, const std::string& strClient) {
    SessionOptions o;
    o.strBook = strBook;
    o.strClient = strClient;
    return RunSession(o, in);
}

void AddSessionCommand(CLI::App& app, int* pStatus) {
    auto o = std::make_shared<SessionOptions>();
    auto* cmd = app.add_subcommand(
        "session",
        "Run the reader as its window does, on a window in memory, driven by a script on stdin");
    cmd->add_option("BOOK", o->strBook,
                    "Aozora Bunko text file (Shift-JIS); without it, a new document and then "
                    "the most recent file");
    cmd->add_option("--client", o->strClient, "client area WxH (default 480x640)");
    AddProfileOptions(*cmd, o->profile);
    cmd->footer(
        "Script lines: tap X Y | key NAME | menu ID | wait MS | shot FILE | expect-page P |\n"
        "expect-profile SECTION/ENTRY=VALUE | expect-profile SECTION/ENTRY absent |\n"
        "expect-item ID checked|unchecked|enabled|disabled... [text=REST] |\n"
        "expect-relayouts N | expect-host TEXT |\n"
        "answer popup ID|none | answer goto ok TEXT|cancel | answer open PATH|cancel |\n"
        "answer box yes|no|ok | answer about [select \"NAME\"] [shift 0|1] ok|cancel |\n"
        "answer display [gray N] [tap X Y] ok|cancel. Keys: Space Enter Escape Backspace\n"
        "Insert Delete Left Right Up Down F1..F12 A..Z 0..9, optionally after Ctrl+, Shift+,\n"
        "Alt+ in that order.");
    cmd->callback([o, pStatus] { *pStatus = RunSession(*o, std::cin); });
}
