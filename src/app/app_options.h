#pragma once

#include <QString>
#include <QStringList>

namespace vantorix::app {

// What the command line asks for: the window, or a text printed instead.
enum class AppAction { Run, PrintHelp, PrintVersion };

struct AppOptions {
    AppAction action = AppAction::Run;
    QString simulate;          // product list of the simulated devices; empty: real devices
    QString screenshotPath;    // save a picture of the window, then end
    bool reportStartup = false; // print the time to the shown window, then end
    bool hidden = false;       // --hidden: start hidden even where the desktop has no notification area
    QString instanceFolder;    // where the single-instance lock and socket live (tests keep theirs apart)
    bool sdkServer = false;    // --sdk-server: the lighting-client server runs whatever the setting says
    int sdkServerPort = 0;     // --sdk-server=PORT; 0: the setting's port
    QString sdkServerBadPort;  // --sdk-server=X where X is no port: the server stays off, and the user is told
};

// Options from the command line and the environment (VANTORIX_SIMULATE).
AppOptions ParseAppOptions(const QStringList& arguments);

// The texts of --help and --version, each ending in a new line.
QString AppUsage();
QString AppVersionLine();

} // namespace vantorix::app
