// reader/Bookmarks.cpp: the bookmark of the page-control menu, 32792 "栞を挟む" and 32794
// "栞位置を開く". Both are kept by the document title with the offset of the page's
// text beside the page number, so a bookmark set under one layout opens the same text
// under another.
#include <algorithm>
#include <string>

#include "document/ReadingPosition.h"
#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/Profile.h"
#include "reader/Resources.h"
#include "reader/TatebonView.h"

namespace {

int32_t PageStartOffset(const CTatebonDoc& doc, int nPage) {
    if (nPage < 0 || nPage >= PageStartTable::kSize) return -1;
    return doc.PageStarts().Get(nPage);
}

}  // namespace

void CTatebonView::AddBookmarkCommands() {
    m_commands.Add(
        ID_SAVE_BOOKMARK, [this] { SaveBookmark(); },
        [this](CCmdUI& ui) { ui.Enable(CanUseBookmarks()); });
    m_commands.Add(
        ID_OPEN_BOOKMARK, [this] { OnOpenBookmark(); },
        [this](CCmdUI& ui) {
            const int nPage = BookmarkPage();
            if (nPage >= 0) {
                ui.SetText(u"栞(" + Utf8ToUtf16(std::to_string(nPage + 1)) + u"頁)を開く");
                ui.Enable(true);
            } else {
                ui.SetText(u"栞を開く");
                ui.Enable(false);
            }
        });
}

// A book finished (its text dropped) or without a file name has nowhere to keep one.
bool CTatebonView::CanUseBookmarks() const {
    return m_doc.HasText() && !m_doc.GetTitle().empty();
}

void CTatebonView::SaveBookmark() {
    if (!CanUseBookmarks()) return;
    const int nPage = m_nCurPage.load();
    WriteReadingPosition(u"Siori", m_doc.GetTitle(), nPage, PageStartOffset(m_doc, nPage));
}

int CTatebonView::BookmarkPage() const {
    if (!CanUseBookmarks()) return -1;
    const std::u16string strTitle = m_doc.GetTitle();
    int nPage = GetProfileInt(u"Siori", strTitle, -1);
    if (nPage < 0) return -1;
    const bool bFinished = m_paginator.m_bFinished.load();
    const PageOfOffset found =
        FindPageOfOffset(m_doc.PageStarts(), ReadPositionOffset(u"Siori", strTitle),
                         m_doc.GetTextLength(), bFinished);
    if (found.state == PageOfOffset::State::Found) return found.nPage;
    // The re-layout opens a page beyond the book as its last.
    if (bFinished) nPage = std::min(nPage, std::max(0, m_doc.GetLastPage()));
    return nPage;
}

void CTatebonView::OnOpenBookmark() {
    if (!CanUseBookmarks()) return;
    const std::u16string strTitle = m_doc.GetTitle();
    const int nPage = GetProfileInt(u"Siori", strTitle, m_nCurPage.load());
    if (nPage < 0) return;
    const int32_t nOffset = ReadPositionOffset(u"Siori", strTitle);
    // The status line stores the reading position for every page it composes; once the
    // renderer is idle nothing overwrites the copy before the re-layout reads it.
    if (IsRendererRunning()) m_renderer.WaitIdle();
    WriteReadingPosition(u"Cur", strTitle, nPage, nOffset);
    m_host.PostMessage(WM_REFORMAT, 0, 0);
}
