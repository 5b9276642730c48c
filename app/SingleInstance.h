// app/SingleInstance.h
#pragma once
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

// One reader per user. The running reader holds a lock, tatebon.lock, in the runtime
// folder for as long as it lives (the system drops it when the process ends, however it
// ends, so a file left behind never blocks a start), and answers on the local socket
// tatebon.socket beside it. A later start asks it, with one byte, to raise its window,
// and ends once the one-byte reply is in; it passes nothing else on, so the running
// reader opens nothing.
//
// The runtime folder is $XDG_RUNTIME_DIR; without it, /tmp/tatebon-UID, made with mode
// 0700 when absent and refused when it is anything but a folder of this user with mode
// 0700 (a symbolic link is refused too). For tests only, the environment variable
// TATEBON_TEST_SEAM_TMP_FOLDER stands for /tmp there, so that the refusal can be shown
// without touching the real /tmp/tatebon-UID.

// The runtime folder, made when it is the fallback and absent; none, with the reason
// ready to show, when it cannot be used.
std::optional<std::string> RuntimeFolder(std::string& strWhy);

class CSingleInstance {
public:
    enum class Outcome {
        First,     // this process holds the lock: it is the reader
        Raised,    // the running reader answered: end with status 0
        NoAnswer,  // a reader holds the lock but never answered in time
        Failed,    // the lock file cannot be opened (Why() says why)
    };

    explicit CSingleInstance(std::string strFolder);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    // Takes the lock, or asks its holder to raise its window; tries again, both, until
    // the patience runs out (a reader that is starting up answers once its event loop
    // runs; one that is ending gives the lock up).
    Outcome Start(std::chrono::milliseconds patience = std::chrono::milliseconds(2000));
    const std::string& Why() const { return m_strWhy; }
    std::string LockPath() const { return m_strFolder + "/tatebon.lock"; }
    std::string SocketPath() const { return m_strFolder + "/tatebon.socket"; }

private:
    bool TryLock();
    // Connects, sends the request and waits for the reply until the deadline.
    bool AskToRaise(std::chrono::steady_clock::time_point deadline);

    std::string m_strFolder;
    std::string m_strWhy;
    int m_nLockFd = -1;  // held open, and locked, for the life of the process
};

// The holder's side: listens on the socket (replacing one a dead reader left) and, for
// each one-byte request, replies one byte at once and calls onRaise. A client that has
// sent nothing within a second is dropped, so a stalled one blocks nobody. Needs the
// application object; user-interface thread.
class CRaiseServer : public QObject {
public:
    CRaiseServer(const std::string& strSocketPath, std::function<void()> onRaise);
    ~CRaiseServer() override;
    bool IsListening() const;
    const std::string& Why() const { return m_strWhy; }

private:
    void OnConnection();
    void OnRequest(QLocalSocket* pSocket);

    QLocalServer* m_pServer;
    std::function<void()> m_onRaise;
    std::string m_strWhy;
};
