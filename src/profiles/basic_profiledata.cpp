/*
 * Keeps one device's part of a profile file, "Device"[device index], as a JSON tree. The tree is
 * loaded from the user's profile, or from the default profile when the user's has none, and
 * written back into the file without touching the other devices' slots. A load reads the whole
 * document, takes out the device object and remembers the rest of the document together with the
 * file's identity in a two-entry cache. A later save into that file reuses the remembered rest
 * while the identity still matches, and reads the file again otherwise. The record getters read
 * tables of byte fields from sections of the current object and keep what they read in members.
 */
#include "basic_profiledata.h"

#include <optional>
#include <system_error>

#include "file_identity.h"
#include "file_problems.h"
#include "json_file.h"
#include "json_get.h"
#include "profile_paths.h"
#include "record_fields.h"
#include "user_json_file.h"

namespace vantorix {
namespace {

constexpr std::string_view kDevice = "Device";
constexpr std::string_view kLightInfo = "LightInfo";
constexpr std::string_view kAudioLightInfo = "AudioLightInfo";
constexpr std::string_view kLightList = "LightList";
constexpr std::string_view kKeyList = "KeyList";
constexpr std::string_view kAssignment = "Assignment";
constexpr std::string_view kDefaultAssignment = "DefaultAssignment";
constexpr std::string_view kGuid = "Guid";
constexpr std::string_view kEffectList = "LEDEffectList";

// Used by both the getter and the setter of "LightInfo", so a save writes exactly the keys a load
// reads.
constexpr std::array<ByteField<LightSetting>, 11> kLightSettingFields{{
    {"SelectItem", &LightSetting::selectItem},
    {"Light", &LightSetting::light},
    {"Speed", &LightSetting::speed},
    {"Fx", &LightSetting::fx},
    {"MultiColor", &LightSetting::multiColor, ByteKind::Flag},
    {"Red", &LightSetting::red},
    {"Green", &LightSetting::green},
    {"Blue", &LightSetting::blue},
    {"ZZCCLedMode", &LightSetting::zzccLedMode},
    {"CustomGroup", &LightSetting::customGroup},
    {"OldLedmode", &LightSetting::oldLedMode},
}};

// The keys of "AudioLightInfo" and the members they fill, shared by its getter and setter.
constexpr std::array<ByteField<AudioLightSetting>, 9> kAudioLightFields{{
    {"AudioMode", &AudioLightSetting::audioMode},
    {"BkColorR", &AudioLightSetting::bkRed},
    {"BkColorG", &AudioLightSetting::bkGreen},
    {"BkColorB", &AudioLightSetting::bkBlue},
    {"FgColorR", &AudioLightSetting::fgRed},
    {"FgColorG", &AudioLightSetting::fgGreen},
    {"FgColorB", &AudioLightSetting::fgBlue},
    {"7ColorFlags", &AudioLightSetting::fgMultiColor, ByteKind::Flag},
    {"ColorTypeFlags", &AudioLightSetting::editForeground, ByteKind::Flag},
}};

// The keys read from each element of "LightList".
constexpr std::array<ByteField<LightListEntry>, 8> kLightListFields{{
    {"LEDREGMode", &LightListEntry::regMode},
    {"LEDBrightness", &LightListEntry::brightness},
    {"LEDSpeed", &LightListEntry::speed},
    {"LEDDirection", &LightListEntry::direction, ByteKind::Flag},
    {"LEDMultiColor", &LightListEntry::multiColor, ByteKind::Flag},
    {"red", &LightListEntry::red},
    {"green", &LightListEntry::green},
    {"blue", &LightListEntry::blue},
}};

// Effect files keep every step member as a plain integer.
constexpr std::array<ByteField<LedEffectStep>, 8> kEffectStepFields{{
    {"LEDREGMode", &LedEffectStep::regMode},
    {"LEDBrightness", &LedEffectStep::brightness},
    {"LEDSpeed", &LedEffectStep::speed},
    {"LEDDirection", &LedEffectStep::direction},
    {"LEDMultiColor", &LedEffectStep::multiColor},
    {"red", &LedEffectStep::red},
    {"green", &LedEffectStep::green},
    {"blue", &LedEffectStep::blue},
}};

// Each entry takes its position in the list as both of its index fields. The entry count is the
// size jsonSize reports for the list.
std::vector<KeyAssignmentEntry> readKeyList(const Json::Value& deviceObject)
{
    const Json::Value& list = jsonMember(deviceObject, kKeyList);
    std::vector<KeyAssignmentEntry> entries(jsonSize(list));
    for (Json::ArrayIndex i = 0; i < entries.size(); ++i) {
        const Json::Value& element = list[i];
        const auto index = static_cast<std::uint16_t>(i);
        entries[i] = {index, KeyAssignment::fromPacked(jsonInt(element, kAssignment)), index,
                      KeyAssignment::fromPacked(jsonInt(element, kDefaultAssignment))};
    }
    return entries;
}

// Only "Assignment" of the first entries.size() elements is written, so longer lists keep their
// extra elements and every "DefaultAssignment" is left as it was.
void writeKeyList(Json::Value& deviceObject, std::span<const KeyAssignmentEntry> entries)
{
    Json::Value& list = jsonMakeArray(jsonSlot(deviceObject, kKeyList));
    for (Json::ArrayIndex j = 0; j < entries.size(); ++j)
        jsonSlot(jsonSlot(list, j), kAssignment) = entries[j].assignment.packed();
}

// An empty path never matches, so with no default path set every non-empty path counts as a user
// file. When equivalent() fails, for example because a file does not exist yet, the normalised
// path texts are compared instead.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code error;
    if (std::filesystem::equivalent(a, b, error))
        return true;
    return a.lexically_normal() == b.lexically_normal();
}

} // namespace

// Ignoring an empty path keeps the previous path set.
void CBasicProfiledata::setProfilePath(const std::filesystem::path& path)
{
    if (!path.empty())
        m_profilePath = path;
}

void CBasicProfiledata::setDefaultPath(const std::filesystem::path& path)
{
    if (!path.empty())
        m_defaultPath = path;
}

void CBasicProfiledata::setLightConfigPath(const std::filesystem::path& path)
{
    if (!path.empty())
        m_lightConfigPath = path;
}

// "Device" is made an array first so that the slot can be assigned even in a document that lacks
// it.
Json::Value& CBasicProfiledata::deviceSlot(Json::Value& document) const
{
    return jsonSlot(jsonMakeArray(jsonSlot(document, kDevice)), m_deviceIndex);
}

// Returns this device's object from the file at path, or the default profile's device object,
// which is then also written into a user file that was read.
Json::Value CBasicProfiledata::loadObject(const std::filesystem::path& path)
{
    // The default data is read-only to the program: restoring the defaults
    // loads the default file itself, which is never moved or written.
    const bool userFile = !path.empty() && !samePath(path, m_defaultPath);
    // Taken before the read: a change in between then shows at the next save.
    const std::optional<FileIdentity> identity = userFile ? fileIdentity(path) : std::nullopt;
    // User files go through readUserJsonFile, which moves an unreadable file aside; the default
    // file is read plainly.
    std::optional<Json::Value> document = userFile ? readUserJsonFile(path) : readjsonFile(path);
    if (document) {
        const Json::Value& device = jsonElement(jsonMember(*document, kDevice), m_deviceIndex);
        if (device.isObject()) {
            if (!userFile)
                return device;
            // The swap takes the device object out without copying it, and leaves a null slot in
            // the document that rememberRest keeps as the rest.
            Json::Value taken;
            taken.swap(deviceSlot(*document));
            rememberRest(path, identity, std::move(*document));
            return taken;
        }
    }

    // Stays null when there is no default path or the default file has no object at this device
    // index.
    Json::Value fallback;
    if (!m_defaultPath.empty()) {
        const Json::Value defaults = readjsonFile(m_defaultPath);
        const Json::Value& defaultDevice = jsonElement(jsonMember(defaults, kDevice), m_deviceIndex);
        if (defaultDevice.isObject())
            fallback = defaultDevice;
    }
    // A file that could not be read nor moved aside is left as it is.
    if (userFile && document) {
        // The fallback goes into the document that was read, so the other devices' slots in the
        // file are kept.
        deviceSlot(*document) = fallback;
        writejsonFile(path, *document);
    }
    return fallback;
}

// The current object is replaced even when the load falls back or finds nothing.
const Json::Value& CBasicProfiledata::LoadDeviceObject(const std::filesystem::path& path)
{
    m_currentObject = loadObject(path);
    return m_currentObject;
}

const Json::Value& CBasicProfiledata::LoadSecondObject(const std::filesystem::path& path)
{
    m_secondObject = loadObject(path);
    return m_secondObject;
}

const Json::Value& CBasicProfiledata::LoadLightConfig(const std::filesystem::path& path)
{
    m_lightConfig = readjsonFile(path);
    m_loadedLightConfigPath = path;
    return m_lightConfig;
}

// Slot 0 always ends up holding this path. When slot 0 holds another path, the two slots are
// swapped first, so the older entry survives in slot 1. For example, with rests [A, B],
// remembering B gives [B, A], and remembering C then gives [C, B], dropping A.
void CBasicProfiledata::rememberRest(const std::filesystem::path& path, std::optional<FileIdentity> identity,
                                     Json::Value document)
{
    if (m_rests[0].path != path)
        std::swap(m_rests[0], m_rests[1]);
    // Without an identity the rest could not be checked later, so this path's entry is cleared
    // instead.
    if (!identity) {
        m_rests[0] = {};
        return;
    }
    // The cached rest never holds a copy of the device object; writeObject swaps the object in for
    // each save.
    deviceSlot(document) = Json::Value();
    m_rests[0] = {path, *identity, std::move(document)};
}

// A remembered rest is reused only when the file's identity is unchanged since it was remembered;
// otherwise the file is read again.
std::optional<Json::Value> CBasicProfiledata::documentToWrite(const std::filesystem::path& path)
{
    for (const FileRest& rest : m_rests)
        if (!rest.path.empty() && rest.path == path && fileIdentity(path) == rest.identity)
            return rest.document;
    return readUserJsonFile(path);
}

// Returns false without writing when the path is empty or the document could not be read.
bool CBasicProfiledata::writeObject(Json::Value& value, const std::filesystem::path& path)
{
    if (path.empty())
        return false;
    std::optional<Json::Value> document = documentToWrite(path);
    if (!document) {
        // Writing would lose the rest of a file we could not read.
        reportFileProblem({FileProblem::SaveFailed, path, {}});
        return false;
    }
    Json::Value& slot = deviceSlot(*document);
    // Swapping puts the caller's value into the document without copying it, and the second swap
    // gives the value back after the write.
    slot.swap(value);
    const bool written = writejsonFile(path, *document);
    slot.swap(value);
    // The identity is taken after the write, so the next save recognises the file as the one
    // written; a failed write clears this path's cached rest.
    rememberRest(path, written ? fileIdentity(path) : std::nullopt, std::move(*document));
    return written;
}

bool CBasicProfiledata::SaveCurrent()
{
    return writeObject(m_currentObject, m_profilePath);
}

void CBasicProfiledata::WriteDeviceObject(const Json::Value& value, const std::filesystem::path& path)
{
    // writeObject swaps with its argument, so a const value has to be copied first.
    Json::Value copy = value;
    writeObject(copy, path);
}

void CBasicProfiledata::SaveSecondObject(const std::filesystem::path& path)
{
    writeObject(m_secondObject, path);
}

// Writes the whole document directly; the remembered rests are not updated.
void CBasicProfiledata::WriteDocument(const Json::Value& value, const std::filesystem::path& path)
{
    if (!path.empty())
        writejsonFile(path, value);
}

const Json::Value& CBasicProfiledata::section(std::string_view key) const
{
    return jsonMember(m_currentObject, key);
}

Json::Value& CBasicProfiledata::sectionSlot(std::string_view key)
{
    return jsonSlot(m_currentObject, key);
}

LightSetting CBasicProfiledata::lightSetting()
{
    // Reset first, so keys absent from the section read as zeros rather than as the values of an
    // earlier read.
    m_lightSetting = {};
    readByteFields(section(kLightInfo), m_lightSetting, kLightSettingFields);
    return m_lightSetting;
}

void CBasicProfiledata::setLightSetting(const LightSetting& setting)
{
    m_lightSetting = setting;
    // A fresh object replaces the section, so keys outside the field table do not survive a write.
    Json::Value info(Json::objectValue);
    writeByteFields(info, setting, kLightSettingFields);
    sectionSlot(kLightInfo) = std::move(info);
}

AudioLightSetting CBasicProfiledata::audioLightSetting()
{
    // When the section is not an object, the setting stays all zeros and editForeground stays 0.
    m_audioLightSetting = {};
    const Json::Value& info = section(kAudioLightInfo);
    if (info.isObject()) {
        readByteFields(info, m_audioLightSetting, kAudioLightFields);
        // The foreground is always the colour being edited after a load.
        m_audioLightSetting.editForeground = 1;
    }
    return m_audioLightSetting;
}

void CBasicProfiledata::setAudioLightSetting(const AudioLightSetting& setting)
{
    m_audioLightSetting = setting;
    Json::Value info(Json::objectValue);
    writeByteFields(info, setting, kAudioLightFields);
    sectionSlot(kAudioLightInfo) = std::move(info);
}

std::vector<LightListEntry> CBasicProfiledata::lightList()
{
    const Json::Value& list = section(kLightList);
    // Sized to the list before reading, so a non-object element stays a zero entry with valid 0.
    m_lightList.assign(jsonSize(list), LightListEntry{});
    for (Json::ArrayIndex i = 0; i < m_lightList.size(); ++i) {
        if (!list[i].isObject())
            continue;
        readByteFields(list[i], m_lightList[i], kLightListFields);
        m_lightList[i].valid = 1;
    }
    return m_lightList;
}

std::vector<LedEffectStep> CBasicProfiledata::effectSteps()
{
    if (m_lightConfig.isNull())
        return m_effectSteps;
    // For example, with "SelectItem" 5 and a built-in count of 3, user effect 2 is read; a
    // "SelectItem" below the count selects a built-in effect, and the previous steps are returned.
    const int userEffect = lightSetting().selectItem - m_builtinEffectCount;
    if (userEffect < 0)
        return m_effectSteps;

    const Json::Value& effects = jsonElement(jsonMember(m_lightConfig, kLightInfo), m_lightConfigIndex);
    const std::string guid = jsonText(jsonElement(effects, static_cast<Json::ArrayIndex>(userEffect)), kGuid);
    // Effect files sit beside the lighting config, in the device data folder.
    const auto file = effectFilePath(m_loadedLightConfigPath.parent_path(), guid);
    // effectFilePath gives an empty path when the Guid cannot be used as a file name.
    if (file.empty())
        return m_effectSteps;
    const Json::Value effect = readjsonFile(file);
    if (effect.isNull())
        return m_effectSteps;

    const Json::Value& list = jsonMember(effect, kEffectList);
    std::vector<LedEffectStep> steps(jsonSize(list));
    for (Json::ArrayIndex i = 0; i < steps.size(); ++i) {
        readByteFields(list[i], steps[i], kEffectStepFields);
        // The time and cycle values are read as 32-bit numbers outside the byte field table.
        steps[i].time = jsonU32(list[i], "Time");
        steps[i].cyle = jsonU32(list[i], "Cyle");
    }
    // The stored steps change only when an effect file was read.
    m_effectSteps = std::move(steps);
    return m_effectSteps;
}

std::vector<KeyAssignmentEntry> CBasicProfiledata::keyList()
{
    // The list is read again from the current object on each call, so it reflects earlier
    // setKeyList writes.
    m_keyList = readKeyList(m_currentObject);
    return m_keyList;
}

void CBasicProfiledata::setKeyList(std::span<const KeyAssignmentEntry> entries)
{
    writeKeyList(m_currentObject, entries);
}

std::vector<KeyAssignmentEntry> CBasicProfiledata::secondKeyList()
{
    m_secondKeyList = readKeyList(m_secondObject);
    return m_secondKeyList;
}

void CBasicProfiledata::setSecondKeyList(std::span<const KeyAssignmentEntry> entries)
{
    writeKeyList(m_secondObject, entries);
}

} // namespace vantorix
