#pragma once

#include <memory>

#include <QObject>

#include "lighting/game_event_lighting.h"

namespace vantorix {
class DeviceManager;
}

namespace vantorix::ui {
class DeviceListView;
class DevicePageView;
class QtTimerService;
} // namespace vantorix::ui

namespace vantorix::app {

class CMainWnd;
class GameEventBus;

// Binds the device pages to the window they are shown in: the screen size
// their records carry, the window that tells their failures, and the game
// events, which change the lighting of the current device's page for a
// while; and "same mode", which puts every device on the current effect.
class DevicePagesBinding : public QObject {
    Q_OBJECT
public:
    DevicePagesBinding(CMainWnd& window, DeviceManager& devices, ui::DeviceListView& list);
    ~DevicePagesBinding() override;

    // The page of the current device; null when there is none.
    ui::DevicePageView* currentPage() const;
    GameEventLighting& gameEvents() { return *m_gameEvents; }

private:
    // "Same mode": every attached device takes the current device's effect
    // and follows the synchronised animation.
    void runSameMode(const LightSetting& shown);

    DeviceManager& m_devices;
    ui::DeviceListView& m_list;
    // Its own timers: the binding is a child of the window and goes after
    // the window's members.
    std::unique_ptr<ui::QtTimerService> m_timers;
    std::unique_ptr<GameEventLighting> m_gameEvents;
    GameEventBus* m_bus = nullptr;
};

} // namespace vantorix::app
