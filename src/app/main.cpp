#include <cstdio>
#include <memory>
#include <optional>
#include <utility>

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>

#include "app/app_options.h"
#include "app/dbus/command_service.h"
#include "app/dbus/program_bus_name.h"
#include "app/file_problem_reporter.h"
#include "app/lighting_announcer.h"
#include "app/main_wnd.h"
#include "app/power_events.h"
#include "app/private_fonts.h"
#include "app/screenshot.h"
#include "app/sdk_server_binding.h"
#include "app/single_instance.h"
#include "app/termination_signals.h"
#include "platform/debug_line.h"
#include "platform/folders.h"
#include "simulator/backend_choice.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/skin.h"

using namespace vantorix;

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    // Read before any window system is asked for: --help and --version work
    // on a terminal without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const app::AppOptions options = app::ParseAppOptions(arguments);
    if (options.action != app::AppAction::Run) {
        const QString text = options.action == app::AppAction::PrintHelp ? app::AppUsage() : app::AppVersionLine();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantorix"));
    QApplication::setQuitOnLastWindowClosed(false);

    app::LoadPrivateFonts();

    app::SingleInstance instance(options.instanceFolder.isEmpty() ? app::SingleInstance::defaultFolder()
                                                                  : options.instanceFolder);
    // One-shot runs (start-up time, a picture) may run beside the program.
    const bool onlyOne = !options.reportStartup && options.screenshotPath.isEmpty();
    if (onlyOne && app::ProgramBusName::wakeRunning() == app::ProgramBusName::Wake::Woken) {
        debugLine("another instance runs: asked it over the session bus to come to the front");
        return 0;
    }
    if (onlyOne && !instance.claim())
        return 0;

    ui::Skin skin(ui::Skin::defaultFolder());
    ui::Skin::setCurrent(&skin);
    ui::registerControls(skin.controls());
    application.setStyleSheet(skin.styleSheet());
    app::FileProblemReporter fileProblems;
    // A data, settings or state folder that someone else owns or may change
    // is not used: its files could be links onto other files.
    if (const std::string problem = UserFoldersProblem(); !problem.empty()) {
        std::fprintf(stderr, "vantorix: %s\n", problem.c_str());
        const bool chinese = QLocale::system().language() == QLocale::Chinese;
        skin.texts().load(QLatin1String(chinese ? "lan_cn.xml" : "lan_en.xml"));
        ui::ShowMessageBox(nullptr, QString(),
                           skin.texts().text(QStringLiteral("folder_refused_text")).arg(QString::fromStdString(problem)),
                           96, ui::TextIs::Finished, ui::MessageButtons::Notice);
        return 1;
    }

    const std::string simulated = options.simulate.toStdString();
    std::string error;
    const std::unique_ptr<HidBackend> backend =
        ChooseHidBackend(simulated.empty() ? std::nullopt : std::optional<std::string_view>(simulated), &error);
    if (!backend) {
        std::fprintf(stderr, "vantorix: %s\n", error.c_str());
        return 2;
    }

    app::MainWndOptions windowOptions;
    windowOptions.simulated = !options.simulate.isEmpty();
    windowOptions.startHidden = options.screenshotPath.isEmpty() && !options.reportStartup;
    windowOptions.hiddenWithoutNotificationArea = windowOptions.startHidden && options.hidden;
    // Until the user picks a language, the desktop's decides.
    const bool chinese = QLocale::system().language() == QLocale::Chinese;
    windowOptions.desktopLanguageFile = chinese ? "lan_cn.xml" : "lan_en.xml";
    app::CMainWnd window(skin, *backend, windowOptions);
    fileProblems.setOwner(&window);
    // The desktop's logout sends SIGTERM: profiles, devices and threads end
    // as on the menu's Exit. A second signal while that runs changes nothing.
    app::TerminationSignals endSignals([&window, ending = false](int) mutable {
        if (std::exchange(ending, true))
            return;
        window.quitProgram();
    });
    QObject::connect(&instance, &app::SingleInstance::activationRequested, &window, &app::CMainWnd::activate);
    if (app::LightingAnnouncer* bus = app::LightingAnnouncer::onBus())
        QObject::connect(bus, &app::LightingAnnouncer::activationRequested, &window, &app::CMainWnd::activate);
    // Lighting programs of the user may drive the devices when asked for; not
    // from a one-shot run beside the program, which would take its port.
    QString sdkServerProblem;
    const std::unique_ptr<app::SdkServerBinding> sdkServer =
        onlyOne ? app::SdkServerBinding::start(
                      window,
                      {.requested = options.sdkServer,
                       .port = options.sdkServerPort ? std::optional<std::uint16_t>(options.sdkServerPort)
                                                     : std::nullopt,
                       .badPort = options.sdkServerBadPort},
                      &sdkServerProblem)
                : nullptr;
    if (!sdkServerProblem.isEmpty())
        app::SdkServerBinding::tellProblem(window, sdkServerProblem);
    // While the program runs, the command-line tool's device commands run
    // here, so that one process alone talks to each device.
    app::CommandService commands(window.deviceManager(), *backend, windowOptions.simulated);
    commands.setShown(app::ReloadWindowLists(window.deviceList()));
    app::LightingAnnouncer* const commandBus = onlyOne ? app::LightingAnnouncer::onBus() : nullptr;
    if (commandBus)
        commandBus->setCommandService(&commands);
    const auto forgetCommands = qScopeGuard([commandBus] {
        if (commandBus)
            commandBus->setCommandService(nullptr);
    });
    // Last, once every object of the service is in place.
    std::optional<app::ProgramBusName> busName;
    if (onlyOne)
        busName.emplace();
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
