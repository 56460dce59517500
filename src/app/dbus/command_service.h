#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "cli/program_forward.h"
#include "devices/device_work_queue.h"

namespace vantorix {
class DeviceManager;
class HidBackend;
} // namespace vantorix

namespace vantorix::app {

// Runs the command-line tool's device commands for it, on this program's
// own device objects, so that while the program runs it alone talks to each
// device. Commands run one at a time on a thread of their own; each device
// use goes to that device's work queue, as the window's writes do, and the
// page is refreshed afterwards. The UI thread never waits for a command.
class CommandService : public QObject {
public:
    using Reply = std::function<void(const cli::ForwardedRun& run)>;

    CommandService(DeviceManager& devices, HidBackend& backend, bool simulated, QObject* parent = nullptr);
    // Stops the command thread with the default bound; replies not yet sent
    // are never sent.
    ~CommandService() override;
    CommandService(const CommandService&) = delete;
    CommandService& operator=(const CommandService&) = delete;

    // Call on the UI thread. `reply` runs on the UI thread once the command
    // line has run; `client` names the caller in the debug line.
    void run(std::vector<std::string> arguments, const std::string& client, Reply reply);

private:
    struct Shared;
    class Host;

    std::shared_ptr<Shared> m_shared;
    DeviceWorkQueue m_commands;
};

} // namespace vantorix::app
