/*
 * Sets up and drives a device manager with a simulated keyboard in a test rig. The constructor
 * makes an empty temporary data folder for the process, a simulated backend with the given link
 * latency, and a manager whose event loop runs on its own thread. The manager calls back into
 * refreshRequested, which records the first keyboard whose channel is open and whose tables are
 * read, and wakes waitUntilReady. It also calls ledFrameShown, which passes each frame on to the
 * listener. The destructor stops the manager on the loop before quitting and joining the thread,
 * then deletes the folder.
 */
#include "keyboard_rig.h"

#include <unistd.h>

#include <string>

namespace vantorix::bench {

namespace {

// The keyboard's key tables were read: the first step of making it ready.
bool tablesRead(const CQuillonKeyboardDevice& keyboard)
{
    // Any key mapped to a slot counts as read; a table with every key unmapped still reads as not
    // read.
    for (std::size_t key = 0; key < CQuillonKeyboardDevice::kLogicalKeys; ++key)
        if (keyboard.keySlotOf(key) != CQuillonKeyboardDevice::kNoSlot)
            return true;
    return false;
}

} // namespace

KeyboardRig::KeyboardRig(std::chrono::microseconds linkLatency, sim::ReportLog log, std::string_view products)
    : m_dataRoot(std::filesystem::temp_directory_path() / ("vantorix-bench-" + std::to_string(::getpid())))
{
    // Clearing first means the folder always starts empty, even if one with this process id
    // already exists.
    std::filesystem::remove_all(m_dataRoot);
    std::filesystem::create_directories(m_dataRoot);
    m_backend = sim::SimulatedBackend::create(products, nullptr, log);
    m_backend->setLatency(linkLatency);

    DeviceManagerOptions options;
    options.userDataFolder = m_dataRoot;
    options.defaultDataFolder = VANTORIX_DEFAULT_DATA_SOURCE;
    m_manager = std::make_unique<DeviceManager>(*m_backend, m_loop, m_loop, options);
    m_manager->setListObserver(this);
    m_loopThread = std::thread([this] { m_loop.run(); });
    // Start goes through onLoop, so it runs on the loop's thread, and the constructor returns only
    // after it ran.
    onLoop([this] { m_manager->Start(); });
}

KeyboardRig::~KeyboardRig()
{
    // Dropping the listener and stopping the manager happen on the loop, before quit, so no frame
    // reaches the listener after this.
    onLoop([this] {
        m_frameListener = nullptr;
        m_manager->Stop();
    });
    m_loop.quit();
    m_loopThread.join();
    // The manager is released only after the join, when no loop task can touch it any more.
    m_manager.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_dataRoot, ignored);
}

bool KeyboardRig::waitUntilReady(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    {
        std::unique_lock lock(m_mutex);
        if (!m_readyChanged.wait_until(lock, deadline, [this] { return m_keyboard != nullptr; }))
            return false;
    }
    // The page is refreshed half-way through making the keyboard ready; the
    // rest has run once the loop takes the next task. The first status read
    // follows shortly; a measurement must not start in the middle of it.
    while (!m_keyboard->hasPowerStatus()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    onLoop([] {});
    return true;
}

bool KeyboardRig::waitUntilAllReady(std::size_t count, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    if (!waitUntilReady(bound))
        return false;
    for (;;) {
        std::size_t ready = 0;
        // The items are counted on the loop because the manager's state belongs to that thread.
        onLoop([this, &ready] {
            for (const DeviceListItem& item : m_manager->items())
                if (item.ready && item.device->channel().isOpen())
                    ++ready;
        });
        if (ready >= count)
            break;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    onLoop([] {});
    return true;
}

void KeyboardRig::setFrameListener(std::function<void()> listener)
{
    // Taking the listener by reference holds only because onLoop returns after the task ran.
    onLoop([this, &listener] { m_frameListener = std::move(listener); });
}

void KeyboardRig::refreshRequested(CQuillonUSBDevice& device)
{
    auto* keyboard = dynamic_cast<CQuillonKeyboardDevice*>(&device);
    // Other devices, closed channels and refreshes that come before the tables are read are all
    // ignored; only the first keyboard that passes is kept.
    if (!keyboard || !keyboard->channel().isOpen() || !tablesRead(*keyboard))
        return;
    std::lock_guard lock(m_mutex);
    if (!m_keyboard) {
        m_keyboard = keyboard;
        m_readyChanged.notify_all();
    }
}

void KeyboardRig::ledFrameShown(int /*item*/)
{
    if (m_frameListener)
        m_frameListener();
}

} // namespace vantorix::bench
