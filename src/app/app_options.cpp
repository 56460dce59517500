#include "app_options.h"

#include <QProcessEnvironment>

namespace vantorix::app {

AppOptions ParseAppOptions(const QStringList& arguments)
{
    AppOptions options;
    options.simulate = QProcessEnvironment::systemEnvironment().value(QStringLiteral("VANTORIX_SIMULATE"));
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--simulate"))
            options.simulate = QStringLiteral("all");
        else if (arg.startsWith(QLatin1String("--simulate=")))
            options.simulate = arg.mid(11);
        else if (arg == QLatin1String("--screenshot") && i + 1 < arguments.size())
            options.screenshotPath = arguments[++i];
        else if (arg == QLatin1String("--report-startup"))
            options.reportStartup = true;
        else if (arg == QLatin1String("--instance") && i + 1 < arguments.size())
            options.instanceName = arguments[++i];
    }
    return options;
}

} // namespace vantorix::app
