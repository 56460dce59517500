#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/device_session.h"
#include "cli/reported_settings.h"
#include "devices/device_light_binding.h"
#include "lighting/light_editor.h"

namespace vantorix::cli {

namespace {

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

// The shown effect indices as ranges, "0-9, 12, 14-15".
std::string shownEffectRanges(const std::vector<bool>& visible)
{
    std::string text;
    const std::size_t count = visible.size();
    for (std::size_t first = 0; first < count;) {
        if (!visible[first]) {
            ++first;
            continue;
        }
        std::size_t last = first;
        while (last + 1 < count && visible[last + 1])
            ++last;
        if (!text.empty())
            text += ", ";
        text += std::to_string(first);
        if (last > first)
            text += "-" + std::to_string(last);
        first = last + 1;
    }
    return text;
}

} // namespace

int ApplyLighting(CQuillonUSBDevice& device, const LightingOptions& wanted)
{
    const LightPanelLists effects = lightPanelListsOf(device);
    if (effects.effectNames.empty()) {
        std::fprintf(CliErr(), "vantorix-cli: this device has no lighting to set\n");
        return kExitFailed;
    }
    if (wanted.effect) {
        const auto index = static_cast<std::size_t>(*wanted.effect);
        if (index >= effects.effectNames.size() || !effects.effectVisible[index]) {
            std::fprintf(CliErr(), "vantorix-cli: --effect %d is not an effect of this device; its effects are %s\n",
                         *wanted.effect, shownEffectRanges(effects.effectVisible).c_str());
            return kExitUsage;
        }
    }

    LightEditor editor;
    fillLightEditor(editor, device, effects);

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

    const LightChange merged = mergeChanges(changes);
    const int result = runLightSteps(device, merged, HeldScreenSize(device));
    // A change that is not in the profile is lost with the next profile
    // switch or start: not saved is not done.
    const bool saves = std::find(merged.steps.begin(), merged.steps.end(), LightStep::SaveProfile) != merged.steps.end();
    if (saves && !device.profileSaveKept()) {
        std::fprintf(CliErr(), "vantorix-cli: the change could not be saved: %s\n",
                     device.GetProfileName().empty()
                         ? "the device's profile list names no usable profile"
                         : "the profile file could not be written");
        return kExitFailed;
    }
    if (result != 1) {
        std::fprintf(CliErr(), "vantorix-cli: writing the settings to the device failed (%d); the profile was saved "
                             "with the change\n",
                     result);
        return kExitFailed;
    }
    return kExitOk;
}

int RunLighting(const CliOptions& options, HidBackend* backend)
{
    if (!options.lighting.any()) {
        std::fprintf(CliErr(), "vantorix-cli: lighting: nothing to change; give at least one of --effect, --brightness, "
                             "--speed, --direction, --colour, --multicolour\n");
        return kExitUsage;
    }
    return RunDeviceCommand(options, *backend,
                            [&](CQuillonUSBDevice& device) { return ApplyLighting(device, options.lighting); });
}

} // namespace vantorix::cli
