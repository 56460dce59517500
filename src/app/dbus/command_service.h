#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "cli/program_forward.h"
#include "devices/device_work_queue.h"

namespace vantorix {
class CQuillonUSBDevice;
class DeviceManager;
class HidBackend;
} // namespace vantorix

namespace vantorix::ui {
class DeviceListView;
}

namespace vantorix::app {

// Runs the command-line tool's device commands for it, on this program's
// own device objects, so that while the program runs it alone talks to each
// device. Commands run one at a time on a thread of their own; each device
// use goes to that device's work queue, as the window's writes do, and the
// page (with what setShown adds) is refreshed afterwards, before the reply
// goes out. The UI thread never waits for a command. A command that has not
// finished within its bound is answered with an error and the next one
// runs; threads cannot be killed, so it runs out on its own.
class CommandService : public QObject {
public:
    using Reply = std::function<void(const cli::ForwardedRun& run)>;
    // Shows on the window what a command changed on `device` beyond the
    // page's refresh: lists the window keeps of its own (UI thread).
    using Shown = std::function<void(CQuillonUSBDevice& device)>;
    // Picks the device a command runs on (UI thread); null: none.
    using Finder = std::function<CQuillonUSBDevice*(DeviceManager& devices)>;

    // Well within the tool's own wait for the reply (60 s on the bus), so
    // the user reads why instead of a time-out.
    static constexpr std::chrono::milliseconds kCommandBound{45000};

    CommandService(DeviceManager& devices, HidBackend& backend, bool simulated, QObject* parent = nullptr,
                   std::chrono::milliseconds commandBound = kCommandBound);
    // Stops the command thread with the default bound; replies not yet sent
    // are never sent.
    ~CommandService() override;
    CommandService(const CommandService&) = delete;
    CommandService& operator=(const CommandService&) = delete;

    // Call on the UI thread. `reply` runs on the UI thread once the command
    // line has run; `client` names the caller in the debug line.
    void run(std::vector<std::string> arguments, const std::string& client, Reply reply);
    // Call before the first command.
    void setShown(Shown shown);

private:
    struct Shared;
    class DeviceWait;
    class Host;

    std::shared_ptr<Shared> m_shared;
    std::chrono::milliseconds m_commandBound;
    DeviceWorkQueue m_commands;
};

// What the window keeps of its own beside the device's model, read again
// for the page of the device a command changed: the profile bar's list and
// selection, and the macro page's list (an edit the user has not saved in
// the macro editor stays). Without it a later save from the window's copy
// would write back what the command had changed.
CommandService::Shown ReloadWindowLists(ui::DeviceListView& pages);

} // namespace vantorix::app
