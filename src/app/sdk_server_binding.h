#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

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

// What the command line asked of the server.
struct SdkServerRequest {
    bool requested = false;            // --sdk-server, with or without a port
    std::optional<std::uint16_t> port; // --sdk-server=PORT
    QString badPort;                   // --sdk-server=X where X is no port
};

// The lighting-client server of the running program, when the user asked for
// it: by the command line (a port, or the setting's port) or by the
// "[SdkServer]" setting. Lives on the UI thread, shorter than the window
// whose devices it drives; it stops, and the devices get their own lighting
// back, before the devices stop.
class SdkServerBinding {
public:
    // Nothing when the server is off; otherwise listening. When the user
    // asked for it and it cannot listen (no port given where one belongs,
    // the port taken), `problem` gets why, in the window's language.
    static std::unique_ptr<SdkServerBinding> start(CMainWnd& window, const SdkServerRequest& request,
                                                   QString* problem = nullptr);
    // Tells the user a problem of start(): on standard error at once, and in
    // the program's message box once the event loop runs.
    static void tellProblem(CMainWnd& window, const QString& problem);
    ~SdkServerBinding();

private:
    SdkServerBinding(DeviceManager& devices, std::uint16_t port, std::chrono::milliseconds idleTimeout);
    void stopBeforeDevices();

    // In this order, so the server (and with it every client) ends first.
    std::unique_ptr<QObject> m_context; // ends the window's connection with the binding
    std::unique_ptr<ui::QtDispatcher> m_uiThread;
    std::unique_ptr<sdk::DeviceControllers> m_controllers;
    std::unique_ptr<sdk::SdkServer> m_server;
};

} // namespace vantorix::app
