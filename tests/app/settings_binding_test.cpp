#include "app/settings_binding.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "../online/loopback_server.h"
#include "main_wnd_fixture.h"
#include "ui/kit/find_control.h"
#include "ui/windows/set_wnd.h"

namespace vantorix {
namespace {

using testing::LoopbackServer;

// The main window with the mouse attached, its
// settings in a folder of the test's own and an update server on 127.0.0.1.
class SettingsBindingTest : public testing::MainWndFixture {
protected:
    SettingsBindingTest() : MainWndFixture("ms")
    {
        ::setenv("no_proxy", "127.0.0.1", 1);
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-settings-binding-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_config = pattern;
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        server.routes().Post("/api/updates", [this](const httplib::Request& request, httplib::Response& response) {
            // The version's value carries the body's terminating zero.
            keys.push_back(request.get_param_value("app_key") + " " + request.get_param_value("version").c_str());
            response.set_content("{}", "application/json");
        });
        server.start();
    }
    ~SettingsBindingTest() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_config, ignored);
    }

    void allowUpdates()
    {
        std::filesystem::create_directories(m_config / "Vantorix");
        std::ofstream(m_config / "Vantorix" / "settings.ini") << "[Update]\nAllowed=1\nServer=" << server.url() << "\n";
    }

    void clickSettings() { window->route({QStringLiteral("click"), QStringLiteral("setbtn")}); }

    std::filesystem::path m_config;
    LoopbackServer server;
    std::vector<std::string> keys;
};

TEST_F(SettingsBindingTest, GearOpensOneSettingsWindowThatAsksAboutWhatIsAttached)
{
    allowUpdates();
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto* settings = qobject_cast<ui::CSetWnd*>(QApplication::activeModalWidget());
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return settings->updatePage().list().windowStatus() !=
                                                 UpdateWindowStatus::Checking; }, 10000));
        // The gear again while the window is open: no second window.
        clickSettings();
        EXPECT_EQ(window->findChildren<ui::CSetWnd*>().size(), 1);
        inspected = true;
        settings->tryClose();
    });
    clickSettings();
    EXPECT_TRUE(inspected);
    // The attached mouse's firmware row and the program's row, each with its version.
    EXPECT_EQ(keys, (std::vector<std::string>{"ORBEX_1_QT72M01A_MS_1 105", "ORBEX_0_ALL_R40_BX6_BX5_1 1000"}));
}

// The tray menu's item opens the same window as the gear.
class TraySettingsTest : public testing::MainWndFixture {
protected:
    TraySettingsTest() : MainWndFixture("none", testing::Desktop{true, false}) {}
};

TEST_F(TraySettingsTest, TrayMenuSettingsItemOpensTheSettingsWindow)
{
    ASSERT_TRUE(waitFor([&] { return window->trayMenu() != nullptr; }));
    QAction* item = window->trayMenu()->findChild<QAction*>(QStringLiteral("setwnd_menu"));
    ASSERT_NE(item, nullptr);
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* settings = qobject_cast<ui::CSetWnd*>(QApplication::activeModalWidget());
        opened = settings != nullptr;
        if (settings)
            settings->tryClose();
    });
    item->trigger();
    EXPECT_TRUE(opened);
}

} // namespace
} // namespace vantorix
