#pragma once

#include <cstdint>
#include <memory>
#include <optional>

class QObject;

namespace vantorix {
class DeviceManager;
} // namespace vantorix

namespace vantorix::ui {
class QtDispatcher;
} // namespace vantorix::ui

namespace vantorix::sdk {
class DeviceControllers;
class SdkServer;
} // namespace vantorix::sdk

namespace vantorix::app {

class CMainWnd;

// The lighting-client server of the running program, when the user asked for
// it: by the command line (a port, or the setting's port) or by the
// "[SdkServer]" setting. Lives on the UI thread, shorter than the window
// whose devices it drives; it stops, and the devices get their own lighting
// back, before the devices stop.
class SdkServerBinding {
public:
    // Nothing when the server is off; otherwise listening, or told why not
    // on the debug lines.
    static std::unique_ptr<SdkServerBinding> start(CMainWnd& window, bool requested,
                                                   std::optional<std::uint16_t> requestedPort);
    ~SdkServerBinding();

private:
    SdkServerBinding(DeviceManager& devices, std::uint16_t port);
    void stopBeforeDevices();

    // In this order, so the server (and with it every client) ends first.
    std::unique_ptr<QObject> m_context; // ends the window's connection with the binding
    std::unique_ptr<ui::QtDispatcher> m_uiThread;
    std::unique_ptr<sdk::DeviceControllers> m_controllers;
    std::unique_ptr<sdk::SdkServer> m_server;
};

} // namespace vantorix::app
