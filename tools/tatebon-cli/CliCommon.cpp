// tools/tatebon-cli/CliCommon.cpp
#include "tools/tatebon-cli/CliCommon.h"

#include <iostream>

#include "document/TatebonDoc.h"

bool OpenBook(CTatebonDoc& doc, const std::string& strPath) {
    if (doc.OpenDocumentFile(strPath)) return true;
    std::cerr << "tatebon-cli: cannot read " << doc.GetLastOpenError().Message() << "\n";
    return false;
}

int CannotPaginate(const std::string& strPath) {
    std::cerr << "tatebon-cli: cannot paginate " << strPath << "\n";
    return 1;
}
