// tools/tatebon-cli/PagesCommand.cpp
// tatebon-cli pages / check: paginate a book on the real paginator thread and print
// or verify the page starts.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <memory>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "tools/tatebon-cli/CliCommon.h"
#include "tools/tatebon-cli/Commands.h"
#include "tools/tatebon-cli/TestSeams.h"
#include "typeset/PageCheck.h"
#include "typeset/Pagination.h"
#include "typeset/Paginator.h"

namespace {

// Runs the paginator over a book and either prints the page starts it recorded or checks them by a
// second layout. Both commands fill a PagesOptions while parsing and go through Paginate, which
// validates the grid, opens the book and waits for the pagination to end. Only then do they read
// the page starts from the document, so the output always describes a completed run.
struct PagesOptions {
    std::string strBook;
    int nColumns = 0;
    int nRows = 0;
    bool bKeepLastLine = false;
    bool bHideAnnotations = false;
    bool bRich = false;
    WalkGrid Grid() const { return {nColumns, nRows, bKeepLastLine, bHideAnnotations, bRich}; }
};

void AddGridOptions(CLI::App* cmd, PagesOptions& o) {
    cmd->add_option("BOOK", o.strBook, "Aozora Bunko text file (Shift-JIS)")->required();
    cmd->add_option("--columns", o.nColumns, "columns per page (C)")->required();
    cmd->add_option("--rows", o.nRows,
                    "ordinary cells per column (N), the hanging cell not counted")
        ->required();
    cmd->add_flag("--keep-last-line", o.bKeepLastLine, "repeat each page's last column");
    cmd->add_flag("--hide-annotations", o.bHideAnnotations, "take ［…］ out of the text flow");
    cmd->add_flag("--rich", o.bRich,
                  "typeset the annotations of real books (\"AOZORA\"/\"RICH\" = 1)");
}

// Loads and paginates; the exit status on failure, or -1 to go on.
int Paginate(const PagesOptions& o, CTatebonDoc& doc, CPaginator& paginator) {
    // Tested before the book is opened, so a bad grid gives status 2 even when the file is
    // unreadable. With --keep-last-line a page of C columns moves on by C - 1: 2 columns advance
    // by one, 1 column by none.
    if (!o.Grid().Advances()) {
        std::cerr << "usage: --columns and --rows must be at least 1, and --columns at least 2 "
                     "with --keep-last-line\n";
        return 2;
    }
    if (!OpenBook(doc, o.strBook)) return 1;
    // The wait happens only if the start succeeded; a failure of either gives status 1.
    if (!StartPagination(paginator, doc, o.Grid()) || !WaitForPagination(paginator))
        return CannotPaginate(o.strBook);
    // Outside the exit statuses 0 to 2, so callers can tell "go on" from a result by testing for
    // >= 0.
    return -1;
}

int RunPages(const PagesOptions& o) {
    CTatebonDoc doc;
    // Declared after the document, so it is destroyed first, while the document it was started on
    // still exists.
    CPaginator paginator;
    if (int nStatus = Paginate(o, doc, paginator); nStatus >= 0) return nStatus;
    std::string out;
    // Two 32-bit numbers of up to 11 characters each, a space, a newline and the terminator need
    // 25 bytes.
    char line[32];
    for (int p = 0; p < PageStartTable::kSize; ++p) {
        const int32_t nStart = doc.PageStarts().Get(p);
        // -1 marks a page with no recorded start; it is skipped and the scan goes on to the end of
        // the table.
        if (nStart == -1) continue;
        std::snprintf(line, sizeof line, "%d %d\n", p, nStart);
        out += line;
    }
    std::cout << out << "last_page " << doc.GetLastPage() << "\n";
    // Rich typesetting's headings: the page they are read on, the level, the text
    // without ruby, ｜ and annotations.
    const auto text = doc.GetText()->Text();
    // The condition includes bRich, so without --rich the loop ends at once and no heading line is
    // printed.
    for (int i = 0; o.bRich && i < doc.Headings().Count(); ++i) {
        const HeadingEntry& h = doc.Headings().Get(i);
        std::cout << "heading " << h.nPage << " " << h.nLevel << " "
                  << Utf16ToUtf8(HeadingDisplayText(text.substr(h.nOffset, h.nLength))) << "\n";
    }
    // Goes to stderr, so stdout holds only the listing, and the status stays 0.
    if (o.bRich && doc.Headings().Overflowed())
        std::cerr << "note: more than " << HeadingTable::kSize
                  << " headings; only the first are listed\n";
    return 0;
}

int RunCheck(const PagesOptions& o) {
    CTatebonDoc doc;
    CPaginator paginator;
    if (int nStatus = Paginate(o, doc, paginator); nStatus >= 0) return nStatus;
    // Must come after pagination has filled the table and before the check reads it.
    ApplyPageStartTestSeam(doc);
    const PageCheckResult r = CheckPageStarts(doc, o.Grid());
    for (const PageMismatch& m : r.mismatches) {
        // One line per mismatch: the offsets when they differ, otherwise the states.
        if (m.OffsetDiffers())
            std::cout << "page " << m.nPage << " expected " << m.nExpected << " got " << m.nGot
                      << "\n";
        else
            std::cout << "page " << m.nPage << " state expected " << m.nExpectedState << " got "
                      << m.nGotState << "\n";
    }
    std::cout << "pages " << r.nPagesWalked << " mismatches " << r.mismatches.size() << "\n";
    return r.mismatches.empty() ? 0 : 1;
}

}  // namespace

void AddPagesCommands(CLI::App& app, int* pStatus) {
    // Each subcommand has its own options object, kept alive by its callback until parsing runs
    // it.
    auto o = std::make_shared<PagesOptions>();
    auto* pages = app.add_subcommand("pages", "Paginate and print every recorded page start");
    AddGridOptions(pages, *o);
    pages->callback([o, pStatus] { *pStatus = RunPages(*o); });

    auto c = std::make_shared<PagesOptions>();
    auto* check = app.add_subcommand(
        "check", "Paginate, then lay every page out again and compare the page starts");
    AddGridOptions(check, *c);
    check->callback([c, pStatus] { *pStatus = RunCheck(*c); });
}
