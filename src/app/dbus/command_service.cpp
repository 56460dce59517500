#include "app/dbus/command_service.h"

#include <chrono>
#include <future>
#include <mutex>
#include <optional>

#include <QTimer>

#include "devices/device_manager.h"
#include "cli/cli_commands.h"
#include "platform/debug_line.h"
#include "platform/worker.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/device_profile_ui.h"
#include "ui/pages/macro_control_ui.h"

namespace vantorix::app {

// What the command thread shares with the UI thread; it stays as long as
// either needs it, also on a command thread that overran its stop bound.
struct CommandService::Shared {
    std::mutex lock;
    QObject* context = nullptr; // the service, on the UI thread; null once it has gone
    DeviceManager& devices;
    HidBackend& backend;
    bool simulated;
    CommandService::Shown shown; // set on the UI thread before any command runs

    Shared(QObject* service, DeviceManager& manager, HidBackend& interfaces, bool demo)
        : context(service), devices(manager), backend(interfaces), simulated(demo)
    {
    }

    // Queues `task` for the UI thread; dropped once the service has gone.
    void toUi(std::function<void()> task)
    {
        std::lock_guard guard(lock);
        if (context)
            QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
    }
};

namespace {

// The open device object known by `owner`'s cable identity (UI thread).
CQuillonUSBDevice* findOpenDevice(DeviceManager& devices, const DeviceIdentity& owner)
{
    for (const DeviceListItem& item : devices.items()) {
        CQuillonUSBDevice* device = item.device;
        if (!device)
            continue;
        const DeviceIdentity& id = device->identity();
        if (id.vendorId == owner.vendorId && id.productId == owner.productId
            && id.interfaceNumber == owner.interfaceNumber && device->channel().isOpen())
            return device;
    }
    return nullptr;
}

bool stillListed(DeviceManager& devices, const CQuillonUSBDevice* device)
{
    return devices.itemOf(device) >= 0;
}

// A device the program is still opening (its first discovery pass not over,
// or found and not read yet) is waited for, on the manager's readiness
// notices, up to this bound; then the command runs on what is there.
constexpr std::chrono::seconds kReadyWait{15};

bool readyFor(DeviceManager& devices, const CQuillonUSBDevice* device)
{
    const int item = devices.itemOf(device);
    return item >= 0 && devices.items()[static_cast<std::size_t>(item)].ready;
}

} // namespace

// One command waiting on the UI thread for its device to be ready: it looks
// at each readiness notice of the device manager, and settles once (on the
// ready device, on a device that is not there, or when the bound passed).
class CommandService::DeviceWait : public std::enable_shared_from_this<DeviceWait> {
public:
    enum class Bound { Running, Passed };

    DeviceWait(std::shared_ptr<Shared> shared, const Finder& find, const cli::DeviceUse& use,
               std::shared_ptr<std::promise<std::optional<int>>> result)
        : m_shared(std::move(shared)), m_find(find), m_use(use), m_result(std::move(result))
    {
    }

    void look() { settle(Bound::Running); }

    // Runs the command on the device if it is ready (or the bound passed),
    // ends it if the device is not there, else waits for the next notice.
    void settle(Bound bound);

private:
    void runOn(CQuillonUSBDevice* device);

    std::shared_ptr<Shared> m_shared;
    bool m_settled = false;
    // Both belong to the waiting command thread: not touched once settled.
    const Finder& m_find;
    const cli::DeviceUse& m_use;
    std::shared_ptr<std::promise<std::optional<int>>> m_result;
};

void CommandService::DeviceWait::settle(Bound bound)
{
    if (m_settled)
        return;
    DeviceManager& devices = m_shared->devices;
    CQuillonUSBDevice* device = m_find(devices);
    const bool opening = device ? !readyFor(devices, device) : devices.firstPassPending();
    if (opening && bound == Bound::Running) {
        devices.whenReadinessChanges([self = shared_from_this()] { self->look(); });
        return;
    }
    m_settled = true;
    if (!device) {
        m_result->set_value(std::nullopt);
        return;
    }
    runOn(device);
}

void CommandService::DeviceWait::runOn(CQuillonUSBDevice* device)
{
    device->work().post([shared = m_shared, device, &use = m_use, result = m_result] {
        std::optional<int> ran;
        {
            // As the window's own writes: the page reads the model only
            // between them.
            std::lock_guard model(device->modelLock());
            ran = use(*device);
        }
        // Queued before the reply is: the window shows the change by the
        // time the client hears of it.
        shared->toUi([shared, device] {
            if (!stillListed(shared->devices, device))
                return;
            device->RefreshPage();
            if (shared->shown)
                shared->shown(*device);
        });
        // `use` belongs to the waiting thread: not touched after this.
        result->set_value(ran);
    });
}

class CommandService::Host final : public cli::DeviceHost {
public:
    explicit Host(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    HidBackend& backend() override { return m_shared->backend; }
    bool simulated() const override { return m_shared->simulated; }

    std::optional<int> runOnDevice(const DeviceIdentity& owner, const cli::DeviceUse& use) override
    {
        return runOn([owner](DeviceManager& devices) { return findOpenDevice(devices, owner); }, use);
    }

    std::optional<int> runOnDeviceObject(const CQuillonUSBDevice* wanted, const cli::DeviceUse& use) override
    {
        return runOn(
            [wanted](DeviceManager& devices) -> CQuillonUSBDevice* {
                const int item = devices.itemOf(wanted);
                if (item < 0)
                    return nullptr;
                CQuillonUSBDevice* device = devices.items()[static_cast<std::size_t>(item)].device;
                return device && device->channel().isOpen() ? device : nullptr;
            },
            use);
    }

    std::optional<int> runOnDeviceList(const std::function<int(DeviceManager&)>& use) override
    {
        auto result = std::make_shared<std::promise<std::optional<int>>>();
        std::future<std::optional<int>> done = result->get_future();
        std::shared_ptr<Shared> shared = m_shared;
        // `use` is only touched while this thread waits for it.
        shared->toUi([shared, &use, result] { result->set_value(use(shared->devices)); });
        return wait(done);
    }

private:
    // A dropped job (the device or the service went) breaks its promise,
    // which ends the wait.
    static std::optional<int> wait(std::future<std::optional<int>>& done)
    {
        try {
            return done.get();
        } catch (const std::future_error&) {
            return std::nullopt;
        }
    }

    // Runs `use` on the device `find` picks on the UI thread, on that
    // device's work queue, once the device is ready; then the window shows
    // what it changed.
    std::optional<int> runOn(const Finder& find, const cli::DeviceUse& use)
    {
        auto result = std::make_shared<std::promise<std::optional<int>>>();
        std::future<std::optional<int>> done = result->get_future();
        std::shared_ptr<Shared> shared = m_shared;
        // `find` and `use` are only touched while this thread waits.
        shared->toUi([shared, &find, &use, result] {
            auto waiting = std::make_shared<DeviceWait>(shared, find, use, result);
            QTimer::singleShot(kReadyWait, shared->context,
                               [waiting] { waiting->settle(DeviceWait::Bound::Passed); });
            waiting->look();
        });
        // No time bound here: `use` lives on this thread's stack until it
        // has run or was dropped, and each device request is bounded by itself.
        return wait(done);
    }

    std::shared_ptr<Shared> m_shared;
};

CommandService::CommandService(DeviceManager& devices, HidBackend& backend, bool simulated, QObject* parent,
                               std::chrono::milliseconds commandBound)
    : QObject(parent), m_shared(std::make_shared<Shared>(this, devices, backend, simulated)),
      m_commandBound(commandBound)
{
}

void CommandService::setShown(Shown shown)
{
    m_shared->shown = std::move(shown);
}

CommandService::~CommandService()
{
    {
        std::lock_guard guard(m_shared->lock);
        m_shared->context = nullptr;
    }
    m_commands.stop();
}

void CommandService::run(std::vector<std::string> arguments, const std::string& client, Reply reply)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += " " + argument;
    debugLinef("the command-line tool (%s) asks the program to run:%s", client.c_str(), line.c_str());
    std::shared_ptr<Shared> shared = m_shared;
    const auto posted = m_commands.post([shared, arguments = std::move(arguments), reply, bound = m_commandBound] {
        // The command owns what it uses, so that it may run on after its
        // bound while the next command runs.
        auto finished = std::make_shared<std::promise<cli::ForwardedRun>>();
        std::future<cli::ForwardedRun> done = finished->get_future();
        Worker command;
        command.start(
            [shared, arguments, finished](const StopEvent&) {
                Host host(shared);
                finished->set_value(cli::RunForwardedCli(arguments, host));
            },
            "cli command");
        cli::ForwardedRun run;
        if (done.wait_for(bound) == std::future_status::ready) {
            run = done.get();
            command.stop();
        } else {
            command.stop(std::chrono::milliseconds(0));
            run.exitCode = cli::kExitFailed;
            run.err = "vantorix-cli: the program could not finish the command within "
                      + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(bound).count())
                      + " s (a device or a file did not answer); it was given up\n";
        }
        debugLinef("the command-line tool's command ended with exit code %d%s", run.exitCode,
                   run.declined ? " (declined: the program holds devices of the other kind)" : "");
        shared->toUi([reply, run = std::move(run)] { reply(run); });
    });
    if (posted == DeviceWorkQueue::Posted::Refused) {
        cli::ForwardedRun refused;
        refused.err = "vantorix-cli: the program is closing\n";
        reply(refused);
    }
}

CommandService::Shown ReloadWindowLists(ui::DeviceListView& pages)
{
    return [&pages](CQuillonUSBDevice& device) {
        ui::DevicePageView* page = pages.pageOf(&device);
        if (!page)
            return;
        if (ui::CDeviceProfileUI* bar = ui::CDeviceProfileUI::of(page))
            bar->load();
        if (ui::CMacroControlUI* macros = page->macroControl())
            macros->LoadList();
    };
}

} // namespace vantorix::app
