// tools/tatebon-cli/InfoCommand.cpp
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "tools/tatebon-cli/CliCommon.h"
#include "tools/tatebon-cli/Commands.h"

namespace {

// Opens a book and prints its title, author and length as one JSON line, with the keys in
// insertion order; nothing is paginated. A book that cannot be opened gives status 1 and leaves
// stdout empty.
int RunInfo(const std::string& strBook) {
    CTatebonDoc doc;
    if (!OpenBook(doc, strBook)) return 1;
    nlohmann::ordered_json j;
    j["title"] = Utf16ToUtf8(doc.GetBookTitle());
    j["author"] = Utf16ToUtf8(doc.GetBookAuthor());
    j["length"] = doc.GetTextLength();
    std::cout << j.dump() << "\n";
    return 0;
}

}  // namespace

void AddInfoCommand(CLI::App& app, int* pStatus) {
    auto* cmd = app.add_subcommand("info", "Print the book's title, author and length as JSON");
    // The callback runs during parsing, after this function has returned, so it shares ownership
    // of the string.
    auto strBook = std::make_shared<std::string>();
    cmd->add_option("BOOK", *strBook, "Aozora Bunko text file (Shift-JIS)")->required();
    cmd->callback([strBook, pStatus] { *pStatus = RunInfo(*strBook); });
}
