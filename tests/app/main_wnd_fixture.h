#pragma once

#include <memory>

#include <QTest>

#include <gtest/gtest.h>

#include "app/main_wnd.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/skin.h"

namespace vantorix::testing {

// The main window on the simulated devices, with the project's skin.
class MainWndFixture : public ::testing::Test {
protected:
    explicit MainWndFixture(const char* products = "none") : sim(sim::SimulatedBackend::create(products))
    {
        qputenv("XDG_DATA_HOME", QByteArray(VANTORIX_BUILD_DIR "/tests/app-data"));
        skin = std::make_unique<ui::Skin>(QStringLiteral(VANTORIX_SKIN_DIR));
        ui::Skin::setCurrent(skin.get());
        ui::registerControls(skin->controls());
        skin->texts().load(QStringLiteral("lan_en.xml"));
        qApp->setStyleSheet(skin->styleSheet());
        app::MainWndOptions options;
        options.simulated = true;
        options.startHidden = false;
        options.discoveryInterval = std::chrono::milliseconds(5);
        window = std::make_unique<app::CMainWnd>(*skin, *sim, options);
        window->show();
    }
    ~MainWndFixture() override
    {
        window.reset();
        ui::Skin::setCurrent(nullptr);
    }

    // Lets the event loop run until the condition holds (bounded).
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    std::unique_ptr<sim::SimulatedBackend> sim;
    std::unique_ptr<ui::Skin> skin;
    std::unique_ptr<app::CMainWnd> window;
};

} // namespace vantorix::testing
