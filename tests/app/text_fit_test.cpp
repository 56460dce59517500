// Every text the window and its small windows show fits its control, and no
// two controls cover one another: on every tab of every device page and in
// every dialog, at 1x on a 1366 x 768 monitor and at 1.5x on a 1600 x 1000
// one, in English and in Chinese. The pictures looked at are kept in the
// build folder's "text-fit".
#include "device_pages_fixture.h"
#include "text_fit_check.h"

#include <fstream>

#include <QDir>
#include <QScreen>
#include <QWindow>

#include "lighting/audio_style_set.h"
#include "lighting/colour_options.h"
#include "ui/controls/about_wnd.h"
#include "ui/pages/keyboard_screen_view.h"
#include "ui/windows/color_select_wnd.h"
#include "ui/windows/music_wnd.h"
#include "ui/windows/set_wnd.h"
#include "ui/windows/skin_frame.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

// geometry must equal one screen's geometry for moveTo to find it; dpi is what windowDpi must
// report once the window is on that screen.
struct Monitor {
    QRect geometry;
    int dpi;
    const char* name;
};
// The geometries match the two screens written to the offscreen configuration below.
constexpr Monitor kMonitors[] = {
    {{0, 0, 1366, 768}, 96, "1x"},
    {{1366, 0, 1600, 1000}, 144, "1.5x"},
};

// The offscreen desktop reads its monitors from a file named on its
// platform argument; it must be in place before the application starts.
const bool g_twoScreens = [] {
    const std::string path = std::string(VANTORIX_BUILD_DIR) + "/tests/text_fit_screens.json";
    std::ofstream(path) << R"({"screens": [
        {"name": "small", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "large", "x": 1366, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
    ]})";
    // The variable is set during static initialisation, before the test program creates its
    // application.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + path.c_str());
    return true;
}();

class TextFitTest : public DevicePagesTest {
protected:
    // Five devices are attached, which is the count waitForEveryDevice waits for.
    TextFitTest() : DevicePagesTest("kb-a,kb-b,ms,pad,hs")
    {
        QDir().mkpath(shotFolder());
    }
    // English is loaded again so later tests in the same process start in English.
    ~TextFitTest() override { skin->texts().load(QStringLiteral("lan_en.xml")); }

    static QString shotFolder() { return QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/text-fit"); }

    void moveTo(const Monitor& monitor)
    {
        QScreen* screen = nullptr;
        // The screen is found by exact geometry; the assertion fails when none matches.
        for (QScreen* candidate : QGuiApplication::screens())
            if (candidate->geometry() == monitor.geometry)
                screen = candidate;
        ASSERT_NE(screen, nullptr);
        window->windowHandle()->setScreen(screen);
        // The test waits for both the new screen and the matching dpi, as they may not change at
        // once.
        ASSERT_TRUE(waitFor([&] { return window->screen() == screen && window->windowDpi() == monitor.dpi; }));
    }

    // Every device shown with its page ready.
    void waitForEveryDevice()
    {
        ASSERT_TRUE(waitFor([&] {
            // Counts the items that are both shown and ready; all five must be.
            int ready = 0;
            for (const auto& item : window->deviceManager().items())
                ready += item.shown && item.ready;
            return ready == 5;
        }));
        // Then each kind of device must have a page ready.
        for (DeviceKind kind : {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::MousePad, DeviceKind::Headset})
            ASSERT_TRUE(readyPage(kind));
    }

    // Looks at `root` as shown now; its picture goes to the shot folder.
    void look(QWidget* root, const QString& name)
    {
        QTest::qWait(20); // layouts that follow a change settle on the next turns
        const QString picture = shotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
        EXPECT_TRUE(root->grab().save(picture)) << picture.toStdString();
        // A new checker is used for each look, and every finding is listed under the picture's
        // name.
        const QStringList problems = TextFitCheck().problems(root);
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << ":\n  "
                                        << problems.join(QLatin1String("\n  ")).toStdString();
    }

    void lookAtDialog(QWidget& dialog, const QString& name)
    {
        dialog.show();
        // A dialog is looked at only once shown, and hidden again afterwards.
        ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
        look(&dialog, name);
        dialog.hide();
    }

    void lookAtEveryPage(const QString& prefix)
    {
        const auto& items = window->deviceManager().items();
        for (int item = 0; item < static_cast<int>(items.size()); ++item) {
            if (!items[item].shown)
                continue;
            ui::DevicePageView* page = window->deviceList().pageOf(items[item].device);
            select(page);
            // Pictures are named by prefix, device kind, item index and the part of the tab's name
            // before the first underscore: item 0's "light_Op_tab" under "1x-en" gives
            // "1x-en-<kind>0-light".
            const QString device = prefix + QLatin1Char('-') + QString::fromStdString(items[item].device->kindName())
                                   + QString::number(item);
            for (auto* tab : page->findChildren<QAbstractButton*>()) {
                // Only visible tabs whose names end in "_Op_tab" are treated as tabs of the page.
                if (!tab->objectName().endsWith(QLatin1String("_Op_tab")) || !tab->isVisible())
                    continue;
                tab->click();
                const QString shot = device + QLatin1Char('-') + tab->objectName().section(QLatin1Char('_'), 0, 0);
                look(window.get(), shot);
                // When enabled, the screen tab also opens the drawing window, which is looked at
                // as well.
                if (tab->objectName() == QLatin1String("screen_Op_tab") && page->keyboardScreen()
                    && tab->isEnabled()) {
                    page->keyboardScreen()->showDrawingWindow();
                    look(window.get(), shot + QStringLiteral("-canvas"));
                }
            }
        }
    }

    void lookAtEveryDialog(int dpi, const QString& prefix)
    {
        {
            // Each dialog lives in its own block, so it is destroyed before the next one is built.
            ui::CSetWnd settings(*skin, {dataFolder / "settings.ini", dataFolder, [] { return std::vector<UpdateRow>(); },
                                         [] { return std::string("2024-01-01"); }, {}},
                                 window.get());
            settings.setLanguages({QStringLiteral("Language_en_text"), QStringLiteral("Language_cn_text")}, 0);
            settings.setDpi(dpi);
            lookAtDialog(settings, prefix + QStringLiteral("-settings"));
        }
        {
            ui::CColorSelectWnd colour(*skin, ColourOptionFile(dataFolder, kProjectData), window.get());
            colour.setDpi(dpi);
            lookAtDialog(colour, prefix + QStringLiteral("-colour"));
        }
        {
            AudioStyleSet styles;
            for (int group = 0; group < AudioStyleSet::kStyles; ++group)
                styles.names[group] = defaultStyleName(group);
            ui::MusicWnd music(*skin, styles, window.get());
            music.setDpi(dpi);
            lookAtDialog(music, prefix + QStringLiteral("-music"));
        }
        {
            ui::CAboutWnd about(*skin, QStringLiteral("1.0.0"), window.get());
            about.setDpi(dpi);
            lookAtDialog(about, prefix + QStringLiteral("-about"));
        }
        {
            ui::CMsgWnd box(*skin, window.get());
            box.setMessage(QStringLiteral("upload_erro_text"), ui::TextIs::Key);
            box.setButtons(ui::MessageButtons::Question);
            box.setDpi(dpi);
            lookAtDialog(box, prefix + QStringLiteral("-message"));
        }
        {
            ui::SkinFrameEnvironment environment;
            environment.settingsFile = dataFolder / "main.ini";
            environment.dpi = dpi;
            // The frame is held by a QPointer, and each of its two pages is looked at before the
            // frame is deleted.
            QPointer<ui::CSkinFrame> frame = new ui::CSkinFrame(*skin, environment, window.get());
            for (int page = 0; page < 2; ++page) {
                frame->show();
                frame->tab()->setCurrentIndex(page);
                look(frame, prefix + QStringLiteral("-skin%1").arg(page));
            }
            delete frame.data();
        }
    }
};

} // namespace

TEST_F(TextFitTest, EveryTextFitsOnEveryPageAndWindow)
{
    waitForEveryDevice();
    // Every page and dialog is looked at on both monitors in both languages, four passes in all.
    for (const Monitor& monitor : kMonitors) {
        moveTo(monitor);
        for (const char* language : {"en", "cn"}) {
            skin->texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language)));
            const QString prefix = QLatin1String(monitor.name) + QLatin1Char('-') + QLatin1String(language);
            lookAtEveryPage(prefix);
            lookAtEveryDialog(monitor.dpi, prefix);
        }
    }
    // Maximised on the small monitor, as a user with little room has it.
    moveTo(kMonitors[0]);
    // Maximised, only the pages are looked at again, in both languages.
    window->showMaximized();
    ASSERT_TRUE(waitFor([&] { return window->isMaximized(); }));
    for (const char* language : {"en", "cn"}) {
        skin->texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language)));
        lookAtEveryPage(QStringLiteral("1x-%1-maximised").arg(QLatin1String(language)));
    }
    // The window is restored so the fixture ends with it in its normal state.
    window->showNormal();
}
