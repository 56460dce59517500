#include "sdk_server_binding.h"

#include <cstdio>

#include <QObject>
#include <QTimer>

#include "app/main_wnd.h"
#include "platform/debug_line.h"
#include "platform/settings_store.h"
#include "sdkserver/device_controllers.h"
#include "sdkserver/sdk_server.h"
#include "sdkserver/sdk_server_settings.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/qt_dispatcher.h"
#include "ui/kit/skin.h"

namespace vantorix::app {

namespace {

// What the devices may take at the end of the program to get their own
// lighting back (a keyboard's mode record is one write).
constexpr std::chrono::milliseconds kHandBackBound{1000};

// The language text of `key`, with its place holders filled.
QString textOf(const char* key, const QString& first, const QString& second = {})
{
    const ui::Skin* skin = ui::Skin::current();
    QString text = skin ? skin->texts().text(QString::fromLatin1(key)) : QString();
    if (text.isEmpty() || text == QLatin1String(key))
        text = QStringLiteral("%1 %2"); // without its text the message still names the port and the reason
    return second.isNull() ? text.arg(first) : text.arg(first, second);
}

} // namespace

std::unique_ptr<SdkServerBinding> SdkServerBinding::start(CMainWnd& window, const SdkServerRequest& request,
                                                          QString* problem)
{
    if (!request.badPort.isNull()) {
        debugLine("lighting-client server: off: --sdk-server= names no port");
        if (problem)
            *problem = textOf("sdk_server_bad_port_text", request.badPort);
        return nullptr;
    }
    const sdk::SdkServerSetting setting = sdk::readSdkServerSetting(SettingsStore::user());
    if (!request.requested && !setting.enabled) {
        debugLine("lighting-client server: off (--sdk-server or [SdkServer] Enabled=1 turns it on)");
        return nullptr;
    }
    const std::uint16_t port = request.port.value_or(setting.port);
    std::unique_ptr<SdkServerBinding> binding(new SdkServerBinding(window.deviceManager(), port, setting.idleTimeout));
    std::string error;
    if (!binding->m_server->start(&error)) {
        if (problem)
            *problem = textOf("sdk_server_not_started_text", QString::number(port), QString::fromStdString(error));
        return nullptr;
    }
    QObject::connect(&window, &CMainWnd::devicesStopping, binding->m_context.get(),
                     [binding = binding.get()] { binding->stopBeforeDevices(); });
    return binding;
}

SdkServerBinding::SdkServerBinding(DeviceManager& devices, std::uint16_t port, std::chrono::milliseconds idleTimeout)
    : m_context(std::make_unique<QObject>()),
      m_uiThread(std::make_unique<ui::QtDispatcher>()),
      m_controllers(std::make_unique<sdk::DeviceControllers>(devices, *m_uiThread)),
      m_server(std::make_unique<sdk::SdkServer>(*m_controllers,
                                                sdk::SdkServerOptions{.port = port, .idleTimeout = idleTimeout}))
{
}

void SdkServerBinding::tellProblem(CMainWnd& window, const QString& problem)
{
    std::fprintf(stderr, "vantorix: %s\n", problem.toLocal8Bit().constData());
    std::fflush(stderr);
    // Not before the event loop runs: the box would hold the start-up.
    QTimer::singleShot(0, &window, [&window, problem] {
        ui::ShowMessageBox(&window, QString(), problem, window.windowDpi(), ui::TextIs::Finished,
                           ui::MessageButtons::Notice);
    });
}

SdkServerBinding::~SdkServerBinding() = default;

void SdkServerBinding::stopBeforeDevices()
{
    // A keyboard left in its host-driven mode would keep it after the
    // program ends and report it as its setting at the next start.
    m_server->stop();
    if (!m_controllers->waitUntilSettled(kHandBackBound))
        debugLine("lighting-client server: a device did not take its own lighting back in time");
}

} // namespace vantorix::app
