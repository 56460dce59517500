#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include <QTest>

#include <gtest/gtest.h>

#include "app/main_wnd.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/skin.h"
#include "test_locations.h"

namespace vantorix::testing {

// The desktop the window meets: whether it has a notification area (the
// offscreen desktop has none of its own) and whether the window should
// start in it.
struct Desktop {
    bool notificationArea = false;
    bool startHidden = false;
};

// The main window on the simulated devices, with the project's skin.
class MainWndFixture : public ::testing::Test {
protected:
    // `simulatorMemory`: where the simulated devices keep their memory, as
    // in the demo; in memory only when not given. `windowBackend`: what the
    // window finds its devices through, when not the simulator itself.
    explicit MainWndFixture(const char* products = "none", Desktop desktop = {},
                            std::optional<std::filesystem::path> simulatorMemory = std::nullopt,
                            HidBackend* windowBackend = nullptr)
        : sim(sim::SimulatedBackend::create(products, nullptr, sim::ReportLog::Keep, simulatorMemory)),
          notificationArea(desktop.notificationArea)
    {
        // Each test process has profiles of its own: CTest runs window tests
        // side by side, and one's saves must not land in another's files.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dataFolder.string()));
        skin = std::make_unique<ui::Skin>(QString::fromUtf8(VANTORIX_SKIN_DIR));
        ui::Skin::setCurrent(skin.get());
        ui::registerControls(skin->controls());
        skin->texts().load(QStringLiteral("lan_en.xml"));
        qApp->setStyleSheet(skin->styleSheet());
        app::MainWndOptions options;
        options.simulated = true;
        // A test program has no default data beside it: the devices take the project's.
        options.defaultDataFolder = VANTORIX_DEFAULT_DATA_DIR;
        options.startHidden = desktop.startHidden;
        options.discoveryInterval = std::chrono::milliseconds(5);
        options.notificationArea = [this] { return notificationArea; };
        options.trayWatchInterval = std::chrono::milliseconds(5);
        window = std::make_unique<app::CMainWnd>(*skin, windowBackend ? *windowBackend : *sim, options);
        window->show();
    }
    ~MainWndFixture() override
    {
        window.reset();
        ui::Skin::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dataFolder, ignored);
    }

    // Lets the event loop run until the condition holds (bounded).
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    const std::filesystem::path dataFolder =
        std::filesystem::temp_directory_path() / ("vantorix-window-test-" + std::to_string(::getpid()));
    std::unique_ptr<sim::SimulatedBackend> sim;
    bool notificationArea;
    std::unique_ptr<ui::Skin> skin;
    std::unique_ptr<app::CMainWnd> window;
};

} // namespace vantorix::testing
