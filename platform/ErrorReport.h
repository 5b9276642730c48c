// platform/ErrorReport.h
#pragma once
#include <functional>
#include <string_view>

// Where the core reports a failure the user has to see (for example an off-screen image
// that could not be had). The shell installs a reporter that shows a message box with
// the title and then closes the program; until then, and whenever no reporter is set,
// a report is one line "title: message" on stderr.
//
// Process-wide and thread-safe: any thread may report, and the reporter runs on the
// reporting thread, outside any lock of this module, so it may itself report or
// replace the reporter. A reporter must be safe to call from every thread that reports.
using ErrorReporter =
    std::function<void(std::u16string_view strTitle, std::u16string_view strMessage)>;

// Installs pReporter (an empty function restores the stderr line) and returns the one
// it replaces, empty when that was the default.
ErrorReporter SetErrorReporter(ErrorReporter pReporter);

void ReportError(std::u16string_view strTitle, std::u16string_view strMessage);
