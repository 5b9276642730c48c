// reader/FinishedReading.cpp: the book's file given its finished name (読了 first) or
// deleted, from its last page.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/TatebonDoc.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/Resources.h"
#include "reader/TatebonView.h"
#include "reader/TimedInfoDlg.h"
#include "typeset/Pagination.h"

namespace {

// The book's entries that follow it to its new name: position and bookmark, each as a
// page and as a place in the text.
constexpr std::u16string_view kBookSections[] = {u"Cur", u"CurPos", u"Siori", u"SioriPos"};

// "読了" in UTF-8: names are bytes, and the new one is the old one with these before it.
constexpr std::string_view kFinishedMark = "\xe8\xaa\xad\xe4\xba\x86";

std::u16string Format(std::u16string_view strBefore, std::u16string_view strTitle,
                      std::u16string_view strAfter) {
    return std::u16string(strBefore) + std::u16string(strTitle) + std::u16string(strAfter);
}

// The path the finished book gets: its folder up to and including the last "/", the
// mark, then its name.
std::string FinishedPath(const std::string& strPath) {
    const size_t nSlash = strPath.rfind('/');
    const size_t nName = nSlash == std::string::npos ? 0 : nSlash + 1;
    return strPath.substr(0, nName) + std::string(kFinishedMark) + strPath.substr(nName);
}

void SayWhy(const std::string& strPath, int nErrno) {
    std::fprintf(stderr, "tatebon: %s: %s\n", strPath.c_str(), std::strerror(nErrno));
}

}  // namespace

void CTatebonView::AddFinishedReadingCommands() {
    m_commands.Add(
        ID_FINISHED_READING, [this] { OnFinishedReading(); },
        [this](CCmdUI& ui) { ui.Enable(IsOnLastPagePast(2)); });
    m_commands.Add(
        ID_DELETE_FILE, [this] { OnDeleteFile(); },
        [this](CCmdUI& ui) { ui.Enable(IsOnLastPagePast(3)); });
}

bool CTatebonView::IsOnLastPagePast(int nMinPage) const {
    const int nPage = m_nCurPage.load();
    return nPage == m_doc.GetLastPage() && nPage > nMinPage;
}

void CTatebonView::OnFinishedReading() {
    const std::u16string strTitle = m_doc.GetTitle();
    const int nAnswer = m_host.MessageBox(
        Format(u"読み終わったファイル名\n", strTitle, u"\nを変更して「読了」にしますか？"),
        MB_YESNO | MB_ICONQUESTION);
    if (nAnswer != IDYES) return;
    const std::string strPath = m_doc.GetPathName();
    const std::string strNewPath = FinishedPath(strPath);
    if (!RenameNoReplace(strPath, strNewPath)) {
        const int nErrno = errno;
        // The name that is in the way, or too long, is the new one.
        SayWhy(nErrno == EEXIST || nErrno == ENAMETOOLONG ? strNewPath : strPath, nErrno);
        return;
    }
    // The renderer writes the position while it draws; let it finish first.
    if (IsRendererRunning()) m_renderer.WaitIdle();
    CopyBookEntries(strTitle, CDocument::TitleOf(strNewPath));
    CloseFinishedBook(u"名前変更しました。");
}

void CTatebonView::OnDeleteFile() {
    const int nAnswer = m_host.MessageBox(
        Format(u"読み終わったファイル\n", m_doc.GetTitle(), u"\nを削除しますか？"),
        MB_YESNO | MB_ICONQUESTION);
    if (nAnswer != IDYES) return;
    const std::string strPath = m_doc.GetPathName();
    if (unlink(strPath.c_str()) != 0) {
        SayWhy(strPath, errno);
        return;
    }
    CloseFinishedBook(u"削除しました。");
}

void CTatebonView::CopyBookEntries(const std::u16string& strFrom, const std::u16string& strTo) {
    // The old title's entries stay: a bookmark is never deleted, and a book of the same
    // name in another folder shares them.
    for (std::u16string_view strSection : kBookSections) {
        // Two different defaults tell an entry that is there from one that is not.
        const std::u16string strValue = GetProfileString(strSection, strFrom, u"\x01");
        if (strValue == u"\x01" && GetProfileString(strSection, strFrom, u"\x02") == u"\x02")
            continue;
        WriteProfileString(strSection, strTo, strValue);
    }
}

void CTatebonView::CloseFinishedBook(std::u16string_view strMessage) {
    CTimedInfoDlg dlg;
    dlg.m_strText = strMessage;
    dlg.DoModal(m_host);
    if (IsRendererRunning()) m_renderer.WaitIdle();
    // A pass still walking the old book would fill the empty document with its page
    // starts and last page.
    StopPagination(m_paginator, 0);
    m_doc.UnloadText();
    m_nCurPage = 0;
    // The previous image may be the old book's page 0.
    if (IsRendererRunning()) m_renderer.Invalidate();
    ShowPageForward();
}
