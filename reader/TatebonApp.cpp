// reader/TatebonApp.cpp
#include "reader/TatebonApp.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/Codec.h"
#include "platform/DC.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/ViewHost.h"
#include "reader/AboutDlg.h"

namespace {

bool IsUtf8(const std::string& s) {
    return Utf16ToUtf8(Utf8ToUtf16(s)) == s;
}

std::string AbsolutePath(const std::string& strPath) {
    if (strPath.empty()) return strPath;
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(strPath, ec);
    return ec ? strPath : path.lexically_normal().string();
}

bool IsFolder(const std::string& strPath) {
    std::error_code ec;
    return std::filesystem::is_directory(strPath, ec);
}

// The folder of the file last chosen: everything before the last "/", unless there is
// none or it ends the path. Empty for a file in the root folder.
std::string FolderOfLastChoice(const std::string& strLast) {
    const size_t nSlash = strLast.rfind('/');
    if (nSlash == std::string::npos || nSlash + 1 == strLast.size()) return {};
    return strLast.substr(0, nSlash);
}

std::u16string RecentFileText(int i, const std::string& strPath) {
    return u"&" + Utf8ToUtf16(std::to_string(i + 1)) + u" " +
           MenuLiteral(Utf8ToUtf16(FileNameOf(strPath)));
}

// Replaces the recent-file item, wherever it is in items.
bool PlaceRecentFiles(std::vector<CMenuItem>& items, const std::vector<CMenuItem>& recent) {
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->IsPopup()) {
            if (PlaceRecentFiles(it->submenu, recent)) return true;
        } else if (!it->bSeparator && it->nId == ID_FILE_MRU_FIRST) {
            it = items.erase(it);
            items.insert(it, recent.begin(), recent.end());
            return true;
        }
    }
    return false;
}

}  // namespace

CTatebonApp::CTatebonApp(IViewHost& host) : m_host(host) {
    AddAppCommands();
}

CTatebonApp::~CTatebonApp() {
    // Posted commands must not reach an application that is gone.
    m_host.SetCommandHandler({});
    m_pView.reset();  // stops the workers while the document is still there
}

// 57603 (save) has no handler, so it stays disabled: a book is never written.
void CTatebonApp::AddAppCommands() {
    m_appCommands.Add(ID_APP_ABOUT, [this] {
        CAboutDlg dlg;
        dlg.DoModal(m_host);
    });
    m_appCommands.Add(ID_FILE_OPEN, [this] { OnFileOpen(); });
    m_appCommands.Add(ID_FILE_NEW, [this] { OnFileNew(); });
    for (int i = 0; i < CRecentFileList::kSize; ++i)
        m_appCommands.Add(
            ID_FILE_MRU_FIRST + static_cast<unsigned>(i), [this, i] { OnOpenRecentFile(i); },
            [this, i](CCmdUI& ui) { OnUpdateRecentFile(i, ui); });
    m_appCommands.Add(ID_APP_EXIT, [this] { m_host.CloseMainWindow(); });
}

bool CTatebonApp::InitInstance(const std::optional<std::string>& strBook) {
    // The company key is "Rinza" from the start. SetRegistryKey would only reopen the
    // store, losing what a store kept in memory (tatebon-cli's) holds.
    static_assert(kProfileCompany == u"Rinza");
    m_recent.Load();

    m_pView = std::make_unique<CTatebonView>(m_host, m_doc);
    m_route = {};
    m_route.Append(&m_pView->Commands());
    m_route.Append(&m_docCommands);
    m_route.Append(&m_frameCommands);
    m_route.Append(&m_appCommands);
    m_pView->SetCommandRoute(&m_route);
    m_host.SetCommandHandler([this](unsigned nId) { OnCommand(nId); });

    if (!strBook) {
        m_doc.OnNewDocument();
        m_pView->OnInitialUpdate();
        return true;
    }
    if (!OpenPath(*strBook, false)) return false;
    m_bCommandLineBookOpen = true;
    return true;
}

bool CTatebonApp::OpenDocumentFile(const std::string& strPath) {
    return OpenPath(strPath, true);
}

bool CTatebonApp::OpenPath(const std::string& strPath, bool bReport) {
    const std::string strFull = AbsolutePath(strPath);
    // A book whose text was dropped (finished, deleted) keeps its path but is not open.
    if (m_doc.HasText() && strFull == m_doc.GetPathName()) {
        m_host.Raise();
        return true;
    }
    if (!m_doc.OpenDocumentFile(strFull)) {
        m_strLastOpenError = strPath + ": " + m_doc.GetLastOpenError().strReason;
        if (bReport) std::fprintf(stderr, "tatebon: %s\n", m_strLastOpenError.c_str());
        return false;
    }
    m_bCommandLineBookOpen = false;
    m_recent.Add(strFull);  // only a UTF-8 path enters
    m_pView->OnInitialUpdate();
    return true;
}

void CTatebonApp::OnKey(const CKeyStroke& key) {
    if (const std::optional<unsigned> nId = LookupAccelerator(key)) {
        OnCommand(*nId);
        return;
    }
    View().OnKeyDown(key.nVirtKey);
}

void CTatebonApp::OnTap(CPoint pt) {
    View().OnLButtonDown(pt.x, pt.y);
}

CMenu CTatebonApp::MainMenuWithRecentFiles() const {
    std::vector<CMenuItem> recent;
    const std::vector<std::string>& paths = m_recent.Paths();
    for (int i = 0; i < static_cast<int>(paths.size()); ++i)
        recent.push_back(CMenuItem::Command(ID_FILE_MRU_FIRST + static_cast<unsigned>(i),
                                            RecentFileText(i, paths[i])));
    if (recent.empty()) {
        recent.push_back(CMenuItem::Command(ID_FILE_MRU_FIRST, u"最新のファイル"));
        recent.back().bEnabled = false;
    }
    CMenu menu = MainMenu();
    PlaceRecentFiles(menu.items, recent);
    return menu;
}

void CTatebonApp::OnFileOpen() {
    const std::string strLast = Utf16ToUtf8(GetProfileString(u"FOLDER", u"LAST", u""));
    std::string strFolder = FolderOfLastChoice(strLast);
    if (strFolder.empty() || !IsFolder(strFolder)) strFolder = DocumentsFolder();
    const std::optional<std::string> strPath = m_host.RunOpenDialog(strFolder);
    if (!strPath) return;
    // Written before the open, so it holds the choice even when the file cannot be read.
    if (IsUtf8(*strPath)) WriteProfileString(u"FOLDER", u"LAST", Utf8ToUtf16(*strPath));
    OpenDocumentFile(*strPath);
}

void CTatebonApp::OnFileNew() {
    m_doc.UnloadText();
    m_doc.OnNewDocument();
    m_bCommandLineBookOpen = false;
    m_pView->OnInitialUpdate();
    EraseWindow();
}

// The view paints pages only, and a window surface keeps what it showed, so without
// this the page of the book just closed would stay. Done after the initial update, so
// that its "処理中" notice goes too: there is nothing left to lay out.
void CTatebonApp::EraseWindow() {
    const CRect rc = m_host.GetClientRect();
    CBrush brush;
    brush.CreateSolidBrush(CPageView::BackgroundColour());
    m_host.GetWindowDC()->FillRect(rc, &brush);
    m_host.Present(rc);
}

void CTatebonApp::OnOpenRecentFile(int i) {
    if (i == 0 && m_bCommandLineBookOpen) {
        m_bCommandLineBookOpen = false;
        m_host.Raise();
        return;
    }
    if (i >= static_cast<int>(m_recent.Paths().size())) return;
    const std::string strPath = m_recent.Paths()[i];
    if (!OpenDocumentFile(strPath)) m_recent.Remove(i);
}

void CTatebonApp::OnUpdateRecentFile(int i, CCmdUI& ui) const {
    const std::vector<std::string>& paths = m_recent.Paths();
    ui.Enable(i < static_cast<int>(paths.size()));
    if (i < static_cast<int>(paths.size())) ui.SetText(RecentFileText(i, paths[i]));
}
