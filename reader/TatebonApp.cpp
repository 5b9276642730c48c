// reader/TatebonApp.cpp
// FIXME: skeleton; the application is being written.
#include "reader/TatebonApp.h"

CTatebonApp::CTatebonApp(IViewHost& host) : m_host(host) {}
CTatebonApp::~CTatebonApp() = default;
bool CTatebonApp::InitInstance(const std::optional<std::string>&) {
    return false;
}
bool CTatebonApp::OpenDocumentFile(const std::string&) {
    return false;
}
void CTatebonApp::OnKey(const CKeyStroke&) {}
void CTatebonApp::OnTap(CPoint) {}
CMenu CTatebonApp::MainMenuWithRecentFiles() const {
    return MainMenu();
}
void CTatebonApp::OnFileOpen() {}
void CTatebonApp::OnFileNew() {}
void CTatebonApp::OnOpenRecentFile(int) {}
