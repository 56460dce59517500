#include "lighting_announcer.h"

#include <QDBusConnection>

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
    emit LightingControl(1, controlling ? 1 : 0);
}

LightingAnnouncer* LightingAnnouncer::onBus()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() ? qobject_cast<LightingAnnouncer*>(bus.objectRegisteredAt(QString::fromLatin1(kPath)))
                             : nullptr;
}

QList<int> LightingAnnouncer::DeviceListBlock()
{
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

} // namespace vantorix::app
