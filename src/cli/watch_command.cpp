#include <csignal>
#include <cstdio>
#include <thread>

#include "cli/cli_commands.h"
#include "devices/device_manager.h"
#include "platform/event_loop.h"
#include "platform/folders.h"

namespace vantorix::cli {
namespace {

const char* connectionOf(const CQuillonUSBDevice& device)
{
    return device.onReceiver() ? "receiver" : "cable";
}

// Prints what a user would see change in the device list, one line a change.
class WatchPrinter final : public DeviceListObserver {
public:
    explicit WatchPrinter(DeviceManager& manager) : m_manager(manager) {}

    void itemChanged(int index) override
    {
        const DeviceListItem& item = m_manager.items()[index];
        if (m_shown.size() <= static_cast<std::size_t>(index))
            m_shown.resize(index + 1, false);
        if (m_shown[index] == item.shown)
            return;
        m_shown[index] = item.shown;
        if (item.shown)
            print("shown: %s #%d (%s)", item.nameText.c_str(), index, connectionOf(*item.device));
        else
            print("hidden: %s #%d", item.nameText.c_str(), index);
    }

    void listChanged() override
    {
        if (m_manager.noDeviceHintVisible() != m_hint) {
            m_hint = m_manager.noDeviceHintVisible();
            if (m_hint)
                print("no device linked");
        }
        const CQuillonUSBDevice* current = m_manager.CurrentDevice();
        if (current == m_current)
            return;
        m_current = current;
        if (current)
            print("current: %s #%d", current->kindName().c_str(), m_manager.itemOf(current));
    }

    void powerStatusChanged(CQuillonUSBDevice& device, const PowerStatusBytes& status) override
    {
        const bool pad = device.kind() == DeviceKind::MousePad;
        print("power: %s #%d battery=%d%% state=%s receiver=%s%s%s", device.kindName().c_str(),
              m_manager.itemOf(&device), status[kStatusBattery], PowerStateName(status[kStatusPowerState]),
              status[kStatusOnReceiver] ? "yes" : "no", pad ? " phone=" : "",
              pad ? PhoneTypeName(status[kStatusPhone]) : "");
    }

private:
    template <typename... Args>
    void print(const char* format, Args... args)
    {
        std::printf(format, args...);
        std::printf("\n");
        std::fflush(stdout);
    }

    DeviceManager& m_manager;
    std::vector<bool> m_shown;
    bool m_hint = false;
    const CQuillonUSBDevice* m_current = nullptr;
};

} // namespace

int RunWatch(HidBackend& backend, const CliOptions& options)
{
    // Ctrl-C and termination end the loop on a thread of their own, since a
    // signal handler may not touch the loop.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    EventLoop loop;
    std::thread signalWaiter([&] {
        int received = 0;
        sigwait(&signals, &received);
        loop.quit();
    });

    {
        DeviceManager manager(backend, loop, loop, DeviceManagerOptions{UserDataFolder()});
        WatchPrinter printer(manager);
        manager.setListObserver(&printer);
        manager.Start();
        printer.listChanged();
        if (options.seconds)
            loop.startTimer(std::chrono::milliseconds(static_cast<long long>(*options.seconds * 1000)),
                            TimerRepeat::Once, [&] { loop.quit(); });
        loop.run();
        manager.setListObserver(nullptr);
        manager.Stop();
    }
    pthread_kill(signalWaiter.native_handle(), SIGUSR1);
    signalWaiter.join();
    return 0;
}

} // namespace vantorix::cli
