#include "single_instance.h"

#include <chrono>
#include <thread>

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include "platform/debug_line.h"

namespace vantorix::app {
namespace {

constexpr int kConnectTimeoutMs = 200;
constexpr std::chrono::milliseconds kRetryPause{50};
// The first start takes the lock before it listens: a start that meets the
// lock waits this long for the socket to answer.
constexpr int kListenBoundMs = 5000;
constexpr char kActivate[] = "activate\n";

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(QString::fromLatin1(kSocketFile));
}

bool SingleInstance::notifyRunning()
{
    const QDeadlineTimer bound(kListenBoundMs);
    do {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(kConnectTimeoutMs)) {
            socket.write(kActivate);
            socket.waitForBytesWritten(kConnectTimeoutMs);
            socket.disconnectFromServer();
            return true;
        }
        // Not listening yet (a refused connection returns at once): wait a
        // moment before the next try.
        std::this_thread::sleep_for(kRetryPause);
    } while (!bound.hasExpired());
    return false;
}

bool SingleInstance::claim()
{
    if (m_folder.isEmpty() || !QDir(m_folder).exists()) {
        debugLine("single-instance guard unavailable: running without it");
        return true;
    }
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QString::fromLatin1(kLockFile)));
    // Only a lock whose process is gone is stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError) {
            debugLine("single-instance guard unavailable: running without it");
            return true;
        }
        if (!notifyRunning())
            debugLine("another instance holds the lock but does not answer");
        else
            debugLine("another instance runs: asked it to come to the front");
        return false;
    }
    // The lock is ours: a socket still there was left by a program that ended.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    // Only this user may talk to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath()))
        debugLine("single-instance socket unavailable: a later start will not reach this one");
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().startsWith("activate"))
                emit activationRequested();
        });
    }
}

} // namespace vantorix::app
