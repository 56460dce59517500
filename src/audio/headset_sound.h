#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "audio/audio_conf_lib.h"
#include "audio/equaliser_presets.h"
#include "profiles/za6533_profiledata.h"

namespace vantorix {

// The groups of controls on the sound page, each backed by one endpoint
// property that tells whether the group can work.
enum class SoundFeature { Equaliser, Surround, NoiseCancellation, MicInput, MicMonitor, VoiceEffect };
inline constexpr std::size_t kSoundFeatureCount = 6;

// What the sound page shows.
struct SoundView {
    HeadsetSettings settings;
    EqualiserCurve bands{};
    std::vector<std::string> curveNames;
    int selectedCurve = -1; // in the custom curve list; -1: none selected
    bool micMuted = false;
    bool monitorMuted = true;
    bool surround = false;
    bool noiseCancellation = false;
    std::array<PropertySupport, kSoundFeatureCount> support{};

    bool customShown() const { return settings.eqType == kCustomEqualiserType; }
    PropertySupport supportOf(SoundFeature feature) const { return support[static_cast<std::size_t>(feature)]; }
};

// Texts the start-up wants the user to see, as language keys.
inline constexpr std::string_view kConfLibInitFailedKey = "sound_conflib_failed";
inline constexpr std::string_view kSupportFeatureFailedKey = "sound_feature_failed";

// The headset's sound settings: its equaliser (twelve presets and up to
// twenty named curves of the user's), surround, microphone and monitoring
// switches and levels, voice effect and noise cancellation. They are
// properties of the headset's audio endpoints, reached through an
// AudioConfLib, and are kept in the headset's profile.
//
// Operations return 1 on success (also when there is nothing to do), else a
// negative conf_result code; a write that fails leaves the state and the
// profile as they were. Every operation may wait on the sound server, so the
// owner runs them off the window's thread, one at a time.
class HeadsetSound {
public:
    static constexpr int kMaxCurves = 20;
    static constexpr std::size_t kMaxCurveNameBytes = 128;
    static constexpr int kMagicVoiceTypes = 4;

    using Save = std::function<void()>;

    // `save` writes the profile to disk.
    HeadsetSound(CZa6533Profiledata& profile, Save save);

    // The library the endpoints are reached through; null: none (every
    // feature stays inactive).
    void setLibrary(std::shared_ptr<AudioConfLib> library) { m_library = std::move(library); }
    bool hasLibrary() const { return m_library != nullptr; }
    // Without a device behind it (editing the files alone): changes go to the
    // profile only and every feature counts as available.
    void setProfileOnly(bool profileOnly);

    // Connects, chooses the endpoints, reads every property once (writing the
    // default where a read fails) and reads the state. Once connected, later
    // calls read the state again (ReadEndpointState); until then they try
    // to connect again.
    void StartSound();
    bool started() const { return m_started; }
    // The switches and levels as the endpoints have them now.
    void ReadEndpointState();
    // The eight settings, the current curve and the curve names from the profile.
    void LoadFromProfile();

    int SelectEqualiser(int type);
    int SetEqualiserBand(int band, int value);
    // Selects curve `index` of the list (-1: none, which does nothing) and
    // applies it.
    int ApplyCustomEqualiser(int index);
    // 1 saved, 0 the name is taken (in any case), -1 refused: an empty name
    // with no curve selected, a full list, or a name too long.
    int SaveCustomEqualiser(const std::string& name);
    // Keeps the bands shown in a custom curve: the selected one, or with none
    // selected a new one named "Custom 1", "Custom 2", ... (whichever is
    // free), which becomes the selected curve. 1 kept, -1 the list is full.
    // `madeName` gets the new curve's name when one was made.
    int KeepBandsInCustomCurve(std::string* madeName = nullptr);
    // The selected curve takes `name`: 1, 0 taken by another curve, -1 none
    // selected or a blank or too long name.
    int RenameCustomEqualiser(const std::string& name);
    // Removes the selected curve; the curve then shown (the first remaining,
    // or preset 1 when none remain) is applied.
    int DeleteCustomEqualiser();

    int ToggleMicInput();
    int SetMicInputLevel(int level);
    int ToggleMicMonitor();
    int SetMicMonitorLevel(int level);
    int SetMagicVoice(bool enable);
    int SetMagicVoiceType(int type);
    int SetSurround(bool on);
    int SetNoiseCancellation(bool on);

    const SoundView& view() const { return m_view; }
    const EndpointRecord& playback() const { return m_playback; }
    const EndpointRecord& recording() const { return m_recording; }
    // What start-up wants told (language keys), handed over once.
    std::vector<std::string> takeNotices();

private:
    using Value = std::variant<std::int32_t, float>;
    const EndpointRecord& endpoint(Flow flow) const;
    int write(Flow flow, std::string_view property, Value value, std::vector<std::int32_t> parameter = {});
    bool read(Flow flow, std::string_view property, std::string& text, std::vector<std::int32_t> parameter = {});
    void chooseEndpoints();
    void readFeatures(EndpointRecord& record);
    void readEveryProperty();
    void findSupport();
    // Writes "Enable_EQ_GFX" and the ten bands.
    int writeCurve(const EqualiserCurve& curve);
    void storeSettings();
    int toggleMute(bool& muted, int HeadsetSettings::*select, std::string_view property);
    int setLevel(int level, int HeadsetSettings::*value, std::string_view scalar, std::string_view volume,
                 int parameter, int readBack);

    CZa6533Profiledata& m_profile;
    Save m_save;
    std::shared_ptr<AudioConfLib> m_library;
    bool m_profileOnly = false;
    bool m_started = false;
    bool m_serverUp = false;
    EndpointRecord m_playback;
    EndpointRecord m_recording;
    SoundView m_view;
    std::vector<std::string> m_notices;
};

} // namespace vantorix
