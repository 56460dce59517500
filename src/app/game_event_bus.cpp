#include "game_event_bus.h"

#include <QDBusConnection>

namespace vantorix::app {

GameEventBus::GameEventBus(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler))
{
    new GameEventAdaptor(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus the lighting announcer has said so already, once.
    if (!bus.isConnected())
        return;
    // The service name is taken by ProgramBusName; this object only adds its
    // path to it (interface kept in dbus/org.vantorix.Vantorix.GameEvent.xml).
    m_connected = bus.registerObject(QString::fromLatin1(kPath), this);
}

GameEventBus::~GameEventBus()
{
    if (m_connected)
        QDBusConnection::sessionBus().unregisterObject(QString::fromLatin1(kPath));
}

GameEventAdaptor::GameEventAdaptor(GameEventBus* owner) : QDBusAbstractAdaptor(owner), m_owner(owner) {}

void GameEventAdaptor::forward(int phase, int effect)
{
    if (m_owner->m_handler)
        m_owner->m_handler(phase, effect);
}

} // namespace vantorix::app
