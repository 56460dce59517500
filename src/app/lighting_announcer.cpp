/*
 * Serves the program's main object on the session bus. Requests to take or give up lighting
 * control go to a callback, and control is announced through the LightingControl signal. The
 * object answers with the device list block and passes activation and update progress on as Qt
 * signals. RunCommand hands the tool's command lines to a CommandService and replies later, on its
 * own. Without a session bus nothing is registered, and the signals stay inside the process.
 */
#include "lighting_announcer.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include "app/dbus/command_service.h"
#include "cli/dbus_call.h"

#include "devicelink/device_catalogue.h"
#include "platform/debug_line.h"

namespace vantorix::app {
namespace {

// The version the companion tool expects in the first four words.
constexpr int kProtocolVersion[] = {2, 3, 0, 2};

} // namespace

LightingAnnouncer::LightingAnnouncer(std::function<void(int, int)> onRequest, QObject* parent)
    : QObject(parent), m_onRequest(std::move(onRequest))
{
    auto* adaptor = new LightingAdaptor(this);
    // The adaptor's own relaying is switched off, so this connection is the only path by which
    // LightingControl reaches the bus.
    connect(this, &LightingAnnouncer::LightingControl, adaptor, &LightingAdaptor::LightingControl);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // The one line for the whole service: the game events' object stays
        // silent about it.
        debugLine("no session bus: other programs cannot reach this one (game events, lighting control, activation)");
        return;
    }
    m_connected = bus.registerObject(QString::fromLatin1(kPath), this);
}

LightingAnnouncer::~LightingAnnouncer()
{
    if (!m_connected)
        return;
    QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(kPath));
}

void LightingAnnouncer::announce(bool controlling)
{
    // The first word is always 1; the second is 1 while controlling, else 0.
    emit LightingControl(1, controlling ? 1 : 0);
}

LightingAnnouncer* LightingAnnouncer::onBus()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // Null without a bus, or when nothing of this type is registered at kPath on this connection.
    return bus.isConnected() ? qobject_cast<LightingAnnouncer*>(bus.objectRegisteredAt(QString::fromLatin1(kPath)))
                             : nullptr;
}

QList<int> LightingAnnouncer::DeviceListBlock()
{
    // Layout, traced: the version words 2, 3, 0, 2, then the row count, then three words per row
    // (vendor id, product id, kind); with two rows the block holds 4 + 1 + 6 = 11 ints.
    QList<int> block(std::begin(kProtocolVersion), std::end(kProtocolVersion));
    const auto rows = DeviceCatalogue::optionRows();
    block.append(static_cast<int>(rows.size()));
    for (const DeviceOptionRow& row : rows) {
        block.append(static_cast<int>(row.vendorId));
        block.append(static_cast<int>(row.productId));
        block.append(static_cast<int>(row.kind));
    }
    return block;
}

LightingAdaptor::LightingAdaptor(LightingAnnouncer* owner) : QDBusAbstractAdaptor(owner), m_owner(owner)
{
    setAutoRelaySignals(false);
}

void LightingAdaptor::SetLightingControl(int wParam, int lParam)
{
    if (m_owner->m_onRequest)
        m_owner->m_onRequest(wParam, lParam);
}

QList<int> LightingAdaptor::DeviceList()
{
    return LightingAnnouncer::DeviceListBlock();
}

void LightingAdaptor::Activate()
{
    debugLine("activation asked over the session bus");
    emit m_owner->activationRequested();
}

void LightingAdaptor::UpdateProgress(int wParam, int lParam)
{
    emit m_owner->updateProgressReceived(wParam, lParam);
}

int LightingAdaptor::RunCommand(const QStringList& arguments, const QDBusMessage& message, QString&, QString&)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Marks the reply as delayed before it sends the error, so the explicit error is the only
    // answer the caller gets.
    const auto refuse = [&](QDBusError::ErrorType type, const QString& why) {
        message.setDelayedReply(true);
        bus.send(message.createErrorReply(type, why));
        return 1;
    };
    if (!m_owner->m_commands)
        return refuse(QDBusError::NotSupported, QStringLiteral("this program does not run commands for the tool"));
    // The devices are this user's: a caller of another user (a bus set up to
    // let others in) is refused before anything runs.
    if (const QDBusReply<uint> uid = bus.interface()->serviceUid(message.service());
        !uid.isValid() || uid.value() != ::getuid())
        return refuse(QDBusError::AccessDenied, QStringLiteral("only this user's own processes may run commands here"));
    std::vector<std::string> words;
    words.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    // The sender's process, for the debug line; the bus daemon answers at once.
    std::string client = message.service().toStdString();
    if (debugEnabled())
        if (const QDBusReply<uint> pid = bus.interface()->servicePid(message.service()); pid.isValid())
            client += ", process " + std::to_string(pid.value());
    // Set before run is called. The return value and the two output strings are then never sent;
    // the callback answers later on a copy of the message, on the UI thread.
    message.setDelayedReply(true);
    m_owner->m_commands->run(std::move(words), client, [message](const cli::ForwardedRun& run) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // A declined run is answered with the named bus error kOtherDevicesError rather than with
        // an exit code.
        if (run.declined) {
            bus.send(message.createErrorReply(
                QString::fromLatin1(cli::kOtherDevicesError),
                QStringLiteral("the program holds devices of the other kind (simulated or real)")));
            return;
        }
        bus.send(message.createReply(QVariantList{run.exitCode, QString::fromStdString(run.out),
                                                  QString::fromStdString(run.err)}));
    });
    return 0;
}

} // namespace vantorix::app
