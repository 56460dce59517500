#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicelink/device_catalogue.h"
#include "light_panel_layout.h"
#include "profiles/light_records.h"

namespace vantorix {

// A device operation that a lighting change asks for. The editor never talks
// to a device: it hands the caller the steps, in the order they must run.
enum class LightStep : std::uint8_t {
    ClearFollow,          // clear the device's synchronised-lighting flag
    Follow,               // set it: the device follows the synchronised animation
    SelectCustomGroup,    // keyboard: select group `setting.customGroup` (shows, stores and saves it)
    SetLightSetting,      // hand `setting` to the device, which copies it into its profile data
    SetAudioLightSetting, // hand `audio` to the device
    SaveProfile,
    ApplyProfile,
    WriteSettings,        // the settings block (0, 0, 1, primary screen width, height)
    ReloadCustomGroup,    // keyboard: reload the group's colours
    CustomColourBright,   // keyboard: every key of the custom group bright
    CustomColourOff,      // keyboard: every key of the custom group off
    SameMode,             // apply the current effect to every device
};

// What the caller runs on the current device; no steps means nothing to do.
struct LightChange {
    std::vector<LightStep> steps;
    LightSetting setting;
    AudioLightSetting audio;

    bool empty() const { return steps.empty(); }
};

// A colour as the panel holds it: 0xFF000000 | R << 16 | G << 8 | B.
using Argb = std::uint32_t;
constexpr Argb kOpaqueBlack = 0xFF000000u;
constexpr Argb toArgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return kOpaqueBlack | (Argb{r} << 16) | (Argb{g} << 8) | Argb{b};
}
constexpr std::uint8_t redOf(Argb c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t greenOf(Argb c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t blueOf(Argb c) { return static_cast<std::uint8_t>(c); }

// The preset colour swatches "color_option_<n>" and "audiocolor_option_<n>".
inline constexpr std::array<Argb, 8> kPresetColours = {
    0xFFFF0000u, 0xFFFF8000u, 0xFFFFFF00u, 0xFF00FF00u, 0xFF00FFFFu, 0xFF0000FFu, 0xFFFF00FFu, 0xFFFFFFFFu,
};

enum class ColourComponent : std::uint8_t { Red = 0, Green = 1, Blue = 2 };

// A colour edit's text read as a component: its leading decimal digits, 255
// at most, 0 when there are none.
struct ColourText {
    std::uint8_t value = 0;
    std::string shown; // what the edit shows afterwards
};
ColourText parseColourText(std::string_view text);

// One entry of the device's effect list.
struct EffectEntry {
    std::string name; // a language key
    bool visible = false;
};

// The lighting panel of one device page, without its controls: what it
// shows, which sections the current effect uses, and the lighting handlers
// that turn what the user does into device steps.
//
// The device fills it (SetDeviceKind, SetEffectList, SetLightInfo,
// SetAudioLightInfo); the view shows it and forwards the user's input to the
// handlers, whose LightChange the owner runs on the device. The setting the
// handlers start from is the one last shown or committed here, which is the
// device's own as long as the owner runs every change it is given.
class LightEditor {
public:
    using Observer = std::function<void()>;

    // Called after every change of what the panel shows.
    void setObserver(Observer observer) { m_observer = std::move(observer); }

    // ---- filled by the device ----
    void SetDeviceKind(DeviceKind kind);
    void SetEffectList(std::vector<std::string> names, std::vector<bool> visible, int brightnessMax, int speedMax);
    void setZoneList(std::vector<std::string> names);        // keyboard zone sub-modes (language keys)
    void setCustomGroupList(std::vector<std::string> names); // keyboard custom colour groups (plain names)
    void setAudioEffectList(std::vector<std::string> names); // audio effects (language keys)
    void SetLightInfo(const LightSetting& setting);
    void SetAudioLightInfo(const AudioLightSetting& audio);
    void SetSyncAvailable(bool available);

    // ---- panel operations ----
    void SelectEffect(int index);
    void SelectZoneMode(int index);
    void SelectCustomGroup(int index);

    // ---- what the panel shows ----
    DeviceKind kind() const { return m_kind; }
    const std::vector<EffectEntry>& effects() const { return m_effects; }
    const std::vector<std::string>& zones() const { return m_zones; }
    const std::vector<std::string>& customGroups() const { return m_customGroups; }
    const std::vector<std::string>& audioEffects() const { return m_audioEffects; }
    int brightnessMax() const { return m_brightnessMax; }
    int speedMax() const { return m_speedMax; }

    int GetEffect() const { return m_effect; } // an index into effects(), hidden entries counted
    int GetZoneMode() const { return m_zone; }
    int GetCustomGroup() const { return m_customGroup; }
    int GetBrightness() const { return m_brightness; }
    int GetSpeed() const { return m_speed; }
    bool GetMultiColor() const { return m_multiColour; }
    int direction() const { return m_direction; } // 1 left-hand option, 0 right-hand
    const std::string& colourText(ColourComponent c) const { return m_colourText[index(c)]; }
    Argb GetPaletteColour() const { return m_palette; }
    Argb swatchColour() const { return m_swatch; }
    std::optional<Argb> GetPresetColour(int n) const;

    const LightPanelLayout& layout() const { return m_layout; }
    bool sameModeVisible() const { return m_layout.sameModeOffered && m_syncAvailable; }
    bool syncAvailable() const { return m_syncAvailable; }

    // The device's setting as this panel knows it.
    const LightSetting& setting() const { return m_setting; }

    // ---- lighting handlers: the user's input and the steps it needs ----
    LightChange effectChosen(int index);
    LightChange customGroupChosen(int group);
    LightChange zoneChosen(int index);
    LightChange brightnessChanged(int value);
    LightChange speedChanged(int value);
    LightChange multiColourChanged(bool on);
    LightChange directionChosen(int left);
    LightChange paletteColourChosen(Argb colour);
    LightChange presetChosen(int n);
    LightChange colourTextLeft(ColourComponent c, std::string_view text); // focus left the edit
    LightChange sameModeClicked() const;
    LightChange customColourClicked(bool bright) const;

    // ---- game-event lighting ----
    // The effect shown for a game event (phases 0-2; another phase shows
    // nothing new), shown on the device but not saved; the first event of a
    // run keeps the user's setting. An effect outside the device's list
    // changes nothing and returns nothing.
    std::optional<LightChange> gameEvent(int phase, int effect);
    // Back to the user's setting kept at the run's first event, committed
    // as a choice of the user's is; nothing when no event ran.
    LightChange gameEventOver();

    // ---- the audio colour half ----
    struct AudioPanel {
        int effect = -1;
        bool foregroundChecked = false;
        bool backgroundChecked = false;
        bool multiColourEnabled = false;
        bool multiColourChecked = false;
        bool coloursEnabled = true; // "light_audiocolor_layout", "audiocolorpallet_layout"
        std::array<std::string, 3> colourText;
        Argb palette = kOpaqueBlack;
        Argb swatch = kOpaqueBlack;
    };
    const AudioPanel& audioPanel() const { return m_audioPanel; }
    const AudioLightSetting& audioSetting() const { return m_audio; }

    // The record as the panel shows it; with takeSwatch the swatch colour goes
    // into the colour being edited.
    AudioLightSetting GetAudioLightInfo(bool takeSwatch);

    LightChange audioEffectChosen(int index);
    LightChange audioMultiColourChanged(bool on);
    LightChange audioEditChosen(bool foreground); // one of the two colour checks clicked
    LightChange audioPaletteColourChosen(Argb colour);
    LightChange audioPresetChosen(int n);
    LightChange audioColourTextLeft(ColourComponent c, std::string_view text);

private:
    static std::size_t index(ColourComponent c) { return static_cast<std::size_t>(c); }
    bool isKeyboard() const { return m_kind == DeviceKind::Keyboard; }
    void changed() const;
    void showColour(Argb colour); // edits, palette and swatch
    void showAudioColour(Argb colour);
    LightChange commit(std::vector<LightStep> before = {}) const;
    LightChange singleColourChosen(Argb colour, bool clearFollow);
    LightChange storeAudio(const AudioLightSetting& audio);

    Observer m_observer;
    DeviceKind m_kind = DeviceKind::Keyboard;
    std::vector<EffectEntry> m_effects;
    std::vector<std::string> m_zones;
    std::vector<std::string> m_customGroups;
    std::vector<std::string> m_audioEffects;
    int m_brightnessMax = 4;
    int m_speedMax = 4;

    int m_effect = -1;
    int m_zone = -1;
    int m_customGroup = -1;
    int m_brightness = 0;
    int m_speed = 0;
    bool m_multiColour = false;
    int m_direction = 0;
    std::array<std::string, 3> m_colourText{"0", "0", "0"};
    Argb m_palette = kOpaqueBlack;
    Argb m_swatch = kOpaqueBlack;
    LightPanelLayout m_layout;
    bool m_syncAvailable = false;
    LightSetting m_setting;
    std::optional<LightSetting> m_beforeGame; // the user's, while a game event shows

    AudioLightSetting m_audio;
    AudioPanel m_audioPanel;
};

} // namespace vantorix
