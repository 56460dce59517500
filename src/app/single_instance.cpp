#include "single_instance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

#include "platform/debug_line.h"

namespace vantorix::app {
namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr char kActivate[] = "activate\n";

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName()
{
    return QStringLiteral("vantorix-%1").arg(::getuid());
}

bool SingleInstance::notifyRunning()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kActivate);
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::claim()
{
    if (notifyRunning()) {
        debugLine("another instance runs: asked it to come to the front");
        return false;
    }
    m_server = new QLocalServer(this);
    // Only this user may talk to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left behind by a program that crashed: nobody answered above.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            debugLine("single-instance guard unavailable: running without it");
    }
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
