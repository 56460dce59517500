#include "app/dbus/command_service.h"

#include <future>
#include <mutex>
#include <optional>

#include "devices/device_manager.h"
#include "platform/debug_line.h"

namespace vantorix::app {

// What the command thread shares with the UI thread; it stays as long as
// either needs it, also on a command thread that overran its stop bound.
struct CommandService::Shared {
    std::mutex lock;
    QObject* context = nullptr; // the service, on the UI thread; null once it has gone
    DeviceManager& devices;
    HidBackend& backend;
    bool simulated;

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

} // namespace

class CommandService::Host final : public cli::DeviceHost {
public:
    explicit Host(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    HidBackend& backend() override { return m_shared->backend; }
    bool simulated() const override { return m_shared->simulated; }

    std::optional<int> runOnDevice(const DeviceIdentity& owner, const cli::DeviceUse& use) override
    {
        // Kept by the jobs below: a job that is dropped (the device or the
        // service went) breaks the promise, which ends the wait.
        auto result = std::make_shared<std::promise<std::optional<int>>>();
        std::future<std::optional<int>> done = result->get_future();
        std::shared_ptr<Shared> shared = m_shared;
        shared->toUi([shared, owner, &use, result] {
            CQuillonUSBDevice* device = findOpenDevice(shared->devices, owner);
            if (!device) {
                result->set_value(std::nullopt);
                return;
            }
            device->work().post([shared, device, &use, result] {
                std::optional<int> ran;
                {
                    // As the window's own writes: the page reads the model
                    // only between them.
                    std::lock_guard model(device->modelLock());
                    ran = use(*device);
                }
                // `use` belongs to the waiting thread: not touched after this.
                result->set_value(ran);
                shared->toUi([shared, device] {
                    if (stillListed(shared->devices, device))
                        device->RefreshPage();
                });
            });
        });
        // No time bound: `use` lives on this thread's stack until it has run
        // or was dropped, and each device request is bounded by itself.
        try {
            return done.get();
        } catch (const std::future_error&) {
            return std::nullopt;
        }
    }

private:
    std::shared_ptr<Shared> m_shared;
};

CommandService::CommandService(DeviceManager& devices, HidBackend& backend, bool simulated, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>(this, devices, backend, simulated))
{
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
    const auto posted = m_commands.post([shared, arguments = std::move(arguments), reply] {
        Host host(shared);
        cli::ForwardedRun run = cli::RunForwardedCli(arguments, host);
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

} // namespace vantorix::app
