#include "sdk_server_binding.h"

#include <QObject>

#include "app/main_wnd.h"
#include "platform/debug_line.h"
#include "platform/settings_store.h"
#include "sdkserver/device_controllers.h"
#include "sdkserver/sdk_server.h"
#include "sdkserver/sdk_server_settings.h"
#include "ui/kit/qt_dispatcher.h"

namespace vantorix::app {

namespace {

// What the devices may take at the end of the program to get their own
// lighting back (a keyboard's mode record is one write).
constexpr std::chrono::milliseconds kHandBackBound{1000};

} // namespace

std::unique_ptr<SdkServerBinding> SdkServerBinding::start(CMainWnd& window, bool requested,
                                                          std::optional<std::uint16_t> requestedPort)
{
    const sdk::SdkServerSetting setting = sdk::readSdkServerSetting(SettingsStore::user());
    if (!requested && !setting.enabled) {
        debugLine("lighting-client server: off (--sdk-server or [SdkServer] Enabled=1 turns it on)");
        return nullptr;
    }
    std::unique_ptr<SdkServerBinding> binding(
        new SdkServerBinding(window.deviceManager(), requestedPort.value_or(setting.port)));
    if (!binding->m_server->start())
        return nullptr; // the reason is on the debug lines
    QObject::connect(&window, &CMainWnd::devicesStopping, binding->m_context.get(),
                     [binding = binding.get()] { binding->stopBeforeDevices(); });
    return binding;
}

SdkServerBinding::SdkServerBinding(DeviceManager& devices, std::uint16_t port)
    : m_context(std::make_unique<QObject>()),
      m_uiThread(std::make_unique<ui::QtDispatcher>()),
      m_controllers(std::make_unique<sdk::DeviceControllers>(devices, *m_uiThread)),
      m_server(std::make_unique<sdk::SdkServer>(*m_controllers, sdk::SdkServerOptions{.port = port}))
{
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
