/*
 * Turns the command line and VANTORIX_SIMULATE into AppOptions, and supplies the texts of --help
 * and --version.
 */
#include "app_options.h"

#include <QProcessEnvironment>

namespace vantorix::app {

AppOptions ParseAppOptions(const QStringList& arguments)
{
    AppOptions options;
    // Read before the arguments, so --simulate on the command line overrides the environment.
    options.simulate = QProcessEnvironment::systemEnvironment().value(QStringLiteral("VANTORIX_SIMULATE"));
    // Index 0 is the program and unknown arguments are skipped. A repeated option keeps its last
    // value. "--simulate=" with nothing after gives an empty list, that is, real devices.
    // --screenshot or --instance as the last argument is ignored, having no value to take.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            options.action = AppAction::PrintHelp;
        else if (arg == QLatin1String("--version"))
            options.action = AppAction::PrintVersion;
        else if (arg == QLatin1String("--simulate"))
            options.simulate = QStringLiteral("all");
        else if (arg.startsWith(QLatin1String("--simulate=")))
            options.simulate = arg.mid(11);
        else if (arg == QLatin1String("--screenshot") && i + 1 < arguments.size())
            options.screenshotPath = arguments[++i];
        else if (arg == QLatin1String("--report-startup"))
            options.reportStartup = true;
        else if (arg == QLatin1String("--hidden"))
            options.hidden = true;
        else if (arg == QLatin1String("--instance") && i + 1 < arguments.size())
            options.instanceFolder = arguments[++i];
        else if (arg == QLatin1String("--sdk-server"))
            options.sdkServer = true;
        else if (arg.startsWith(QLatin1String("--sdk-server="))) {
            // A port that is none leaves the flag unset rather than listening somewhere unasked.
            bool number = false;
            // "--sdk-server=" is 13 characters. For example, "--sdk-server=6742" gives port 6742,
            // while "=0", "=70000" or "=abc" leave the server off.
            const int port = arg.mid(13).toInt(&number);
            options.sdkServer = number && port > 0 && port <= 65535;
            // Zero whenever the flag is off, so a refused port never counts as a chosen one.
            options.sdkServerPort = options.sdkServer ? port : 0;
            // Not null even when nothing follows the '=': the user is told either way.
            options.sdkServerBadPort = options.sdkServer ? QString() : QString(QLatin1String("")) + arg.mid(13);
        }
    }
    return options;
}

QString AppUsage()
{
    return QStringLiteral(
        "Usage: vantorix [options]\n"
        "Configures the keyboards, mice, mouse pads and headsets of the family.\n"
        "The program starts in the notification area when the desktop has one;\n"
        "a second start brings the running window to the front.\n"
        "\n"
        "Options:\n"
        "  --simulate[=PRODUCTS]  use simulated devices (all, none or a comma list)\n"
        "  --screenshot FILE      save a picture of the window to FILE, then end\n"
        "  --report-startup       print the time until the window is shown, then end\n"
        "  --hidden               start hidden, also where the desktop has no\n"
        "                         notification area (a second start shows it)\n"
        "  --instance FOLDER      keep the single-instance lock and socket in FOLDER\n"
        "  --sdk-server[=PORT]    let lighting programs drive the devices over the\n"
        "                         lighting-client protocol on 127.0.0.1 (port 6742)\n"
        "  --version              print the version and end\n"
        "  -h, --help             print this text and end\n"
        "\n"
        "Environment: VANTORIX_SIMULATE=PRODUCTS as --simulate; VANTORIX_DEBUG=1\n"
        "prints debug lines; VANTORIX_DEBUG_FILE=PATH appends them to a file.\n");
}

QString AppVersionLine()
{
    // VANTORIX_VERSION has to be a string literal, joined to the text at compile time.
    return QStringLiteral("vantorix " VANTORIX_VERSION "\n");
}

} // namespace vantorix::app
