#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/dbus_call.h"
#include "cli/doctor.h"
#include "cli/xembed_tray.h"

namespace vantorix::cli {

int RunDoctor(const CliOptions&, HidBackend* backend)
{
    DoctorSystem system;
    system.busNameOwned = SessionNameHasOwner;
    system.xembedTray = XEmbedTrayRuns;
    for (const std::string& finding : Diagnose(*backend, system))
        std::printf("%s\n", finding.c_str());
    // A diagnosis that found problems has still done its job.
    return kExitOk;
}

} // namespace vantorix::cli
