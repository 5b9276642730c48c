// tools/tatebon-cli/ShowCommand.cpp
// tatebon-cli show: the reader as it starts on a book — open, first display, re-layout
// and the first page presented — on a window that exists only in memory, with the
// real clock; writes what the window shows.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "document/ReadingPosition.h"
#include "document/TatebonDoc.h"
#include "platform/Png.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/TatebonView.h"
#include "tools/tatebon-cli/CliCommon.h"
#include "tools/tatebon-cli/CliProfile.h"
#include "tools/tatebon-cli/Commands.h"
#include "typeset/Pagination.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ShowOptions {
    std::string strBook;
    std::optional<int> nPage;
    std::string strOut;
    std::string strClient = "480x640";
    ProfileOptions profile;
};

int Usage(const std::string& strWhy) {
    std::cerr << "usage: tatebon-cli show BOOK [--page P] [--out FILE.png] [--client WxH] "
                 "[--set SECTION/ENTRY=VALUE]... [--profile FILE] [--write-profile] ("
              << strWhy << ")\n";
    return 2;
}

// The moment the first page reached the window, and the pauses taken until then.
struct FirstPaint {
    std::optional<Clock::time_point> at;
    std::chrono::nanoseconds paused{0};
};

// Opens the book, shows it and writes the window; the exit status.
int ShowBook(const ShowOptions& o, CSize client) {
    const Clock::time_point start = Clock::now();
    CTatebonDoc doc;
    CHeadlessHost host(client.cx, client.cy, CHeadlessHost::Clock::Real);
    CTatebonView view(host, doc);
    FirstPaint first;
    host.SetPaintListener([&](const CRect&) {
        if (first.at || !view.m_renderer.IsShowingRequest()) return;
        first.at = Clock::now();
        first.paused = host.SleptMeasured();
    });
    if (!OpenBook(doc, o.strBook)) return 1;
    // No layout has delimited the page yet: it opens by number.
    if (o.nPage) WriteReadingPosition(u"Cur", doc.GetTitle(), *o.nPage, -1);
    view.OnInitialUpdate();
    host.PumpMessages();
    if (!first.at) return CannotRender(o.strBook);
    if (!WaitForPagination(view.m_paginator)) return CannotPaginate(o.strBook);
    view.m_renderer.WaitIdle();
    if (!o.strOut.empty() && !WritePng(host.Surface(), o.strOut)) {
        std::cerr << "tatebon-cli: cannot write " << o.strOut << "\n";
        return 1;
    }
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    std::printf("shown page %d of %d in %lld ms (paused %lld ms)\n", view.m_nCurPage.load(),
                std::max(1, doc.GetLastPage() + 1),
                static_cast<long long>(duration_cast<milliseconds>(*first.at - start).count()),
                static_cast<long long>(duration_cast<milliseconds>(first.paused).count()));
    return 0;
}

int RunShow(const ShowOptions& o) {
    if (o.nPage && *o.nPage < 0) return Usage("--page takes a page index from 0");
    const auto client = ParseClient(o.strClient);
    if (!client) return Usage("--client takes WxH");
    OpenProfile(o.profile);
    const int nStatus = ShowBook(o, *client);
    if (!FinishProfile(o.profile) && nStatus == 0) return 1;
    return nStatus;
}

}  // namespace

void AddShowCommand(CLI::App& app, int* pStatus) {
    auto o = std::make_shared<ShowOptions>();
    auto* cmd =
        app.add_subcommand("show", "Open a book as the reader does and write its first page");
    cmd->add_option("BOOK", o->strBook, "Aozora Bunko text file (Shift-JIS)")->required();
    cmd->add_option("--page", o->nPage, "reading position to start from (0-based)");
    cmd->add_option("--out", o->strOut, "PNG file for what the window shows");
    cmd->add_option("--client", o->strClient, "client area WxH (default 480x640)");
    AddProfileOptions(*cmd, o->profile);
    cmd->callback([o, pStatus] { *pStatus = RunShow(*o); });
}
