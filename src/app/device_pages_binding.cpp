#include "device_pages_binding.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "app/game_event_bus.h"
#include "app/main_wnd.h"
#include "devices/device_manager.h"
#include "ui/kit/qt_timer_service.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_page_view.h"

namespace vantorix::app {
namespace {

// The primary screen as the settings records carry it, taken once.
ScreenSize primaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize size = screen->geometry().size() * screen->devicePixelRatio();
    return {size.width(), size.height()};
}

} // namespace

DevicePagesBinding::DevicePagesBinding(CMainWnd& window, DeviceManager& devices, ui::DeviceListView& list)
    : QObject(&window), m_devices(devices), m_list(list), m_timers(std::make_unique<ui::QtTimerService>())
{
    ui::PageContext context;
    context.screen = primaryScreenSize();
    context.messageOwner = &window;
    context.windowDpi = [&window] { return window.windowDpi(); };
    context.sameMode = [this](const LightChange& change) { runSameMode(change.setting); };
    m_list.setPageContext(context);

    m_gameEvents = std::make_unique<GameEventLighting>(*m_timers, [this]() -> std::optional<GameEventTarget> {
        ui::DevicePageView* page = currentPage();
        if (!page)
            return std::nullopt;
        // The restore comes five seconds later: the page may be gone by then.
        const QPointer<ui::DevicePageView> guarded(page);
        return GameEventTarget{page, [guarded]() -> LightEditor* { return guarded ? &guarded->lightEditor() : nullptr; },
                               [guarded](const LightChange& change) {
                                   if (guarded)
                                       guarded->runLightChange(change);
                               }};
    });
    m_bus = new GameEventBus([this](int phase, int effect) { m_gameEvents->onGameEvent(phase, effect); }, this);
}

DevicePagesBinding::~DevicePagesBinding() = default;

void DevicePagesBinding::runSameMode(const LightSetting& shown)
{
    CQuillonUSBDevice* current = m_devices.CurrentDevice();
    if (!current)
        return;
    // The panel's setting: a change just made may still be on its way to the device.
    const std::optional<SameModePlan> plan = PlanSameMode(current->objectKind(), shown, m_devices.devices());
    if (!plan)
        return;
    SynchronisedLighting& sync = m_devices.synchronisedLighting();
    sync.follow(plan->effect, plan->kept);
    for (const SameModeTarget& target : plan->targets) {
        ui::DevicePageView* page = m_list.pageOf(target.device);
        if (!page)
            continue;
        // In line with the device's other lighting work: a change still
        // waiting there would otherwise clear the flag after it was set. Each
        // device keeps the effect as its own setting too.
        page->runLightChange({{LightStep::Follow, LightStep::SetLightSetting, LightStep::SaveProfile,
                               LightStep::ApplyProfile, LightStep::WriteSettings},
                              target.setting,
                              target.device->GetAudioLightSetting()});
        target.device->work().post([&sync] { sync.wake(); });
    }
}

ui::DevicePageView* DevicePagesBinding::currentPage() const
{
    CQuillonUSBDevice* device = m_devices.CurrentDevice();
    return device ? m_list.pageOf(device) : nullptr;
}

} // namespace vantorix::app
