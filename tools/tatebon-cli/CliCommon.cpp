// tools/tatebon-cli/CliCommon.cpp
#include "tools/tatebon-cli/CliCommon.h"

#include <iostream>
#include <regex>

#include "document/TatebonDoc.h"

bool OpenBook(CTatebonDoc& doc, const std::string& strPath) {
    if (doc.OpenDocumentFile(strPath)) return true;
    std::cerr << "tatebon-cli: cannot read " << doc.GetLastOpenError().Message() << "\n";
    return false;
}

std::optional<CSize> ParseClient(const std::string& s) {
    static const std::regex kSize(R"((\d{1,5})x(\d{1,5}))");  // compiled once
    std::smatch m;
    // The whole string has to match, so "480x640px" or a leading space gives nullopt.
    if (!std::regex_match(s, m, kSize)) return std::nullopt;
    // At most five digits a side keeps std::stoi within int, so it cannot throw here.
    CSize size{std::stoi(m[1]), std::stoi(m[2])};
    // The pattern lets zeros through: "0x640" matches and is turned down only here.
    if (size.cx < 1 || size.cy < 1) return std::nullopt;
    return size;
}

int CannotPaginate(const std::string& strPath) {
    std::cerr << "tatebon-cli: cannot paginate " << strPath << "\n";
    return 1;
}

// Returning the status lets RenderPages report and leave in one statement.
int CannotRender(const std::string& strPath) {
    std::cerr << "tatebon-cli: cannot render " << strPath << "\n";
    return 1;
}
