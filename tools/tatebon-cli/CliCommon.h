// tools/tatebon-cli/CliCommon.h
#pragma once
#include <string>

class CTatebonDoc;

// Opens the book as the reader does; on failure names it on stderr and returns false
// (the command then exits with status 1).
bool OpenBook(CTatebonDoc& doc, const std::string& strPath);
// Names the book whose pagination could not run on stderr (the reason is reported
// before) and returns the exit status 1.
int CannotPaginate(const std::string& strPath);
