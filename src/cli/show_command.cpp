/*
 * Prints one device as a single indented JSON object: the product name asked for, the device's
 * kind and profile name, its current profile without the bulky tables, and the settings read back
 * from the device. RunShow passes the first argument to RunDeviceCommand, which calls showDevice
 * with the device it opens. showDevice reads the reported settings first, so a failed read prints
 * only an error and nothing on standard output.
 */
#include <cstdio>
#include <memory>
#include <sstream>

#include <json/writer.h>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/device_session.h"
#include "cli/reported_settings.h"
#include "profiles/basic_profiledata.h"

namespace vantorix::cli {

namespace {

// Parts of a profile that are tables rather than settings (the key
// assignments, the colour of every key in every custom group): they would
// bury the rest.
struct LeftOut {
    const char* section;
    const char* member; // nullptr: the whole section
};
constexpr LeftOut kLeftOut[] = {
    {"KeyList", nullptr},
    {"CustomLightMode", "LightColorInfo"},
};

Json::Value profileSettings(const CQuillonUSBDevice& device)
{
    const CBasicProfiledata* profile = device.profileData();
    // A device with no profile data, or whose current object is not a JSON object, gives an empty
    // object rather than null, so "profile" is always an object in the output.
    if (!profile || !profile->currentObject().isObject())
        return Json::Value(Json::objectValue);
    Json::Value settings = profile->currentObject();
    // An entry with no member drops its whole section. Otherwise only that member goes, and only
    // when the section exists and is an object, so a profile without CustomLightMode is left as it
    // is.
    for (const LeftOut& part : kLeftOut) {
        if (!part.member)
            settings.removeMember(part.section);
        else if (settings.isMember(part.section) && settings[part.section].isObject())
            settings[part.section].removeMember(part.member);
    }
    return settings;
}

int showDevice(CQuillonUSBDevice& device, const std::string& wanted)
{
    std::string error;
    const auto reported = ReadReportedSettings(device, &error);
    if (!reported) {
        std::fprintf(CliErr(), "vantorix-cli: %s\n", error.c_str());
        return kExitFailed;
    }
    Json::Value document;
    document["product"] = wanted;
    document["kind"] = device.kindName();
    document["profileName"] = device.GetProfileName();
    document["profile"] = profileSettings(device);
    document["device"] = *reported;

    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    std::ostringstream text;
    std::unique_ptr<Json::StreamWriter>(builder.newStreamWriter())->write(document, &text);
    text << '\n';
    std::fputs(text.str().c_str(), CliOut());
    return kExitOk;
}

} // namespace

int RunShow(const CliOptions& options, HidBackend* backend)
{
    // The first argument is the product named on the command line, so the vector must not be empty
    // here.
    const std::string& wanted = options.arguments.front();
    return RunDeviceCommand(options, *backend,
                            [&](CQuillonUSBDevice& device) { return showDevice(device, wanted); });
}

} // namespace vantorix::cli
