// tools/tatebon-cli/RenderCommand.cpp
// tatebon-cli render: lay pages out with the reader's own view on a window that exists
// only in memory, and write them as PNG images.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>

#include "document/TatebonDoc.h"
#include "platform/DC.h"
#include "platform/Png.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/TatebonView.h"
#include "render/DibSurface.h"
#include "tools/tatebon-cli/CliCommon.h"
#include "tools/tatebon-cli/CliProfile.h"
#include "tools/tatebon-cli/Commands.h"
#include "typeset/Pagination.h"

namespace {

struct RenderOptions {
    std::string strBook;
    std::string strPages;
    std::string strOut;
    std::string strClient = "480x640";
    bool bLayoutOnly = false;
    bool bRich = false;
    ProfileOptions profile;
};

struct PageRange {
    int nFirst = 0, nLast = 0;
};

std::optional<PageRange> ParsePages(const std::string& s) {
    std::smatch m;
    if (!std::regex_match(s, m, std::regex(R"((\d{1,9})(?:-(\d{1,9}))?)"))) return std::nullopt;
    PageRange r{std::stoi(m[1]), m[2].matched ? std::stoi(m[2]) : std::stoi(m[1])};
    if (r.nLast < r.nFirst) return std::nullopt;
    return r;
}

// How many %d the pattern holds; -1 when it holds any other printf directive ("%%"
// stands for a percent sign).
int CountPageDirectives(const std::string& s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        if (i + 1 < s.size() && s[i + 1] == '%') {
            ++i;
        } else if (i + 1 < s.size() && s[i + 1] == 'd') {
            ++n;
            ++i;
        } else {
            return -1;
        }
    }
    return n;
}

std::string OutputPath(const std::string& strPattern, int nPage) {
    std::string out;
    for (size_t i = 0; i < strPattern.size(); ++i) {
        if (strPattern[i] == '%' && i + 1 < strPattern.size()) {
            out += strPattern[i + 1] == 'd' ? std::to_string(nPage) : std::string("%");
            ++i;
        } else {
            out += strPattern[i];
        }
    }
    return out;
}

int Usage(const std::string& strWhy) {
    std::cerr << "usage: tatebon-cli render BOOK --pages A[-B] [--out PATTERN] [--client WxH] "
                 "[--rich] [--set SECTION/ENTRY=VALUE]... [--profile FILE] [--write-profile] ("
              << strWhy << ")\n";
    return 2;
}

bool WritePage(const CBitmap& bitmap, const std::string& strOut) {
    if (strOut.empty() || WritePng(bitmap, strOut)) return true;
    std::cerr << "tatebon-cli: cannot write " << strOut << "\n";
    return false;
}

// A page of the text area as page layout draws it, without status line or turn.
bool RenderPage(CTatebonView& view, int nPage, const std::string& strOut) {
    CDibSurface page;
    const CRect& rc = view.m_rcText;
    if (!page.Create(rc.Width(), rc.Height())) return false;
    page.CreateDC();
    page.BlendToward(CPageView::BackgroundColour(), 100);
    // A page past the end of the book stays blank (its start would seek to page 0).
    std::vector<std::u16string> notes;
    if (nPage <= view.GetDocument()->GetLastPage())
        view.LayoutPage(*page.GetDC(), nPage, notes, false);
    return WritePage(*page.GetBitmap(), strOut);
}

// A page as the screen shows it: from the renderer's thread, with its status line,
// turned or scaled to the client size and grayed as set.
bool RenderScreenPage(CTatebonView& view, int nPage, const std::string& strOut) {
    view.m_nCurPage = nPage;
    view.m_renderer.Request(nPage, view.GetDocument()->GetTitle());
    view.m_renderer.WaitRendered();
    return WritePage(*view.m_renderer.m_pageImage.GetBitmap(), strOut);
}

// Opens the book, makes the view and writes the pages; the exit status.
int RenderPages(const RenderOptions& o, const PageRange& range, CSize client) {
    CTatebonDoc doc;
    if (!OpenBook(doc, o.strBook)) return 1;
    CHeadlessHost host(client.cx, client.cy);
    CTatebonView view(host, doc);
    view.OnInitialUpdate();
    if (!o.bLayoutOnly && !view.IsRendererRunning()) return CannotRender(o.strBook);
    view.ComputeLayoutMetrics();
    const CTypesetter& t = view.Typesetter();
    std::printf("grid w=%d h=%d gap=%d columns=%d rows=%d right=%d\n", t.m_sizeBody.cx,
                t.m_sizeBody.cy, t.m_nColumnGap, t.m_nColumnsPerPage, t.m_nCharsPerColumn,
                view.m_rcText.right);
    std::fflush(stdout);
    if (!view.StartPagination() || !WaitForPagination(view.m_paginator))
        return CannotPaginate(o.strBook);

    const auto start = std::chrono::steady_clock::now();
    int nRendered = 0;
    for (int p = range.nFirst; p <= range.nLast; ++p) {
        const std::string strOut = o.strOut.empty() ? "" : OutputPath(o.strOut, p);
        if (!(o.bLayoutOnly ? RenderPage(view, p, strOut) : RenderScreenPage(view, p, strOut)))
            return 1;
        ++nRendered;
    }
    // The pre-render of the page after the last stores the reading position too.
    if (view.IsRendererRunning()) view.m_renderer.WaitIdle();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    std::cerr << "rendered " << nRendered << " pages in " << ms << " ms\n";
    return 0;
}

int RunRender(const RenderOptions& o) {
    const auto range = ParsePages(o.strPages);
    if (!range) return Usage("--pages takes A or A-B, A <= B");
    const auto client = ParseClient(o.strClient);
    if (!client) return Usage("--client takes WxH");
    const int nDirectives = CountPageDirectives(o.strOut);
    if (nDirectives < 0 || nDirectives > 1) return Usage("--out holds at most one %d");
    if (!o.strOut.empty() && nDirectives == 0 && range->nLast > range->nFirst)
        return Usage("--out needs a %d for more than one page");

    ProfileOptions profile = o.profile;
    // After the --set options, so that it wins over a --set of the same entry.
    if (o.bRich) profile.sets.push_back("AOZORA/RICH=1");
    OpenProfile(profile);
    const int nStatus = RenderPages(o, *range, *client);
    if (!FinishProfile(o.profile) && nStatus == 0) return 1;
    return nStatus;
}

}  // namespace

void AddRenderCommand(CLI::App& app, int* pStatus) {
    auto o = std::make_shared<RenderOptions>();
    auto* cmd = app.add_subcommand("render", "Lay pages out and write them as PNG images");
    cmd->add_option("BOOK", o->strBook, "Aozora Bunko text file (Shift-JIS)")->required();
    cmd->add_option("--pages", o->strPages, "page index A or range A-B (0-based)")->required();
    cmd->add_option("--out", o->strOut, "PNG path; %d stands for the page index");
    cmd->add_option("--client", o->strClient, "client area WxH (default 480x640)");
    cmd->add_flag("--layout-only", o->bLayoutOnly,
                  "the text area as page layout draws it, without status line or turn");
    cmd->add_flag("--rich", o->bRich,
                  "typeset the annotations of real books (\"AOZORA\"/\"RICH\" = 1 for this run)");
    AddProfileOptions(*cmd, o->profile);
    cmd->callback([o, pStatus] { *pStatus = RunRender(*o); });
}
