// app/SingleInstance.cpp
#include "app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVariant>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The whole protocol is one byte each way: AskToRaise sends kRequest and OnRequest sends back
// kReply.
constexpr char kRequest = 'R';
constexpr char kReply = 'A';
constexpr int kStalledClientMs = 1000;

std::string Env(const char* szName) {
    const char* v = std::getenv(szName);
    return v ? std::string(v) : std::string();
}

// The mask takes in the set-id and sticky bits too, so 01700 is refused as well as 0750. The
// caller fills st with lstat, so a symbolic link is judged itself and fails the directory test.
bool IsPrivateFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 07777) == 0700;
}

class CFd {
public:
    explicit CFd(int nFd) : m_nFd(nFd) {}
    ~CFd() {
        if (m_nFd >= 0) close(m_nFd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return m_nFd; }

private:
    int m_nFd;
};

// Clamped at 0 because poll takes a negative timeout as no limit: a deadline passed by 5 ms would
// otherwise wait for ever.
int RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

}  // namespace

std::optional<std::string> RuntimeFolder(std::string& strWhy) {
    const std::string strRuntime = Env("XDG_RUNTIME_DIR");
    if (!strRuntime.empty()) return strRuntime;
    std::string strTmp = Env("TATEBON_TEST_SEAM_TMP_FOLDER");
    if (strTmp.empty()) strTmp = "/tmp";
    const std::string strFolder = strTmp + "/tatebon-" + std::to_string(getuid());
    struct stat st {};
    // The umask cuts the mode given to mkdir: 0277 would leave 0500, which the check below
    // refuses, so chmod sets the full 0700. A folder already there keeps its mode.
    if (lstat(strFolder.c_str(), &st) != 0 && errno == ENOENT) {
        // A folder someone else makes in between fails the check below.
        if (mkdir(strFolder.c_str(), 0700) == 0) chmod(strFolder.c_str(), 0700);
    }
    if (lstat(strFolder.c_str(), &st) != 0 || !IsPrivateFolder(st)) {
        strWhy = strFolder + " is not a private folder of this user";
        return std::nullopt;
    }
    return strFolder;
}

CSingleInstance::CSingleInstance(std::string strFolder) : m_strFolder(std::move(strFolder)) {}

CSingleInstance::~CSingleInstance() {
    if (m_nLockFd >= 0) close(m_nLockFd);
}

// The deadline is tested last, so even a patience of 0 gets one full attempt. TryLock returns
// false both for a held lock and for a file that cannot be opened; only the second fills m_strWhy,
// and that ends the loop as Failed.
CSingleInstance::Outcome CSingleInstance::Start(std::chrono::milliseconds patience) {
    const Clock::time_point deadline = Clock::now() + patience;
    for (;;) {
        if (TryLock()) return Outcome::First;
        if (!m_strWhy.empty()) return Outcome::Failed;
        if (AskToRaise(deadline)) return Outcome::Raised;
        if (Clock::now() >= deadline) return Outcome::NoAnswer;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool CSingleInstance::TryLock() {
    // The descriptor is kept after a failed attempt, so later rounds repeat only the flock.
    if (m_nLockFd < 0) {
        m_nLockFd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_nLockFd < 0) {
            m_strWhy = "cannot open " + LockPath() + ": " + std::strerror(errno);
            return false;
        }
    }
    return flock(m_nLockFd, LOCK_EX | LOCK_NB) == 0;
}

bool CSingleInstance::AskToRaise(Clock::time_point deadline) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string strPath = SocketPath();
    // The terminating null is copied too, so a path that exactly fills sun_path is one byte too
    // long: with 108 bytes, 107 characters fit.
    if (strPath.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, strPath.c_str(), strPath.size() + 1);
    CFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0) return false;
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return false;
    if (send(fd.Get(), &kRequest, 1, MSG_NOSIGNAL) != 1) return false;
    pollfd p{fd.Get(), POLLIN, 0};
    for (;;) {
        const int n = poll(&p, 1, RemainingMs(deadline));
        // A signal only restarts the wait, with the time left worked out afresh, so it does not
        // move the deadline.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        char c = 0;
        return recv(fd.Get(), &c, 1, 0) == 1 && c == kReply;
    }
}

// ---- The holder's side ------------------------------------------------------------------

CRaiseServer::CRaiseServer(const std::string& strSocketPath, std::function<void()> onRaise)
    : m_pServer(new QLocalServer(this)), m_onRaise(std::move(onRaise)) {
    const QString path = QString::fromLocal8Bit(strSocketPath.c_str());
    // Whoever made a socket there is gone: the lock is ours.
    QLocalServer::removeServer(path);
    // Must come before listen, which creates the socket with these access rights.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_pServer->listen(path)) {
        m_strWhy =
            "cannot listen on " + strSocketPath + ": " + m_pServer->errorString().toStdString();
        return;
    }
    connect(m_pServer, &QLocalServer::newConnection, this, &CRaiseServer::OnConnection);
}

CRaiseServer::~CRaiseServer() = default;

bool CRaiseServer::IsListening() const {
    return m_pServer->isListening();
}

void CRaiseServer::OnConnection() {
    while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
        connect(pSocket, &QLocalSocket::readyRead, this, [this, pSocket] { OnRequest(pSocket); });
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        // The socket is the timer's context, so one deleted earlier takes its timer with it.
        QTimer::singleShot(kStalledClientMs, pSocket, [pSocket] {
            pSocket->abort();
            pSocket->deleteLater();
        });
        // The byte may have arrived before readyRead was connected, and then no signal need
        // follow.
        if (pSocket->bytesAvailable() > 0) OnRequest(pSocket);
    }
}

void CRaiseServer::OnRequest(QLocalSocket* pSocket) {
    char c = 0;
    if (pSocket->property("answered").toBool() || pSocket->read(&c, 1) != 1) return;
    if (c != kRequest) {
        pSocket->abort();
        return;
    }
    // Marked first, so further bytes on this connection, as in "RR", raise only once. The reply is
    // flushed before m_onRaise runs, so the asking process need not wait for the callback.
    pSocket->setProperty("answered", true);
    pSocket->write(&kReply, 1);
    pSocket->flush();
    pSocket->disconnectFromServer();
    if (m_onRaise) m_onRaise();
}
