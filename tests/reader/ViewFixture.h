// tests/reader/ViewFixture.h: a reader view on the headless window, a book of the
// test's own, the manual clock, a fixed power source.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/Power.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/TatebonView.h"
#include "tests/support/TestEnv.h"

// Counts the lines the wipe shows, two a step (the erase line and the edge).
class CCountingHost : public CHeadlessHost {
public:
    using CHeadlessHost::CHeadlessHost;
    void PresentLine(CPoint ptFrom, CPoint ptTo) override {
        ++m_nLines;
        if (m_onLine) m_onLine(m_nLines);
        CHeadlessHost::PresentLine(ptFrom, ptTo);
    }
    int m_nLines = 0;
    std::function<void(int)> m_onLine;
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAppProfile(); }
    void TearDown() override {
        m_pView.reset();
        ResetAppProfile();
    }

    // Writes the book (UTF-8 source text) as Shift-JIS and opens it.
    void OpenBook(const std::string& strText, const std::string& strName = "book.txt") {
        WriteBytes(m_home.File(strName), Sjis(strText));
        ASSERT_TRUE(m_doc.OpenDocumentFile(m_home.File(strName)));
    }
    // The view, made after the settings of the test are in the profile.
    CTatebonView& MakeView(int nWidth = 480, int nHeight = 640) {
        m_pView.reset();  // before the window it lives in
        m_pHost = std::make_unique<CCountingHost>(nWidth, nHeight);
        m_pHost->SetLocalTime({2000, 1, 1, 10, 0, 0});
        m_pView = std::make_unique<CTatebonView>(*m_pHost, m_doc);
        m_pView->SetPowerSource(std::make_unique<CFixedPowerSource>());
        return *m_pView;
    }
    // Opened book, first display, and everything that follows until the window is idle.
    void Start() {
        m_pView->OnInitialUpdate();
        m_pHost->PumpMessages();
    }
    void Turn(int nPage, bool bForward) {
        m_pView->m_nCurPage = nPage;
        if (bForward)
            m_pView->ShowPageForward();
        else
            m_pView->ShowPageBackward();
        m_pHost->PumpMessages();
    }
    // The reading position stored for the book, once the renderer has written it.
    int StoredPosition(const std::u16string& strTitle = u"book.txt") {
        m_pView->m_renderer.WaitIdle();
        return GetProfileInt(u"Cur", strTitle, -99);
    }
    int Count(const std::string& strLine) const {
        int n = 0;
        for (const std::string& s : m_pHost->Record())
            n += s == strLine;
        return n;
    }
    int CountPrefix(const std::string& strPrefix) const {
        int n = 0;
        for (const std::string& s : m_pHost->Record())
            n += s.rfind(strPrefix, 0) == 0;
        return n;
    }

    CTempHome m_home;
    CTatebonDoc m_doc;
    std::unique_ptr<CCountingHost> m_pHost;
    std::unique_ptr<CTatebonView> m_pView;
};

inline bool SamePixels(const CBitmap& a, const CBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    return true;
}

inline void CopyBitmap(const CBitmap& from, CBitmap& to) {
    ASSERT_TRUE(to.Create(from.Width(), from.Height()));
    std::copy(from.Bits(), from.Bits() + static_cast<size_t>(from.Stride()) * from.Height(),
              to.Bits());
}

// A book of nLines lines of kana, long enough for many pages at any grid.
inline std::string LongBook(int nLines) {
    std::string s = "長い本\n作者\n";
    for (int i = 0; i < nLines; ++i)
        s += "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよ\n";
    return s;
}
