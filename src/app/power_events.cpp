/*
 * Subscribes to the login manager's PrepareForSleep signal on the system bus and passes each one
 * to the callback as an awake flag.
 */
#include "power_events.h"

#include <QDBusConnection>

namespace vantorix::app {

PowerEvents::PowerEvents(std::function<void(bool)> onChange, QObject* parent)
    : QObject(parent), m_onChange(std::move(onChange))
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                SLOT(onPrepareForSleep(bool)));
}

void PowerEvents::onPrepareForSleep(bool sleeping)
{
    // Inverted: PrepareForSleep(true) gives awake false, and PrepareForSleep(false) on waking
    // gives true.
    if (m_onChange)
        m_onChange(!sleeping);
}

} // namespace vantorix::app
