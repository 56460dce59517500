#include <cstdio>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>

#include "app/app_options.h"
#include "app/main_wnd.h"
#include "app/power_events.h"
#include "app/private_fonts.h"
#include "app/screenshot.h"
#include "app/single_instance.h"
#include "devicelink/hidraw_backend.h"
#include "platform/debug_line.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/skin.h"

using namespace vantorix;

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorix"));
    QApplication::setQuitOnLastWindowClosed(false);
    const app::AppOptions options = app::ParseAppOptions(QApplication::arguments());

    app::LoadPrivateFonts();

    app::SingleInstance instance(options.instanceName.isEmpty() ? app::SingleInstance::defaultName()
                                                                : options.instanceName);
    if (!options.reportStartup && options.screenshotPath.isEmpty() && !instance.claim())
        return 0;

    ui::Skin skin(ui::Skin::defaultFolder());
    ui::Skin::setCurrent(&skin);
    ui::registerControls(skin.controls());
    // Until the user picks a language, the desktop's decides.
    const bool chinese = QLocale::system().language() == QLocale::Chinese;
    skin.texts().load(chinese ? QStringLiteral("lan_cn.xml") : QStringLiteral("lan_en.xml"));
    application.setStyleSheet(skin.styleSheet());

    std::unique_ptr<HidBackend> backend;
    if (!options.simulate.isEmpty()) {
        std::string error;
        backend = sim::SimulatedBackend::create(options.simulate.toStdString(), &error);
        if (!backend) {
            std::fprintf(stderr, "vantorix: %s\n", error.c_str());
            return 2;
        }
    } else {
        backend = std::make_unique<HidrawBackend>();
    }

    app::MainWndOptions windowOptions;
    windowOptions.simulated = !options.simulate.isEmpty();
    windowOptions.startHidden = options.screenshotPath.isEmpty() && !options.reportStartup;
    app::CMainWnd window(skin, *backend, windowOptions);
    QObject::connect(&instance, &app::SingleInstance::activationRequested, &window, &app::CMainWnd::activate);
    app::PowerEvents power([&window](bool awake) { window.setAwake(awake); });

    window.show();
    if (options.reportStartup) {
        QTimer::singleShot(0, &window, [&] {
            std::printf("window shown after %lld ms\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stdout);
            window.close();
            QApplication::quit();
        });
    }
    if (!options.screenshotPath.isEmpty())
        app::SaveScreenshotWhenReady(window, options.screenshotPath);
    return QApplication::exec();
}
