// app/MainFrame.h
#pragma once
#include <QMainWindow>

#include <memory>

#include "app/QtHost.h"

class CTatebonApp;
class QMenu;

// The main window: "Tatebon", the menu bar of the application's main menu over the
// device screen, at a fixed size. Its host is the window the reader's view lives in.
// Menus are built afresh from the application's model each time one opens (so the
// recent files are current), their items updated through the command route; a choice
// is posted to the application. Keys and taps go to the application; commands posted
// through the host too. Closing the window (its close button or the exit command)
// ends the event loop.
class CMainFrame : public QMainWindow {
public:
    // The device shown turned when "VIEW"/"ROTATION" is 1 (the default), as the view
    // reads it; otherwise as it is.
    CMainFrame();
    explicit CMainFrame(bool bRotated);
    ~CMainFrame() override;

    CQtHost& Host() { return *m_pHost; }
    // Connects the application: menus, input and commands. The application must
    // outlive the connection (Detach, or the frame's destruction).
    void AttachApp(CTatebonApp& app);
    void Detach();

    // A command from the menu bar, a report or the host; an exit that the route does
    // not run still closes the window.
    void RunCommand(unsigned nId);

private:
    void BuildMenuBar();
    void RefillMenu(int nIndex, QMenu* pMenu);

    std::unique_ptr<CQtHost> m_pHost;
    CTatebonApp* m_pApp = nullptr;
};
