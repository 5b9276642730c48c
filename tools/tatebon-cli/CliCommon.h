// tools/tatebon-cli/CliCommon.h
#pragma once
#include <optional>
#include <string>

#include "platform/Types.h"

class CTatebonDoc;

// Opens the book as the reader does; on failure names it on stderr and returns false
// (the command then exits with status 1).
bool OpenBook(CTatebonDoc& doc, const std::string& strPath);

// "WxH", each side 1 to 99999.
std::optional<CSize> ParseClient(const std::string& s);

// Names the book whose pagination could not run on stderr (the reason is reported
// before) and returns the exit status 1.
int CannotPaginate(const std::string& strPath);
// The same for a book whose pages could not be rendered.
int CannotRender(const std::string& strPath);
