/*
 * Watches udev's netlink channel for hidraw device events, and lets the wait be interrupted
 * through an eventfd. openUdevChangeMonitor first checks for a running udev. It then builds the
 * context, a monitor filtered to the hidraw subsystem and the eventfd, and hands all three to
 * UdevChangeMonitor. Its wait polls both descriptors and reports a timeout, a wake or a change;
 * wake raises the eventfd counter so that a blocked wait returns.
 */
#include "udev_change_monitor.h"

#include <cerrno>
#include <cstdint>

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/unique_fd.h"

namespace vantorix {
namespace {

// Where a running udev daemon keeps its control socket.
constexpr char kUdevRunning[] = "/run/udev/control";

struct UdevDeleter {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
};

class UdevChangeMonitor final : public HidChangeMonitor {
public:
    UdevChangeMonitor(std::unique_ptr<udev, UdevDeleter> context, std::unique_ptr<udev_monitor, UdevDeleter> monitor,
                      UniqueFd wakeFd)
        : m_context(std::move(context)), m_monitor(std::move(monitor)), m_wakeFd(std::move(wakeFd))
    {
    }

    Wait wait(std::optional<std::chrono::milliseconds> timeout) override
    {
        pollfd fds[2] = {{udev_monitor_get_fd(m_monitor.get()), POLLIN, 0}, {m_wakeFd.get(), POLLIN, 0}};
        // Without a timeout, poll blocks until a descriptor is ready; an interrupted poll is
        // retried with the full timeout again.
        const int timeoutMs = timeout ? static_cast<int>(timeout->count()) : -1;
        int ready;
        do
            ready = ::poll(fds, 2, timeoutMs);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0)
            return Wait::TimedOut;
        // The wake is checked first: when both descriptors are ready, Woken is returned and the
        // queued udev events stay for the next call. Reading the eventfd clears its counter, so
        // several wake calls before this read yield one Woken.
        if (fds[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(m_wakeFd.get(), &count, sizeof count);
            return Wait::Woken;
        }
        // Everything queued is one change: the caller looks at all interfaces.
        while (udev_device* device = udev_monitor_receive_device(m_monitor.get()))
            udev_device_unref(device);
        return Wait::Changed;
    }

    void wake() override
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t put = ::write(m_wakeFd.get(), &one, sizeof one);
    }

private:
    // Declared before m_monitor, so members are destroyed in reverse order and the monitor is
    // unreferenced before its context.
    std::unique_ptr<udev, UdevDeleter> m_context;
    std::unique_ptr<udev_monitor, UdevDeleter> m_monitor;
    UniqueFd m_wakeFd;
};

// Fills why only when the caller passed one.
std::unique_ptr<HidChangeMonitor> refuse(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    return nullptr;
}

} // namespace

std::unique_ptr<HidChangeMonitor> openUdevChangeMonitor(std::string* why)
{
    // Without the daemon nothing would ever arrive on its channel.
    if (::access(kUdevRunning, F_OK) != 0)
        return refuse(why, "udev does not run here");
    std::unique_ptr<udev, UdevDeleter> context(udev_new());
    if (!context)
        return refuse(why, "udev cannot be reached");
    std::unique_ptr<udev_monitor, UdevDeleter> monitor(udev_monitor_new_from_netlink(context.get(), "udev"));
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0
        || udev_monitor_enable_receiving(monitor.get()) < 0)
        return refuse(why, "the udev monitor cannot be opened");
    UniqueFd wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wakeFd.valid())
        return refuse(why, "no event descriptor for the udev monitor");
    return std::make_unique<UdevChangeMonitor>(std::move(context), std::move(monitor), std::move(wakeFd));
}

} // namespace vantorix
