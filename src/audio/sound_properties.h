#pragma once

#include <array>
#include <string_view>

namespace vantorix::sound_property {

// The endpoint properties the headset's sound settings use, by the names the
// configuration library knows them by.
inline constexpr std::string_view kSupportFeature = "GetSupportFeature";
inline constexpr std::string_view kSurround = "VirtualSurroundEffectControl";
inline constexpr std::string_view kNoiseCancellation = "Enable_ENC_LFX";
inline constexpr std::string_view kVolume = "VolumeControl";
inline constexpr std::string_view kEqualiserEnable = "Enable_EQ_GFX";
inline constexpr std::string_view kReverbEnable = "Enable_RFX_GFX";
inline constexpr std::string_view kReverbEnvironment = "RFX_ENVIRONMENT";
inline constexpr std::string_view kReverbRoomSize = "RFX_ROOMSIZE";
inline constexpr std::string_view kMute = "MuteControl";
inline constexpr std::string_view kVolumeScalar = "VolumeScalarControl";
inline constexpr std::string_view kMonitorVolume = "AAVolumeControl";
inline constexpr std::string_view kMonitorMute = "AAMuteControl";
inline constexpr std::string_view kMonitorVolumeScalar = "AAVolumeScalarControl";
inline constexpr std::string_view kMagicVoiceEnable = "Enable_MAGICVOICE";
inline constexpr std::string_view kMagicVoiceSelection = "MagicVoice_Selection";
inline constexpr std::string_view kMicEcho = "Enable_MICECHO";
inline constexpr std::string_view kMaxVolume = "GetMaxVol";
inline constexpr std::string_view kMinVolume = "GetMinVol";
inline constexpr std::string_view kVolumeStep = "GetVolStep";
inline constexpr std::string_view kMonitorMaxVolume = "GetAAMaxVol";
inline constexpr std::string_view kMonitorMinVolume = "GetAAMinVol";
inline constexpr std::string_view kMonitorVolumeStep = "GetAAVolStep";

// "EQ_Slider1" .. "EQ_Slider10": band i (0-based) is kEqualiserBands[i].
inline constexpr std::array<std::string_view, 10> kEqualiserBands = {
    "EQ_Slider1", "EQ_Slider2", "EQ_Slider3", "EQ_Slider4", "EQ_Slider5",
    "EQ_Slider6", "EQ_Slider7", "EQ_Slider8", "EQ_Slider9", "EQ_Slider10",
};

// The parameter records the volume properties are exchanged with.
inline constexpr int kMicrophoneChannel = -1;
inline constexpr int kMonitorChannel = 0;
inline constexpr int kMonitorReadBack = 1;

// Bit of the recording endpoint's first feature field: the voice effect exists.
inline constexpr int kMagicVoiceFeature = 0x20000;

} // namespace vantorix::sound_property
