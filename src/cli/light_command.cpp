#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/device_effects.h"
#include "cli/device_session.h"
#include "cli/reported_settings.h"
#include "lighting/light_editor.h"

namespace vantorix::cli {

namespace {

// The panel's sliders run 0-4 on every kind.
constexpr int kLevelMax = 4;

// The editor's changes one after another, as a user would make them on the
// panel, committed once: each change commits the whole setting, so only the
// last setting counts, and every step any of them asked for runs once, in
// the order the steps are first asked for.
LightChange mergeChanges(const std::vector<LightChange>& changes)
{
    LightChange merged;
    for (const LightChange& change : changes) {
        for (LightStep step : change.steps)
            if (std::find(merged.steps.begin(), merged.steps.end(), step) == merged.steps.end())
                merged.steps.push_back(step);
        merged.setting = change.setting;
        merged.audio = change.audio;
    }
    return merged;
}

// The screen size a settings record carries: the command line has no desktop,
// so the one the device holds is written back unchanged.
ScreenSize heldScreenSize(CQuillonUSBDevice& device)
{
    if (device.objectKind() != DeviceKind::Mouse)
        return {};
    std::string ignored;
    const auto reported = ReadReportedSettings(device, &ignored);
    if (!reported || !reported->isMember("ScreenWidth"))
        return {};
    return {(*reported)["ScreenWidth"].asInt(), (*reported)["ScreenHeight"].asInt()};
}

// Runs the steps on the device as the panel's runner does; the command line
// only asks for the lighting steps. 1, or the failing write's result.
int runChange(CQuillonUSBDevice& device, const LightChange& change)
{
    for (LightStep step : change.steps) {
        switch (step) {
        case LightStep::ClearFollow:
            device.channel().setSynchronisedLighting(false);
            break;
        case LightStep::SetLightSetting:
            device.SetLightSetting(change.setting);
            break;
        case LightStep::SaveProfile:
            device.SaveProfile();
            break;
        case LightStep::ApplyProfile:
            device.ApplyLightSetting();
            break;
        case LightStep::WriteSettings: {
            const ScreenSize screen = heldScreenSize(device);
            if (const int result = device.WriteDeviceSettings(0, 0, 1, screen.width, screen.height); result != 1)
                return result;
            break;
        }
        default:
            std::fprintf(stderr, "vantorix-cli: a lighting step the command line does not run was asked for\n");
            return 0;
        }
    }
    return 1;
}

} // namespace

int ApplyLighting(CQuillonUSBDevice& device, const LightingOptions& wanted)
{
    const DeviceEffects effects = EffectsOf(device);
    if (effects.names.empty()) {
        std::fprintf(stderr, "vantorix-cli: this device has no lighting to set\n");
        return kExitFailed;
    }
    if (wanted.effect) {
        const auto index = static_cast<std::size_t>(*wanted.effect);
        if (index >= effects.names.size() || !effects.visible[index]) {
            std::fprintf(stderr, "vantorix-cli: --effect %d is not an effect of this device; its effects are %s\n",
                         *wanted.effect, ShownEffectRanges(effects).c_str());
            return kExitUsage;
        }
    }

    LightEditor editor;
    editor.SetDeviceKind(device.objectKind());
    editor.SetEffectList(effects.names, effects.visible, kLevelMax, kLevelMax);
    editor.SetLightInfo(device.lightSetting());
    editor.SetAudioLightInfo(device.GetAudioLightSetting());

    std::vector<LightChange> changes;
    if (wanted.effect)
        changes.push_back(editor.effectChosen(*wanted.effect));
    if (wanted.brightness)
        changes.push_back(editor.brightnessChanged(*wanted.brightness));
    if (wanted.speed)
        changes.push_back(editor.speedChanged(*wanted.speed));
    if (wanted.direction)
        changes.push_back(editor.directionChosen(*wanted.direction));
    // A colour turns multi-colour off, so an explicit --multicolour comes after it.
    if (wanted.colour)
        changes.push_back(editor.paletteColourChosen(*wanted.colour));
    if (wanted.multicolour)
        changes.push_back(editor.multiColourChanged(*wanted.multicolour));

    const int result = runChange(device, mergeChanges(changes));
    if (result != 1) {
        std::fprintf(stderr, "vantorix-cli: writing the settings to the device failed (%d); the profile was saved "
                             "with the change\n",
                     result);
        return kExitFailed;
    }
    return kExitOk;
}

int RunLighting(const CliOptions& options, HidBackend* backend)
{
    if (!options.lighting.any()) {
        std::fprintf(stderr, "vantorix-cli: lighting: nothing to change; give at least one of --effect, --brightness, "
                             "--speed, --direction, --colour, --multicolour\n");
        return kExitUsage;
    }
    return RunDeviceCommand(options, *backend,
                            [&](CQuillonUSBDevice& device) { return ApplyLighting(device, options.lighting); });
}

} // namespace vantorix::cli
