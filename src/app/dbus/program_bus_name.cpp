#include "program_bus_name.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "app/lighting_announcer.h"
#include "platform/debug_line.h"

namespace vantorix::app {
namespace {

QString serviceName()
{
    return QString::fromLatin1(LightingAnnouncer::kService);
}

} // namespace

ProgramBusName::Wake ProgramBusName::wakeRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Wake::NoBus;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), QString::fromLatin1(LightingAnnouncer::kPath),
                                                      serviceName(), QStringLiteral("Activate"));
    // Starting the program only to wake it would start a second one.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kWakeTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage ? Wake::Woken : Wake::NotRunning;
}

ProgramBusName::ProgramBusName()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Queued behind an owner, not refused: this process holds the one lock per
    // user, so another owner is a program that is ending and will let go.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        serviceName(), QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        debugLine("the program's name on the session bus could not be taken: other programs cannot reach this one");
        return;
    }
    m_requested = true;
    if (reply.value() == QDBusConnectionInterface::ServiceQueued)
        debugLine("the program's name on the session bus is still held by another process: taken when it lets go");
}

ProgramBusName::~ProgramBusName()
{
    // Also leaves the queue when the name never came.
    if (m_requested)
        QDBusConnection::sessionBus().unregisterService(serviceName());
}

bool ProgramBusName::owned() const
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return m_requested && bus.isConnected()
           && bus.interface()->serviceOwner(serviceName()).value() == bus.baseService();
}

} // namespace vantorix::app
