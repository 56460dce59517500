/*
 * Holds one device's lighting panel state and turns each user action into a LightChange: the steps
 * to run, plus copies of the lighting and audio settings. m_setting is what goes to the device,
 * while m_effect, m_brightness, m_colourText and the other fields are what the panel shows; every
 * mutator tells the observer through changed(). Handlers build their steps with commit, which
 * appends set, save, apply and write after any leading steps. Game events keep the user's setting
 * in m_beforeGame and hand it back when they are over. The audio half keeps m_audio and
 * m_audioPanel in step through SetAudioLightInfo and GetAudioLightInfo.
 */
#include "light_editor.h"

#include <algorithm>
#include <utility>

namespace vantorix {

namespace {

constexpr std::uint8_t kMaxComponent = 255;

// The audio effect whose colours cannot be edited.
constexpr int kAudioEffectWithoutColours = 3;

// The commit of a lighting handler, after whatever it runs first.
constexpr LightStep kCommitSteps[] = {LightStep::SetLightSetting, LightStep::SaveProfile, LightStep::ApplyProfile,
                                      LightStep::WriteSettings};

// Blue, and any value outside the enum, falls through to the blue byte.
std::uint8_t& component(LightSetting& s, ColourComponent c)
{
    switch (c) {
    case ColourComponent::Red:
        return s.red;
    case ColourComponent::Green:
        return s.green;
    case ColourComponent::Blue:
        break;
    }
    return s.blue;
}

// The same mapping for the audio foreground colour.
std::uint8_t& foregroundComponent(AudioLightSetting& a, ColourComponent c)
{
    switch (c) {
    case ColourComponent::Red:
        return a.fgRed;
    case ColourComponent::Green:
        return a.fgGreen;
    case ColourComponent::Blue:
        break;
    }
    return a.fgBlue;
}

// The same mapping for the audio background colour.
std::uint8_t& backgroundComponent(AudioLightSetting& a, ColourComponent c)
{
    switch (c) {
    case ColourComponent::Red:
        return a.bkRed;
    case ColourComponent::Green:
        return a.bkGreen;
    case ColourComponent::Blue:
        break;
    }
    return a.bkBlue;
}

void setForeground(AudioLightSetting& a, Argb c)
{
    a.fgRed = redOf(c);
    a.fgGreen = greenOf(c);
    a.fgBlue = blueOf(c);
}

void setBackground(AudioLightSetting& a, Argb c)
{
    a.bkRed = redOf(c);
    a.bkGreen = greenOf(c);
    a.bkBlue = blueOf(c);
}

// Clamps to 0..maximum, with the maximum itself held to 0..255 so that the result fits a byte:
// level(7, 4) is 4, level(-1, 4) is 0, and level(3, 300) is 3.
std::uint8_t level(int value, int maximum)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, std::clamp(maximum, 0, 255)));
}

std::string decimal(std::uint8_t v) { return std::to_string(v); }

} // namespace

ColourText parseColourText(std::string_view text)
{
    // Empty text is taken as 0, and the edit then shows "0".
    if (text.empty())
        return {0, "0"};
    // Leading digits only; saturating, so that a long run of digits cannot wrap.
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            break;
        // "12a" reads 12 and keeps its text; "300" becomes 255, shown as "255"; "99999" stops
        // growing at 1000 and so also becomes 255; "abc" reads 0 and keeps its text.
        value = std::min(value * 10 + (ch - '0'), 1000);
    }
    if (value > kMaxComponent)
        return {kMaxComponent, decimal(kMaxComponent)};
    return {static_cast<std::uint8_t>(value), std::string(text)};
}

void LightEditor::changed() const
{
    if (m_observer)
        m_observer();
}

void LightEditor::SetDeviceKind(DeviceKind kind)
{
    m_kind = kind;
    changed();
}

void LightEditor::SetEffectList(std::vector<std::string> names, std::vector<bool> visible, int brightnessMax,
                                int speedMax)
{
    m_effects.clear();
    m_effects.reserve(names.size());
    // A name without a visibility entry counts as hidden.
    for (std::size_t i = 0; i < names.size(); ++i)
        m_effects.push_back({std::move(names[i]), i < visible.size() && visible[i]});
    // brightnessChanged and speedChanged clamp to these maxima.
    m_brightnessMax = brightnessMax;
    m_speedMax = speedMax;
    changed();
}

void LightEditor::setZoneList(std::vector<std::string> names)
{
    m_zones = std::move(names);
    changed();
}

void LightEditor::setCustomGroupList(std::vector<std::string> names)
{
    m_customGroups = std::move(names);
    changed();
}

void LightEditor::setAudioEffectList(std::vector<std::string> names)
{
    m_audioEffects = std::move(names);
    changed();
}

void LightEditor::SetLightInfo(const LightSetting& setting)
{
    // Copies the device setting and mirrors its fields into the panel. The layout is rebuilt from
    // the current m_kind, so a kind set later through SetDeviceKind takes effect in the layout
    // only at the next rebuild.
    m_setting = setting;
    m_effect = setting.selectItem;
    m_brightness = setting.light;
    m_speed = setting.speed;
    showColour(toArgb(setting.red, setting.green, setting.blue));
    m_multiColour = setting.multiColor != 0;
    m_zone = setting.zzccLedMode;
    // Any non-zero fx shows as direction 1.
    m_direction = setting.fx != 0 ? 1 : 0;
    m_layout = ApplyModeLayout(m_layout, m_kind, m_effect);
    changed();
}

void LightEditor::SetSyncAvailable(bool available)
{
    m_syncAvailable = available;
    m_layout = ApplyModeLayout(m_layout, m_kind, m_effect);
    changed();
}

void LightEditor::SelectEffect(int index)
{
    // This changes the panel only; the handlers that call it also set m_setting.selectItem.
    m_effect = index;
    m_layout = ApplyModeLayout(m_layout, m_kind, index);
    changed();
}

void LightEditor::SelectZoneMode(int index)
{
    m_zone = index;
    changed();
}

void LightEditor::SelectCustomGroup(int index)
{
    m_customGroup = index;
    changed();
}

std::optional<Argb> LightEditor::GetPresetColour(int n) const
{
    if (n < 0 || static_cast<std::size_t>(n) >= kPresetColours.size())
        return std::nullopt;
    return kPresetColours[static_cast<std::size_t>(n)];
}

void LightEditor::showColour(Argb colour)
{
    // The three edits, the palette and the swatch all show the same colour.
    m_colourText = {decimal(redOf(colour)), decimal(greenOf(colour)), decimal(blueOf(colour))};
    m_palette = colour;
    m_swatch = colour;
}

LightChange LightEditor::commit(std::vector<LightStep> before) const
{
    // The change carries copies of both settings as they stand now.
    LightChange change{std::move(before), m_setting, m_audio};
    change.steps.insert(change.steps.end(), std::begin(kCommitSteps), std::end(kCommitSteps));
    return change;
}

LightChange LightEditor::effectChosen(int index)
{
    // An index outside the effect list gives an empty change, which runs nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= m_effects.size())
        return {};
    SelectEffect(index);
    m_setting.selectItem = static_cast<std::uint8_t>(index);
    return commit({LightStep::ClearFollow});
}

LightChange LightEditor::customGroupChosen(int group)
{
    // Custom groups exist only on keyboards, and the group must fit the setting's byte.
    if (!isKeyboard() || group < 0 || group > 255)
        return {};
    SelectCustomGroup(group);
    m_setting.customGroup = static_cast<std::uint8_t>(group);
    // The group's own colours come back from the device once it has switched.
    return {{LightStep::SelectCustomGroup, LightStep::SetLightSetting, LightStep::SaveProfile,
             LightStep::WriteSettings, LightStep::ReloadCustomGroup},
            m_setting,
            m_audio};
}

LightChange LightEditor::zoneChosen(int index)
{
    if (!isKeyboard() || index < 0 || index > 255)
        return {};
    SelectZoneMode(index);
    m_setting.zzccLedMode = static_cast<std::uint8_t>(index);
    // Unlike the other edits, a zone change commits without a leading ClearFollow.
    return commit();
}

LightChange LightEditor::brightnessChanged(int value)
{
    // Stored clamped to the list's maximum, and the panel shows the clamped value.
    m_setting.light = level(value, m_brightnessMax);
    m_brightness = m_setting.light;
    changed();
    return commit({LightStep::ClearFollow});
}

LightChange LightEditor::speedChanged(int value)
{
    m_setting.speed = level(value, m_speedMax);
    m_speed = m_setting.speed;
    changed();
    return commit({LightStep::ClearFollow});
}

LightChange LightEditor::multiColourChanged(bool on)
{
    m_multiColour = on;
    m_setting.multiColor = on ? 1 : 0;
    changed();
    return commit({LightStep::ClearFollow});
}

LightChange LightEditor::directionChosen(int left)
{
    // Any non-zero value is stored as fx 1.
    m_direction = left != 0 ? 1 : 0;
    m_setting.fx = static_cast<std::uint8_t>(m_direction);
    changed();
    return commit({LightStep::ClearFollow});
}

LightChange LightEditor::singleColourChosen(Argb colour, bool clearFollow)
{
    m_setting.red = redOf(colour);
    m_setting.green = greenOf(colour);
    m_setting.blue = blueOf(colour);
    // A single colour turns multi-colour off, both in the setting and in the panel.
    m_setting.multiColor = 0;
    showColour(colour);
    m_multiColour = false;
    changed();
    // ClearFollow leads the steps only when asked; presets ask for none.
    return commit(clearFollow ? std::vector{LightStep::ClearFollow} : std::vector<LightStep>{});
}

LightChange LightEditor::paletteColourChosen(Argb colour)
{
    // The palette's colour is OR-ed with kOpaqueBlack and then handled like any single colour,
    // with ClearFollow.
    return singleColourChosen(kOpaqueBlack | colour, true);
}

LightChange LightEditor::presetChosen(int n)
{
    const std::optional<Argb> colour = GetPresetColour(n);
    if (!colour)
        return {};
    // A preset leaves the synchronisation as it is, unlike every other edit.
    return singleColourChosen(*colour, false);
}

LightChange LightEditor::colourTextLeft(ColourComponent c, std::string_view text)
{
    // The parsed value goes into the setting at once.
    const ColourText parsed = parseColourText(text);
    component(m_setting, c) = parsed.value;
    m_setting.multiColor = 0;
    // The three texts are taken before showColour rewrites all three from the setting and are put
    // back afterwards, so the other two edits keep their current text. Typing "300" in red sets
    // red to 255 and shows "255"; typing "12a" sets 12 and keeps "12a".
    const std::array<std::string, 3> texts = [&] {
        auto t = m_colourText;
        t[index(c)] = parsed.shown;
        return t;
    }();
    showColour(toArgb(m_setting.red, m_setting.green, m_setting.blue));
    // The edit keeps what was typed unless it had to be rewritten.
    m_colourText = texts;
    m_multiColour = false;
    changed();
    return commit({LightStep::ClearFollow});
}

LightChange LightEditor::sameModeClicked() const
{
    // The change carries only the SameMode step; neither the setting nor the panel is altered.
    return {{LightStep::SameMode}, m_setting, m_audio};
}

LightChange LightEditor::customColourClicked(bool bright) const
{
    // Other devices get an empty change.
    if (!isKeyboard())
        return {};
    return {{bright ? LightStep::CustomColourBright : LightStep::CustomColourOff}, m_setting, m_audio};
}

std::optional<LightChange> LightEditor::gameEvent(int phase, int effect)
{
    // The event comes from another program: only an effect of this device's
    // list may be shown.
    if (effect < 0 || static_cast<std::size_t>(effect) >= m_effects.size())
        return std::nullopt;
    // The user's own setting is kept at the first event of a run, whatever
    // the event and its phase: later events show theirs over it.
    if (!m_beforeGame)
        m_beforeGame = m_setting;
    // Other phases still keep the remembered setting but change nothing; GameEventLighting times
    // the empty change all the same.
    if (phase != 0 && phase != 1 && phase != 2)
        return LightChange{};
    SelectEffect(effect);
    m_setting.selectItem = static_cast<std::uint8_t>(effect);
    // Shown, never saved: the profile keeps the user's effect.
    return LightChange{{LightStep::ClearFollow, LightStep::SetLightSetting, LightStep::ApplyProfile,
                        LightStep::WriteSettings},
                       m_setting,
                       m_audio};
}

LightChange LightEditor::gameEventOver()
{
    // Without a run of events there is nothing to bring back, and the empty change runs nothing.
    if (!m_beforeGame)
        return {};
    // Taking the value also ends the run, so the next event remembers the setting afresh.
    m_setting = *std::exchange(m_beforeGame, std::nullopt);
    SelectEffect(m_setting.selectItem);
    // Committed in full: a save made meanwhile (another setting changed)
    // held the event's effect, and the file gets the user's back.
    return commit({LightStep::ClearFollow});
}

// ---- the audio colour half ----

void LightEditor::showAudioColour(Argb colour)
{
    m_audioPanel.colourText = {decimal(redOf(colour)), decimal(greenOf(colour)), decimal(blueOf(colour))};
    m_audioPanel.palette = colour;
    m_audioPanel.swatch = colour;
}

void LightEditor::SetAudioLightInfo(const AudioLightSetting& audio)
{
    m_audio = audio;
    m_audioPanel.effect = audio.audioMode;
    // editForeground picks which colour the panel edits. Multi-colour belongs to the foreground
    // only, so editing the background disables its check and leaves it as it was.
    const bool foreground = audio.editForeground != 0;
    m_audioPanel.foregroundChecked = foreground;
    m_audioPanel.backgroundChecked = !foreground;
    m_audioPanel.multiColourEnabled = foreground;
    if (foreground)
        m_audioPanel.multiColourChecked = audio.fgMultiColor != 0;
    showAudioColour(foreground ? toArgb(audio.fgRed, audio.fgGreen, audio.fgBlue)
                               : toArgb(audio.bkRed, audio.bkGreen, audio.bkBlue));
    // Effect 3 has no editable colours, so the colour controls are disabled.
    m_audioPanel.coloursEnabled = audio.audioMode != kAudioEffectWithoutColours;
    changed();
}

AudioLightSetting LightEditor::GetAudioLightInfo(bool takeSwatch)
{
    // Reads the panel back into m_audio; a negative effect index becomes 0.
    m_audio.audioMode = static_cast<std::uint8_t>(std::max(m_audioPanel.effect, 0));
    m_audio.fgMultiColor = m_audioPanel.multiColourChecked ? 1 : 0;
    const bool f = m_audioPanel.foregroundChecked;
    const bool b = m_audioPanel.backgroundChecked;
    const bool e = m_audio.editForeground != 0;
    // A check set on its own decides the half, and with neither checked the foreground is edited.
    // With both checked the stored choice flips: foreground becomes background, and background
    // becomes foreground.
    m_audio.editForeground = (b && (e || !f)) ? 0 : 1;
    // With takeSwatch the panel's swatch goes into whichever half is now edited; without it both
    // stored colours stay as they are.
    if (takeSwatch) {
        if (m_audio.editForeground)
            setForeground(m_audio, m_audioPanel.swatch);
        else
            setBackground(m_audio, m_audioPanel.swatch);
    }
    return m_audio;
}

LightChange LightEditor::storeAudio(const AudioLightSetting& audio)
{
    // The device shows what it is given.
    SetAudioLightInfo(audio);
    // Audio changes run set, save and apply, with no WriteSettings and no ClearFollow.
    return {{LightStep::SetAudioLightSetting, LightStep::SaveProfile, LightStep::ApplyProfile}, m_setting, m_audio};
}

LightChange LightEditor::audioEffectChosen(int index)
{
    if (index < 0 || index > 255)
        return {};
    m_audioPanel.effect = index;
    // The swatch is taken, so a colour that is shown but not yet stored goes along with the new
    // effect.
    return storeAudio(GetAudioLightInfo(true));
}

LightChange LightEditor::audioMultiColourChanged(bool on)
{
    m_audioPanel.multiColourChecked = on;
    return storeAudio(GetAudioLightInfo(true));
}

LightChange LightEditor::audioEditChosen(bool foreground)
{
    m_audioPanel.foregroundChecked = foreground;
    m_audioPanel.backgroundChecked = !foreground;
    // The swatch is not taken here, since it still shows the other half's colour; storeAudio then
    // shows the chosen half's stored colour.
    return storeAudio(GetAudioLightInfo(false));
}

LightChange LightEditor::audioPaletteColourChosen(Argb colour)
{
    // The swatch is taken first and then overwritten by the chosen colour in the same half; unlike
    // paletteColourChosen, no kOpaqueBlack is added.
    AudioLightSetting audio = GetAudioLightInfo(true);
    if (audio.editForeground)
        setForeground(audio, colour);
    else
        setBackground(audio, colour);
    return storeAudio(audio);
}

LightChange LightEditor::audioPresetChosen(int n)
{
    const std::optional<Argb> colour = GetPresetColour(n);
    if (!colour)
        return {};
    AudioLightSetting audio = GetAudioLightInfo(true);
    if (audio.editForeground) {
        setForeground(audio, *colour);
        // A preset on the foreground also turns its multi-colour off; the background has no
        // multi-colour.
        audio.fgMultiColor = 0;
    } else {
        setBackground(audio, *colour);
    }
    return storeAudio(audio);
}

LightChange LightEditor::audioColourTextLeft(ColourComponent c, std::string_view text)
{
    // Only the value is used: SetAudioLightInfo rewrites the edit as the decimal value, so "12a"
    // shows as "12" and "300" as "255".
    const std::uint8_t v = parseColourText(text).value;
    // The swatch is not taken, so the other two channels come from the stored colour.
    AudioLightSetting audio = GetAudioLightInfo(false);
    if (audio.editForeground) {
        foregroundComponent(audio, c) = v;
        audio.fgMultiColor = 0;
    } else {
        backgroundComponent(audio, c) = v;
    }
    return storeAudio(audio);
}

} // namespace vantorix
