// The main window on a desk of two monitors: a small one that keeps the
// window at 1x and a 1600 x 1000 one that takes it to 1.5x.
#include "main_wnd_fixture.h"

#include <fstream>

#include <QAbstractButton>
#include <QScreen>
#include <QWindow>

#include "ui/kit/find_control.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/mp_device_power_ui.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

constexpr QRect kSmallScreen{0, 0, 1366, 768};
constexpr QRect kLargeScreen{1366, 0, 1600, 1000};

// The offscreen desktop reads its monitors from a file named on its
// platform argument; it must be in place before the application starts.
const bool g_twoScreens = [] {
    const std::string path = std::string(VANTORIX_BUILD_DIR) + "/tests/two_screens.json";
    std::ofstream(path) << R"({"screens": [
        {"name": "small", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "large", "x": 1366, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + path.c_str());
    return true;
}();

QScreen* screenAt(const QRect& geometry)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry() == geometry)
            return screen;
    return nullptr;
}

class MainWndScaleTest : public MainWndFixture {
protected:
    MainWndScaleTest() : MainWndFixture("kb-b") {}

    void moveTo(const QRect& geometry)
    {
        QScreen* screen = screenAt(geometry);
        ASSERT_NE(screen, nullptr);
        window->windowHandle()->setScreen(screen);
        ASSERT_TRUE(waitFor([&] { return window->screen() == screen; }));
    }

    // A fixed size of every page, list entry and power item, as the window shows them.
    static int sideOf(const QWidget* root, const char* name)
    {
        const QWidget* control = ui::findControl(root, QLatin1String(name));
        return control ? control->minimumHeight() : -1;
    }

    void expectEveryPartAt(double scale)
    {
        const auto& items = window->deviceManager().items();
        ui::DeviceListView& list = window->deviceList();
        for (int item = 0; item < static_cast<int>(items.size()); ++item) {
            if (!items[item].shown)
                continue;
            const std::string kind = items[item].device->kindName();
            EXPECT_EQ(sideOf(list.page(item), "profile_fun_spread_btn"), qRound(28 * scale)) << kind;
            EXPECT_EQ(sideOf(list.page(item), "device_select_next"), qRound(28 * scale)) << kind;
            EXPECT_EQ(sideOf(list.page(item), "deng_Op_tab"), qRound(32 * scale)) << kind;
            EXPECT_EQ(sideOf(list.option(item), "device_select"), qRound(56 * scale)) << kind;
            EXPECT_EQ(list.option(item)->font().pixelSize(), window->font().pixelSize()) << kind;
        }
    }
};

} // namespace

TEST_F(MainWndScaleTest, DevicesPluggedAfterStartUpScaleLikeTheRest)
{
    moveTo(kLargeScreen);
    ASSERT_EQ(window->windowDpi(), 144);
    for (const char* product : {"ms", "pad", "hs"})
        ASSERT_TRUE(sim->plug(product));
    ASSERT_TRUE(waitFor([&] {
        int shown = 0;
        for (const auto& item : window->deviceManager().items())
            shown += item.shown;
        return shown == 4;
    }));
    // A page made on arrival is scaled once it has been laid out: give the
    // window its turn.
    waitFor([&] {
        const auto& items = window->deviceManager().items();
        for (int item = 0; item < static_cast<int>(items.size()); ++item)
            if (items[item].shown && sideOf(window->deviceList().page(item), "deng_Op_tab") != qRound(32 * 1.5))
                return false;
        return true;
    });
    expectEveryPartAt(1.5);

    // Every page at 1.5x, for a look.
    const auto& items = window->deviceManager().items();
    for (int item = 0; item < static_cast<int>(items.size()); ++item) {
        if (!items[item].shown)
            continue;
        window->deviceList().option(item)->selectButton()->click();
        const QString name = QString::fromStdString(items[item].device->kindName());
        EXPECT_TRUE(window->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-1.5x-%1.png")).arg(name)));
    }
}

TEST_F(MainWndScaleTest, MovingToAnotherScreenRunsTheScaleRuleAndCentresOnIt)
{
    struct Case {
        QRect screen;
        int dpi;
    };
    for (const Case& c : {Case{kLargeScreen, 144}, Case{kSmallScreen, 96}, Case{kLargeScreen, 144}}) {
        moveTo(c.screen);
        EXPECT_EQ(window->windowDpi(), c.dpi);
        EXPECT_TRUE(c.screen.contains(window->frameGeometry().center())) << "centred on its own screen";
        EXPECT_EQ(window->size(), QSize(900, 650) * (c.dpi / 96.0));
        expectEveryPartAt(c.dpi / 96.0);
    }
}
