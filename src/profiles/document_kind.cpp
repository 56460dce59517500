/*
 * Classifies a JSON file's content as a profile, macro, profile list, macro list or other, and,
 * for a profile, works out the device kind from which sections its first device object holds. Each
 * kind maps to an English description and to a language key. ProfileFitsDevice lets a profile with
 * no known device kind fit any device.
 */
#include "document_kind.h"

#include <array>

#include "profiles/json_get.h"

namespace vantorix {
namespace {

// The sections of "Device"[0] that only one kind of device keeps.
struct OwnSections {
    std::string_view deviceKind;
    std::string_view deviceName; // as the tool says it
    std::array<std::string_view, 4> sections; // empty names end the list
};

// The first row with a present section wins, so a device object holding both keyboard and mouse
// sections counts as a keyboard's.
constexpr OwnSections kOwnSections[] = {
    {"keyboard", "keyboard", {"CustomLightMode", "AudioLightInfo", "FrameIntervalTime"}},
    {"mouse", "mouse", {"DPIStages", "ReportStages", "CorrectInfo"}},
    {"HD", "headset", {"SystemSetStages", "EQHzValueInfo", "CustomEQHzValueInfo", "CustomEQNameInfo"}},
};

// Returns an empty kind when no row's section is present, including when the device object is
// null.
std::string_view deviceKindOf(const Json::Value& deviceObject)
{
    for (const OwnSections& own : kOwnSections)
        for (std::string_view section : own.sections)
            if (!section.empty() && !jsonMember(deviceObject, section).isNull())
                return own.deviceKind;
    return {};
}

bool has(const Json::Value& document, std::string_view key)
{
    return !jsonMember(document, key).isNull();
}

} // namespace

DocumentKind KindOfDocument(const JsonFileContent& content)
{
    // Every state other than Read counts as unreadable.
    if (content.state != JsonFileState::Read)
        return {DocumentType::Unreadable};
    const Json::Value& document = content.document;
    if (!document.isObject())
        return {DocumentType::Other};
    const Json::Value& device = jsonElement(jsonMember(document, "Device"), 0);
    // A document with "profilename" and "profileUUID" but no device object is still a profile,
    // with an empty device kind. Profiles are checked before "Events", so they win over macros.
    if (device.isObject() || (has(document, "profilename") && has(document, "profileUUID")))
        return {DocumentType::Profile, deviceKindOf(device)};
    if (jsonMember(document, "Events").isArray())
        return {DocumentType::Macro};
    if (has(document, "profilelist"))
        return {DocumentType::ProfileList};
    if (has(document, "MacroInfo"))
        return {DocumentType::MacroList};
    return {DocumentType::Other};
}

std::string DescribeDocument(const DocumentKind& kind)
{
    switch (kind.type) {
    case DocumentType::Unreadable:
        return "not a JSON file that can be read";
    case DocumentType::Profile:
        // A device kind matching no row is described as a plain profile. For example, "HD" gives
        // "a profile of a headset".
        for (const OwnSections& own : kOwnSections)
            if (own.deviceKind == kind.deviceKind)
                return "a profile of a " + std::string(own.deviceName);
        return "a profile";
    case DocumentType::Macro:
        return "a macro";
    case DocumentType::ProfileList:
        return "a profile list";
    case DocumentType::MacroList:
        return "a macro list";
    case DocumentType::Other:
        break;
    }
    return "a JSON file of another kind";
}

std::string DocumentTextKey(const DocumentKind& kind)
{
    switch (kind.type) {
    case DocumentType::Unreadable:
        return "document_kind_unreadable";
    case DocumentType::Profile:
        // The key embeds the device kind as stored, so "HD" gives "document_kind_HD_profile".
        return kind.deviceKind.empty() ? "document_kind_profile"
                                       : "document_kind_" + std::string(kind.deviceKind) + "_profile";
    case DocumentType::Macro:
        return "document_kind_macro";
    case DocumentType::ProfileList:
        return "document_kind_profile_list";
    case DocumentType::MacroList:
        return "document_kind_macro_list";
    case DocumentType::Other:
        break;
    }
    return "document_kind_other";
}

bool ProfileFitsDevice(const DocumentKind& kind, std::string_view deviceKind)
{
    // A profile whose device kind is unknown fits any device; anything that is not a profile fits
    // none.
    return kind.type == DocumentType::Profile && (kind.deviceKind.empty() || kind.deviceKind == deviceKind);
}

} // namespace vantorix
