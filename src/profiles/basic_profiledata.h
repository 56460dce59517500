#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "file_identity.h"
#include "light_records.h"
#include "profile_records.h"

namespace vantorix {

// The profile data of one device: its settings as a JSON tree (the "device
// object", element "Device"[device index] of a profile file), loaded from and
// saved to the profile files, and the records the device object reads from
// and writes into it.
//
// Contract for every operation: nothing throws; missing, unreadable or
// wrong-typed data reads as absent (zeros, false, empty texts and lists).
// Getters return copies and note what they read in the object; setters
// change only the in-memory tree. Nothing reaches the disk until SaveCurrent
// (or one of the other write operations) runs. Not thread-safe: the owning
// device object serialises calls.
//
// The mouse pad uses this class as it is; keyboard, mouse and headset use the
// subclasses, which add their own sections.
class CBasicProfiledata {
public:
    CBasicProfiledata() = default;
    virtual ~CBasicProfiledata() = default;
    CBasicProfiledata(const CBasicProfiledata&) = delete;
    CBasicProfiledata& operator=(const CBasicProfiledata&) = delete;

    // Paths. An empty path is ignored by the setters.
    void setProfilePath(const std::filesystem::path& path);          // device folder / id ".Json"
    void setDefaultPath(const std::filesystem::path& path);          // DefaultData / folder name ".Json"
    void setLightConfigPath(const std::filesystem::path& path);      // device folder / "orbex_light.config"
    const std::filesystem::path& profilePath() const { return m_profilePath; }
    const std::filesystem::path& defaultPath() const { return m_defaultPath; }
    const std::filesystem::path& lightConfigPath() const { return m_lightConfigPath; }

    // Index into "Device" of the profile files; the device objects keep it
    // at 0.
    void setDeviceIndex(Json::ArrayIndex index) { m_deviceIndex = index; }
    Json::ArrayIndex deviceIndex() const { return m_deviceIndex; }

    // Index into "LightInfo" of the lighting config when effect steps are
    // loaded; 0 unless set. The effect names a device lists come from its
    // light index, so a device whose light index is not 0 sets it to that
    // index to play the effect it lists.
    void setLightConfigIndex(Json::ArrayIndex index) { m_lightConfigIndex = index; }
    Json::ArrayIndex lightConfigIndex() const { return m_lightConfigIndex; }

    // Number of built-in effects that come before the user effects in the
    // effect list: an effect's ".light" file is the user effect at
    // "SelectItem" minus this count. 0 unless set, so that every "SelectItem"
    // addresses the user effect list.
    void setBuiltinEffectCount(int count) { m_builtinEffectCount = count; }
    int builtinEffectCount() const { return m_builtinEffectCount; }

    // Reads the profile file at `path` and takes its "Device"[device index]
    // as the current device object. When that is absent (missing or broken
    // file, short "Device", or not an object), the default profile's device
    // object is taken instead and written back into the file at `path`, so a
    // missing profile file is created from the default one. A file that
    // exists but cannot be read is moved aside first and the user told
    // (user_json_file.h); one that cannot be moved aside is left unwritten.
    // The default profile file itself is never written. Returns the current
    // device object (null when the default is missing too).
    const Json::Value& LoadDeviceObject(const std::filesystem::path& path);
    // The same into the second device object, used to edit the key list of a
    // profile other than the current one.
    const Json::Value& LoadSecondObject(const std::filesystem::path& path);
    // Reads the lighting config document into the object and returns it.
    const Json::Value& LoadLightConfig(const std::filesystem::path& path);

    // Writes the current device object into the profile file; false when it
    // was not written (no path, or a failed save, which has been reported).
    virtual bool SaveCurrent();
    // Reads the file at `path`, sets its "Device"[device index] to `value` and
    // writes it back; an absent file becomes a document holding only
    // "Device", a broken one is moved aside first. An empty path writes
    // nothing. A failed save keeps the old file and is reported to the user
    // (file_problems.h).
    virtual void WriteDeviceObject(const Json::Value& value, const std::filesystem::path& path);
    // Writes the second device object into the file at `path`.
    virtual void SaveSecondObject(const std::filesystem::path& path);
    // Writes `value` as the whole file.
    virtual void WriteDocument(const Json::Value& value, const std::filesystem::path& path);

    const Json::Value& currentObject() const { return m_currentObject; }
    const Json::Value& secondObject() const { return m_secondObject; }
    const Json::Value& lightConfig() const { return m_lightConfig; }

    // "LightInfo". All zeros when absent; writing replaces the object with
    // its eleven keys.
    LightSetting lightSetting();
    void setLightSetting(const LightSetting& setting);

    // "AudioLightInfo". "ColorTypeFlags" always loads as 1 when the section
    // exists; all zeros when it is absent.
    AudioLightSetting audioLightSetting();
    void setAudioLightSetting(const AudioLightSetting& setting);

    // "LightList", one entry per element; a missing or non-object element
    // gives an entry of zeros with valid mark 0.
    std::vector<LightListEntry> lightList();

    // The steps of the user effect that the current LightSetting selects:
    // "LightInfo"[config index][SelectItem - built-in count]["Guid"] of the
    // lighting config, file Guid + ".light" in the lighting config's folder.
    // When the config is null, the entry or its Guid is missing or not a
    // plain file name, or the effect file reads as null, the previous steps
    // are returned unchanged.
    std::vector<LedEffectStep> effectSteps();

    // "KeyList" of the current device object: one entry per element.
    std::vector<KeyAssignmentEntry> keyList();
    // Writes entry j's current assignment to "Assignment" of element j; other
    // elements and every "DefaultAssignment" stay as they are.
    void setKeyList(std::span<const KeyAssignmentEntry> entries);
    // The same on the second device object.
    std::vector<KeyAssignmentEntry> secondKeyList();
    void setSecondKeyList(std::span<const KeyAssignmentEntry> entries);

protected:
    // The section of the current device object, or null.
    const Json::Value& section(std::string_view key) const;
    // The section's slot, making the device object an object first.
    Json::Value& sectionSlot(std::string_view key);

private:
    // What a profile file held besides this device's object, as last read or
    // written, and the file's identity then: a save into a file nobody has
    // changed since need not read and parse it again.
    struct FileRest {
        std::filesystem::path path;
        FileIdentity identity;
        Json::Value document; // this device's slot null
    };

    Json::Value loadObject(const std::filesystem::path& path);
    // Puts `value` into the file's slot for the write and takes it back after.
    bool writeObject(Json::Value& value, const std::filesystem::path& path);
    std::optional<Json::Value> documentToWrite(const std::filesystem::path& path);
    void rememberRest(const std::filesystem::path& path, std::optional<FileIdentity> identity, Json::Value document);
    Json::Value& deviceSlot(Json::Value& document) const;

    std::filesystem::path m_profilePath;
    std::filesystem::path m_defaultPath;
    std::filesystem::path m_lightConfigPath;
    std::filesystem::path m_loadedLightConfigPath;
    int m_builtinEffectCount = 0;
    Json::ArrayIndex m_deviceIndex = 0;
    Json::ArrayIndex m_lightConfigIndex = 0;

    LightSetting m_lightSetting;
    AudioLightSetting m_audioLightSetting;
    std::vector<LightListEntry> m_lightList;
    std::vector<LedEffectStep> m_effectSteps;

    Json::Value m_currentObject;
    Json::Value m_secondObject;
    Json::Value m_lightConfig;

    std::vector<KeyAssignmentEntry> m_keyList;
    std::vector<KeyAssignmentEntry> m_secondKeyList;

    // The current and the second object's files, the one used last first.
    std::array<FileRest, 2> m_rests;
};

} // namespace vantorix
