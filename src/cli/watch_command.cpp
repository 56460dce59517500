#include <csignal>
#include <cstdio>
#include <thread>

#include "cli/cli_commands.h"
#include "cli/interface_scan.h"
#include "devices/device_manager.h"
#include "platform/event_loop.h"
#include "platform/folders.h"

namespace vantorix::cli {
namespace {

const char* connectionOf(const CQuillonUSBDevice& device)
{
    return device.onReceiver() ? "receiver" : "cable";
}

// The product name --simulate uses for the connection the device is on: a
// keyboard or mouse on its receiver is named by the receiver.
std::string nameOf(const CQuillonUSBDevice& device)
{
    const DeviceIdentity& id = device.identity();
    std::string_view name = ProductNameOf(id.vendorId, id.productId, id.interfaceNumber);
    if (device.onReceiver() && id.linked) {
        if (const InterfaceMatchRow* receiver = DeviceCatalogue::matchRow(id.linkedRow))
            name = ProductNameOf(receiver->vendorId, receiver->productId, receiver->interfaceNumber);
    }
    return name.empty() ? device.kindName() : std::string(name);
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
            print("shown: %s #%d (%s)", nameOf(*item.device).c_str(), index, connectionOf(*item.device));
        else
            print("hidden: %s #%d", nameOf(*item.device).c_str(), index);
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
            print("current: %s #%d", nameOf(*current).c_str(), m_manager.itemOf(current));
    }

    void powerStatusChanged(CQuillonUSBDevice& device, const PowerStatusBytes& status) override
    {
        const bool pad = device.kind() == DeviceKind::MousePad;
        const std::string phone = pad ? std::string(" phone=") + PhoneTypeName(status[kStatusPhone]) : "";
        // Only a device that can also be reached through a receiver has a
        // battery; the others (pad, headset) report a charge of 0 that
        // means nothing.
        if (!device.wirelessCapable() && !device.identity().linked) {
            print("power: %s #%d battery=none (on its cable)%s", nameOf(device).c_str(), m_manager.itemOf(&device),
                  phone.c_str());
            return;
        }
        print("power: %s #%d battery=%d%% state=%s receiver=%s%s", nameOf(device).c_str(), m_manager.itemOf(&device),
              status[kStatusBattery], PowerStateName(status[kStatusPowerState]),
              status[kStatusOnReceiver] ? "yes" : "no", phone.c_str());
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

int RunWatch(const CliOptions& options, HidBackend* backend)
{
    // What the device list cannot tell: nothing supported is attached, or
    // something is but may not be opened.
    if (const auto scan = ScanInterfaces(*backend)) {
        if (scan->interfaces.empty() && scan->failures.empty())
            std::printf("%s\n", kNoDeviceText);
        if (const std::string advice = AccessAdvice(*scan); !advice.empty())
            std::fprintf(stderr, "vantorix-cli: %s\n", advice.c_str());
        std::fflush(stdout);
    }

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
        DeviceManager manager(*backend, loop, loop, DeviceManagerOptions{UserDataFolder()});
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
