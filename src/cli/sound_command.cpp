/*
 * Implements `sound show` and `sound set` for a headset. RunSound checks that the action and
 * options agree, then runs useSound on an attached device or on its files through
 * RunOnDeviceOrFiles. useSound either starts the HeadsetSound or, when the channel is closed,
 * loads it from the profile alone. show prints the SoundView as JSON or as tab-separated lines.
 * set first refuses requests that could not be kept, then applies each requested change in a fixed
 * order and stops at the first one that does not return 1.
 */
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <json/writer.h>

#include "audio/headset_sound.h"
#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/device_session.h"
#include "cli/offline_device.h"
#include "devices/quillon_za6533_device.h"

namespace vantorix::cli {

namespace {

void fail(const std::string& message)
{
    std::fprintf(CliErr(), "vantorix-cli: sound: %s\n", message.c_str());
}

void print(const Json::Value& document)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    std::ostringstream text;
    std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter())->write(document, &text);
    text << '\n';
    std::fputs(text.str().c_str(), CliOut());
}

int voiceOf(const HeadsetSettings& settings)
{
    // The voice is reported as 0 while the effect is disabled, whatever magicType still holds; for
    // example, magicEnable false with magicType 3 gives 0.
    return settings.magicEnable ? settings.magicType : 0;
}

int show(const SoundView& view, bool json)
{
    const HeadsetSettings& s = view.settings;
    Json::Value document(Json::objectValue);
    document["eq"] = s.eqType;
    document["bands"] = Json::Value(Json::arrayValue);
    for (int band : view.bands)
        document["bands"].append(band);
    // mic and monitor are shown as switches, the inverse of the muted flags: muted gives false.
    document["mic"] = !view.micMuted;
    document["micLevel"] = s.micInValue;
    document["monitor"] = !view.monitorMuted;
    document["monitorLevel"] = s.micMonitorValue;
    document["voice"] = voiceOf(s);
    document["curves"] = Json::Value(Json::arrayValue);
    for (const std::string& name : view.curveNames)
        document["curves"].append(name);
    document["curve"] = view.selectedCurve;
    if (json) {
        print(document);
        return kExitOk;
    }
    std::string bands;
    for (int band : view.bands)
        bands += (bands.empty() ? "" : " ") + std::to_string(band);
    std::fprintf(CliOut(), "eq\t%d\nbands\t%s\nmic\t%s\nmicLevel\t%d\nmonitor\t%s\nmonitorLevel\t%d\nvoice\t%d\n", s.eqType,
                bands.c_str(), view.micMuted ? "off" : "on", s.micInValue, view.monitorMuted ? "off" : "on",
                s.micMonitorValue, voiceOf(s));
    // Each curve is listed with its index, and the one equal to selectedCurve is marked; a
    // negative selectedCurve marks none.
    for (std::size_t i = 0; i < view.curveNames.size(); ++i)
        std::fprintf(CliOut(), "curve\t%zu\t%s%s\n", i, view.curveNames[i].c_str(),
                    static_cast<int>(i) == view.selectedCurve ? "\t(selected)" : "");
    return kExitOk;
}

// One change of `sound set`, named for the message when it fails.
struct Change {
    const char* what;
    std::function<int(HeadsetSound&)> apply;
};

std::string why(int result)
{
    // set calls this only for results other than 1, so any result except kUnsupported is put down
    // to the device.
    return result == conf_result::kUnsupported ? "the sound server has no control for it"
                                               : "the headset's sound device refused it";
}

// What `set` refuses before it changes anything: a value it could not
// keep, which would otherwise be reported as done.
std::optional<std::string> unkept(const SoundView& view, const SoundOptions& wanted)
{
    // Custom is wanted when --eq names the custom type, or, without --eq, when the custom curve is
    // already shown.
    const bool customWanted = wanted.eq ? *wanted.eq == kCustomEqualiserType : view.customShown();
    // The bands change the selected curve only while the custom curve is shown;
    // otherwise they become a curve of their own.
    const bool newCurve = !wanted.bands.empty() && !(customWanted && view.selectedCurve >= 0);
    // Selecting the custom type without bands while no curve is selected would leave nothing to
    // select, so it is refused.
    if (wanted.eq == kCustomEqualiserType && wanted.bands.empty() && view.selectedCurve < 0)
        return "--eq 13 selects the custom curve, and none is selected; --band I=V makes one from the bands";
    // A new curve needs a free slot. With kMaxCurves curves already listed, the bands would be
    // lost, so the whole request is refused before anything is applied.
    if (newCurve && static_cast<int>(view.curveNames.size()) >= HeadsetSound::kMaxCurves)
        return "the bands cannot be kept: the custom curve list is full (" + std::to_string(HeadsetSound::kMaxCurves)
               + " curves); delete one in the window first";
    return std::nullopt;
}

int set(HeadsetSound& sound, const SoundOptions& wanted)
{
    if (const std::optional<std::string> refused = unkept(sound.view(), wanted)) {
        fail(*refused + "; nothing was changed");
        return kExitFailed;
    }
    // Order matters: the equaliser type is selected before the bands move, and all bands are set
    // before KeepBandsInCustomCurve stores them, once.
    std::vector<Change> changes;
    if (wanted.eq)
        changes.push_back({"the equaliser type", [eq = *wanted.eq](HeadsetSound& s) { return s.SelectEqualiser(eq); }});
    for (const auto& [band, value] : wanted.bands)
        changes.push_back({"a band", [band, value](HeadsetSound& s) { return s.SetEqualiserBand(band, value); }});
    if (!wanted.bands.empty())
        changes.push_back({"the custom curve", [](HeadsetSound& s) {
                               // As on the sound page, moving a band makes the curve
                               // the user's own; here it is kept at once.
                               std::string made;
                               const int kept = s.KeepBandsInCustomCurve(&made);
                               // The name is printed only when keeping succeeded and reported a
                               // non-empty name.
                               if (kept == 1 && !made.empty())
                                   std::fprintf(CliOut(), "the bands are kept in the new custom curve '%s'\n",
                                                made.c_str());
                               return kept;
                           }});
    if (wanted.mic)
        changes.push_back({"the microphone switch", [on = *wanted.mic](HeadsetSound& s) {
                               // The toggle runs only when the state differs from the one wanted:
                               // muted while on is wanted, or unmuted while off is wanted. A state
                               // that is already right counts as success (1).
                               return s.view().micMuted == on ? s.ToggleMicInput() : 1;
                           }});
    if (wanted.micLevel)
        changes.push_back({"the microphone level", [v = *wanted.micLevel](HeadsetSound& s) { return s.SetMicInputLevel(v); }});
    if (wanted.monitor)
        changes.push_back({"the monitoring switch", [on = *wanted.monitor](HeadsetSound& s) {
                               return s.view().monitorMuted == on ? s.ToggleMicMonitor() : 1;
                           }});
    if (wanted.monitorLevel)
        changes.push_back(
            {"the monitoring level", [v = *wanted.monitorLevel](HeadsetSound& s) { return s.SetMicMonitorLevel(v); }});
    if (wanted.voice)
        changes.push_back({"the voice effect", [voice = *wanted.voice](HeadsetSound& s) {
                               const int enabled = s.SetMagicVoice(voice != 0);
                               // Enabling or disabling comes first. The type is set only when that
                               // succeeded and a non-zero voice was asked for, so voice 0 just
                               // disables the effect.
                               return enabled == 1 && voice != 0 ? s.SetMagicVoiceType(voice) : enabled;
                           }});
    for (const Change& change : changes)
        if (const int result = change.apply(sound); result != 1) {
            fail(std::string("could not set ") + change.what + ": " + why(result));
            return kExitFailed;
        }
    return kExitOk;
}

int useSound(CQuillonUSBDevice& device, const CliOptions& options)
{
    // Only a headset has sound settings, and the static_cast below relies on this check.
    if (device.objectKind() != DeviceKind::Headset) {
        // arguments[1] is the device named after the action.
        fail(options.arguments[1] + " has no sound settings");
        return kExitFailed;
    }
    HeadsetSound& sound = static_cast<CQuillonZA6533Device&>(device).sound();
    // Without the headset (its folder only) the profile alone is edited. An
    // attached headset is never made profile-only: in the program that
    // would hold for the rest of its run. One not started yet starts as its
    // device-ready operation starts it.
    if (!device.channel().isOpen() && !sound.started()) {
        sound.setProfileOnly(true);
        sound.LoadFromProfile();
    } else if (!sound.started()) {
        sound.StartSound();
    }
    if (options.arguments[0] == "show")
        return show(sound.view(), options.json);
    return set(sound, options.sound);
}

} // namespace

int RunSound(const CliOptions& options, HidBackend* backend)
{
    const std::vector<std::string>& args = options.arguments;
    // show must come with no sound options. set needs at least one and does not take --json, so
    // `sound set` with --json is a usage error.
    const bool show = args[0] == "show" && !options.sound.any();
    const bool set = args[0] == "set" && options.sound.any() && !options.json;
    if (!show && !set) {
        std::fprintf(CliErr(), "vantorix-cli: sound: use sound show <device> [--json] or sound set <device> with at "
                             "least one of --eq, --band, --mic, --mic-level, --monitor, --monitor-level, --voice\n");
        return kExitUsage;
    }
    const DeviceUse use = [&options](CQuillonUSBDevice& device) { return useSound(device, options); };
    return RunOnDeviceOrFiles(options, *backend, use);
}

} // namespace vantorix::cli
