// reader/TatebonApp.h
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "document/TatebonDoc.h"
#include "reader/Command.h"
#include "reader/RecentFileList.h"
#include "reader/Resources.h"
#include "reader/TatebonView.h"

class IViewHost;

// The application: the single-document template (the document, the main window's host
// and the view), the recent-file list, the command tables and their routing (view,
// document, frame, application), and the opening of books. Toolkit-free, so the window
// and tatebon-cli run the same code. User-interface thread only.
class CTatebonApp {
public:
    explicit CTatebonApp(IViewHost& host);
    ~CTatebonApp();

    // Start-up after the single-instance check: the profile keys ("Rinza"), the recent
    // files, the document and view, then the command line: strBook opens that book,
    // none makes a new, empty document; the view's first display follows. False when
    // strBook cannot be opened: nothing is shown and nothing written to stderr, the
    // caller reports LastOpenError().
    bool InitInstance(const std::optional<std::string>& strBook);

    // Opening by path, for every route: made absolute; the open document's own path only
    // raises the window; otherwise the book is read, becomes the document's path, goes
    // to the top of the recent files and the view lays it out. False when it cannot be
    // read (one line on stderr; the book shown stays).
    bool OpenDocumentFile(const std::string& strPath);
    // "PATH: REASON" of the last failed open, with the path as the caller gave it.
    const std::string& LastOpenError() const { return m_strLastOpenError; }

    // A command from a menu, an accelerator or PostCommand: runs when enabled.
    bool OnCommand(unsigned nId) { return m_route.Execute(nId); }
    // A key as the window gets it: accelerator table 128 first (through the enabled
    // check), else the view's own keys.
    void OnKey(const CKeyStroke& key);
    // A tap at device point pt.
    void OnTap(CPoint pt);

    CTatebonDoc& Document() { return m_doc; }
    CTatebonView& View() { return *m_pView; }
    const CCommandRoute& Route() const { return m_route; }
    const CRecentFileList& RecentFiles() const { return m_recent; }
    // The menu bar with the recent files in place of 57616 ("&N name", & doubled) or
    // the disabled "最新のファイル".
    CMenu MainMenuWithRecentFiles() const;

private:
    void AddAppCommands();
    // OpenDocumentFile; bReport puts the failure on stderr.
    bool OpenPath(const std::string& strPath, bool bReport);
    void OnFileOpen();
    void OnFileNew();
    // The whole window in the page's background colour.
    void EraseWindow();
    void OnOpenRecentFile(int i);
    void OnUpdateRecentFile(int i, CCmdUI& ui) const;

    IViewHost& m_host;
    CTatebonDoc m_doc;
    std::unique_ptr<CTatebonView> m_pView;
    CRecentFileList m_recent;
    CCommandTable m_docCommands, m_frameCommands, m_appCommands;
    CCommandRoute m_route;
    std::string m_strLastOpenError;
    // The book of the command line is open and the view's first display has not yet
    // asked for the most recent book: that request only raises the window, also when
    // the book's path could not enter the recent files.
    bool m_bCommandLineBookOpen = false;
};
