// tests/support/RecordedReports.h
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ErrorReport.h"

// Records error reports (title, message) while it lives, then puts the previous
// reporter back.
class CRecordedReports {
public:
    // The installed callback holds this object's address, so the recorder must stay in place until
    // its destructor has put the previous reporter back.
    CRecordedReports() {
        m_previous = SetErrorReporter([this](std::u16string_view t, std::u16string_view m) {
            // The views are copied into owned strings, so a record outlives the call that reported
            // it.
            m_reports.emplace_back(std::u16string(t), std::u16string(m));
        });
    }
    // Nested recorders must end in reverse order of creation, since each puts back the reporter it
    // found.
    ~CRecordedReports() { SetErrorReporter(std::move(m_previous)); }
    CRecordedReports(const CRecordedReports&) = delete;
    CRecordedReports& operator=(const CRecordedReports&) = delete;
    const std::vector<std::pair<std::u16string, std::u16string>>& Reports() const {
        return m_reports;
    }

private:
    ErrorReporter m_previous;
    std::vector<std::pair<std::u16string, std::u16string>> m_reports;
};
