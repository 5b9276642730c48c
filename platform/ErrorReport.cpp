// platform/ErrorReport.cpp
#include "platform/ErrorReport.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "platform/Codec.h"

namespace {

// Keeps one process-wide reporter behind a mutex and passes failures to it, or to stderr when none
// is set. Both statics are built on first use, so reporting works even during static
// initialisation.
std::mutex& ReporterLock() {
    static std::mutex lock;
    return lock;
}

ErrorReporter& Reporter() {
    static ErrorReporter reporter;
    return reporter;
}

void WriteToStderr(std::u16string_view strTitle, std::u16string_view strMessage) {
    const std::string strLine = Utf16ToUtf8(strTitle) + ": " + Utf16ToUtf8(strMessage) + "\n";
    std::fwrite(strLine.data(), 1, strLine.size(), stderr);
}

}  // namespace

ErrorReporter SetErrorReporter(ErrorReporter pReporter) {
    std::lock_guard<std::mutex> guard(ReporterLock());
    return std::exchange(Reporter(), std::move(pReporter));
}

void ReportError(std::u16string_view strTitle, std::u16string_view strMessage) {
    ErrorReporter pReporter;
    {
        // Only the copy is made under the lock: std::mutex is not recursive, so a reporter that
        // reports again would otherwise block itself.
        std::lock_guard<std::mutex> guard(ReporterLock());
        pReporter = Reporter();
    }
    if (pReporter)
        pReporter(strTitle, strMessage);
    else
        WriteToStderr(strTitle, strMessage);
}
