#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace vantorix::app {

struct AppOptions {
    QString simulate;          // product list of the simulated devices; empty: real devices
    QString screenshotPath;    // save a picture of the window, then end
    bool reportStartup = false; // print the time to the shown window, then end
    QString instanceName;      // the single-instance socket (tests keep theirs apart)
};

// Options from the command line and the environment (VANTORIX_SIMULATE).
AppOptions ParseAppOptions(const QStringList& arguments);

} // namespace vantorix::app
