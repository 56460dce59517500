/*
 * Registers itself as the device manager's power status observer and turns each reported status
 * into a battery reading for the BatteryNotices model, which decides whether a notice is due. A
 * due notice, if the user's setting allows it, becomes an asynchronous Notify call on the session
 * bus. The constructor registers and the destructor unregisters, so the manager never calls a
 * destroyed notifier.
 */
#include "battery_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "devices/device_manager.h"
#include "platform/debug_line.h"
#include "platform/settings_store.h"
#include "ui/kit/skin.h"

namespace vantorix::app {
namespace {

constexpr char kNotifyService[] = "org.freedesktop.Notifications";
constexpr char kNotifyPath[] = "/org/freedesktop/Notifications";
constexpr char kNotifyMethod[] = "Notify";
constexpr char kDesktopEntry[] = "org.vantorix.Vantorix";
constexpr int kServerDecidesExpiry = -1;

// Urgency hint values of the notification protocol.
enum class Urgency : uchar { Low = 0, Normal = 1, Critical = 2 };

// One row per notice kind: its text, icon and urgency.
struct NoticeRow {
    BatteryNotice notice;
    const char* textKey;
    bool showsLevel;     // the text takes the level as %1
    const char* icon;    // a themed icon name
    Urgency urgency;
};

constexpr NoticeRow kNoticeRows[] = {
    {BatteryNotice::Low, "battery_low_notice_text", true, "battery-low", Urgency::Normal},
    {BatteryNotice::VeryLow, "battery_very_low_notice_text", true, "battery-caution", Urgency::Critical},
    {BatteryNotice::Charged, "battery_charged_notice_text", false, "battery-full-charged", Urgency::Low},
};

const NoticeRow& rowOf(BatteryNotice notice)
{
    for (const NoticeRow& row : kNoticeRows)
        if (row.notice == notice)
            return row;
    // A notice missing from the table falls back to the first row, the low-battery one.
    return kNoticeRows[0];
}

bool noticesOn()
{
    // With no stored setting, the notices are on.
    return SettingsStore::user()
        .flag(BatteryNotices::kSettingSection, BatteryNotices::kSettingKey)
        .value_or(true);
}

} // namespace

BatteryNotifier::BatteryNotifier(DeviceManager& devices, const ui::Skin& skin, QObject* parent)
    : QObject(parent), m_devices(devices), m_skin(skin)
{
    m_devices.setPowerStatusObserver(this);
}

BatteryNotifier::~BatteryNotifier()
{
    m_devices.setPowerStatusObserver(nullptr);
}

void BatteryNotifier::powerStatusChanged(CQuillonUSBDevice& device, const PowerStatusBytes& status)
{
    const int item = m_devices.itemOf(&device);
    // An unlisted device gets nothing; the item found here also indexes the manager's list in
    // show().
    if (item < 0)
        return;
    // Every reading, even while the notices are off, reaches the model so that it stays up to
    // date.
    const BatteryReading reading = MakeBatteryReading(status, device.wirelessCapable());
    // The model follows every reading, on or off, so switching the notices
    // on later does not bring back a fall that is long past.
    if (const auto notice = m_notices.statusArrived(item, reading); notice && noticesOn())
        show(item, *notice, reading.level);
}

void BatteryNotifier::show(int item, BatteryNotice notice, int level)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // The bus is checked on every notice, but the debug line is written only the first time it
        // is missing.
        if (!m_noBusSaid)
            debugLine("no session bus: battery notices are not shown");
        m_noBusSaid = true;
        return;
    }
    const NoticeRow& row = rowOf(notice);
    const auto& texts = m_skin.texts();
    const QString deviceName =
        texts.text(QString::fromStdString(m_devices.items()[static_cast<std::size_t>(item)].icon.nameTextKey));
    QString body = texts.text(QLatin1String(row.textKey));
    if (row.showsLevel)
        body = body.arg(level);
    QVariantMap hints;
    // The protocol takes urgency as a byte, hence the uchar.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(row.urgency)));
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));

    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kNotifyService), QLatin1String(kNotifyPath),
                                                       QLatin1String(kNotifyService), QLatin1String(kNotifyMethod));
    // The Notify arguments in order: app name, replaces id 0 (a new notification), icon, summary
    // (the device name), body, no actions, hints, expiry.
    call << QString::fromLatin1(kAppName) << 0u << QString::fromLatin1(row.icon) << deviceName << body << QStringList{} << hints
         << kServerDecidesExpiry;
    // Never waits on the UI thread: a desktop without a notification server
    // costs a debug line when the error comes back, nothing more.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* done) {
        if (done->isError())
            debugLine("battery notice not shown: " + done->error().message().toStdString());
        // The watcher is freed after its reply; as a child of the notifier it also goes when the
        // notifier does.
        done->deleteLater();
    });
}

} // namespace vantorix::app
