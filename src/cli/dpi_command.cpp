/*
 * Implements the dpi command. RunDpi checks that --stage and --dpi come together, then
 * RunDeviceCommand hands the device to useMouse, which refuses anything but a mouse, applies any
 * requested changes through change and then prints the stages with show, as text or JSON. change
 * checks the DPI range, the polling rate and the active stage's on switch before it sets anything,
 * so a value rejected there leaves the mouse and its profile as they were. It then makes the
 * changes, saves the profile and writes the settings to the mouse. Stage numbers on the command
 * line and in the output count from 1, while the mouse's methods take them from 0.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <json/writer.h>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/device_session.h"
#include "cli/reported_settings.h"
#include "devices/quillon_mouse_device.h"

namespace vantorix::cli {

namespace {

// The stage count as an int, for loop bounds and for indexing the stage vector.
constexpr int kStages = static_cast<int>(CQuillonMouseDevice::kStageCount);

void fail(const std::string& message)
{
    std::fprintf(CliErr(), "vantorix-cli: dpi: %s\n", message.c_str());
}

std::string hexColour(const DpiStage& stage)
{
    char text[8];
    // Six lower-case hex digits, two per channel: red 255, green 128, blue 0 gives "ff8000". The
    // buffer holds those six digits and the terminator.
    std::snprintf(text, sizeof text, "%02x%02x%02x", stage.red, stage.green, stage.blue);
    return text;
}

int show(CQuillonMouseDevice& mouse, bool json)
{
    const DpiScale& scale = mouse.dpiScale();
    const std::vector<DpiStage> stages = mouse.dpiStagesWith(kStages - 1);
    const int active = mouse.activeStage();
    // pollingRate() is an index into kPollingRatesHz, turned here into hertz.
    const int rate = CQuillonMouseDevice::kPollingRatesHz[static_cast<std::size_t>(mouse.pollingRate())];
    if (!json) {
        for (int n = 0; n < kStages; ++n) {
            const DpiStage& stage = stages[static_cast<std::size_t>(n)];
            std::fprintf(CliOut(), "stage %d: %d dpi (position %d), %s, colour %s%s\n", n + 1,
                         mouse.stageDpi(stage.dpiX), stage.dpiX, stage.active ? "on" : "off",
                         hexColour(stage).c_str(), n == active ? ", active" : "");
        }
        std::fprintf(CliOut(), "polling rate: %d Hz\nrange: %d-%d dpi\n", rate, LowestDpi(scale), HighestDpi(scale));
        return kExitOk;
    }
    Json::Value document;
    for (int n = 0; n < kStages; ++n) {
        const DpiStage& stage = stages[static_cast<std::size_t>(n)];
        Json::Value row;
        row["stage"] = n + 1;
        row["dpi"] = mouse.stageDpi(stage.dpiX);
        row["position"] = stage.dpiX;
        row["on"] = stage.active != 0;
        row["colour"] = hexColour(stage);
        document["stages"].append(row);
    }
    // The JSON numbers the active stage from 1, like the text output.
    document["active"] = active + 1;
    document["pollingRate"] = rate;
    document["lowest"] = LowestDpi(scale);
    document["highest"] = HighestDpi(scale);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    std::ostringstream text;
    // The temporary StreamWriter is destroyed right after the write.
    std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter())->write(document, &text);
    text << '\n';
    std::fputs(text.str().c_str(), CliOut());
    return kExitOk;
}

// The stages' on switches once the command's are taken; the page keeps the
// active stage on and never lets the last one go off.
std::string refusedSwitches(const CQuillonMouseDevice& mouse, const DpiOptions& wanted, int active)
{
    // Works on a copy of the stages, so this check changes nothing on the mouse.
    std::vector<DpiStage> stages = mouse.dpiStagesWith(kStages - 1);
    for (const auto& [stage, on] : wanted.stageOn)
        stages[static_cast<std::size_t>(stage - 1)].active = on ? 1 : 0;
    // Only the stage that will be active, after --active is taken into account, is checked here.
    if (!stages[static_cast<std::size_t>(active)].active)
        return "stage " + std::to_string(active + 1) + " is the active stage and must stay on";
    return {};
}

int change(CQuillonMouseDevice& mouse, const DpiOptions& wanted)
{
    const DpiScale& scale = mouse.dpiScale();
    // Checked before anything is set, so an out-of-range value is a usage error with the mouse
    // untouched.
    if (wanted.dpi && (*wanted.dpi < LowestDpi(scale) || *wanted.dpi > HighestDpi(scale))) {
        fail("--dpi " + std::to_string(*wanted.dpi) + " is outside the sensor's range " + std::to_string(LowestDpi(scale))
             + "-" + std::to_string(HighestDpi(scale)));
        return kExitUsage;
    }
    std::optional<int> rateIndex;
    if (wanted.pollingRate) {
        const auto& rates = CQuillonMouseDevice::kPollingRatesHz;
        const auto found = std::find(rates.begin(), rates.end(), *wanted.pollingRate);
        if (found == rates.end()) {
            fail("--polling-rate " + std::to_string(*wanted.pollingRate) + " is not a rate of this mouse; its rates are "
                 "125, 250, 500, 1000 and 2000 Hz");
            return kExitUsage;
        }
        // setPollingRate takes the position in kPollingRatesHz, so the second rate in the list
        // gives index 1.
        rateIndex = static_cast<int>(found - rates.begin());
    }
    // The stage that will be active after the command, counted from 0; the on-switch check tests
    // against it.
    const int active = wanted.active ? *wanted.active - 1 : mouse.activeStage();
    if (const std::string refused = refusedSwitches(mouse, wanted, active); !refused.empty()) {
        fail(refused);
        return kExitFailed;
    }

    // The page's own operations, in the order a user would make them.
    for (const auto& [stage, on] : wanted.stageOn)
        mouse.setStageEnabled(stage - 1, on);
    if (wanted.dpi)
        mouse.setStagePosition(*wanted.stage - 1, static_cast<std::uint16_t>(PositionOfDpi(scale, *wanted.dpi)));
    for (const auto& [stage, colour] : wanted.colours)
        mouse.setStageColour(stage - 1, static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                             static_cast<std::uint8_t>(colour));
    if (wanted.active)
        mouse.setActiveStage(active);
    if (rateIndex)
        mouse.setPollingRate(*rateIndex);
    // The profile is saved before the device write, so a failed write still leaves the change in
    // the profile, as the message says.
    mouse.SaveProfile();
    const ScreenSize screen = HeldScreenSize(mouse);
    const int written = mouse.WriteDeviceSettings(0, 0, 1, screen.width, screen.height);
    // WriteDeviceSettings reports success as 1, and any other value is quoted in the message.
    if (written != 1) {
        fail("saved in the profile, but writing the settings to the mouse failed (" + std::to_string(written) + ")");
        return kExitFailed;
    }
    return kExitOk;
}

int useMouse(CQuillonUSBDevice& device, const CliOptions& options)
{
    if (device.objectKind() != DeviceKind::Mouse) {
        fail(options.arguments.front() + " has no DPI stages");
        return kExitFailed;
    }
    // The kind check above makes this downcast valid.
    auto& mouse = static_cast<CQuillonMouseDevice&>(device);
    // Without any change options the command only prints.
    if (options.dpi.any())
        if (const int result = change(mouse, options.dpi); result != kExitOk)
            return result;
    return show(mouse, options.json);
}

} // namespace

int RunDpi(const CliOptions& options, HidBackend* backend)
{
    const DpiOptions& wanted = options.dpi;
    // Both given or both missing: --dpi alone has no stage to put it on, and --stage alone has no
    // value.
    if (wanted.stage.has_value() != wanted.dpi.has_value()) {
        std::fprintf(CliErr(), "vantorix-cli: dpi: --stage and --dpi go together\n");
        return kExitUsage;
    }
    return RunDeviceCommand(options, *backend, [&options](CQuillonUSBDevice& device) { return useMouse(device, options); });
}

} // namespace vantorix::cli
