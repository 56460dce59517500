/*
 * Maps each keyboard setting to a fixed half of one of three system words, and reads or replaces
 * that half through lowHalf, highHalf and packHalves. It also reports whether the keyboard's
 * settings record holds the setting or only the profile keeps it.
 */
#include "keyboard_system_settings.h"

namespace vantorix {

namespace {

enum class Half { Low, High };

struct SettingPlace {
    KeyboardSetting setting;
    std::size_t word;
    Half half;
    KeptIn kept;
};

// placeOf searches this table, so its order need not follow the enum. For example, PollingRate
// lives in the high half of word 1.
constexpr SettingPlace kPlaces[] = {
    {KeyboardSetting::Repeat, 0, Half::Low, KeptIn::Profile},
    {KeyboardSetting::RepeatDelay, 0, Half::High, KeptIn::Profile},
    {KeyboardSetting::SixKey, 1, Half::Low, KeptIn::Keyboard},
    {KeyboardSetting::PollingRate, 1, Half::High, KeptIn::Keyboard},
    {KeyboardSetting::WLock, 2, Half::Low, KeptIn::Keyboard},
    {KeyboardSetting::WinLock, 2, Half::High, KeptIn::Keyboard},
};

constexpr const SettingPlace& placeOf(KeyboardSetting setting)
{
    for (const SettingPlace& place : kPlaces)
        if (place.setting == setting)
            return place;
    // Reached only for a setting missing from the table; that setting then reads and writes
    // Repeat's place.
    return kPlaces[0];
}

} // namespace

int keyboardSettingValue(const SystemWords& words, KeyboardSetting setting)
{
    const SettingPlace& place = placeOf(setting);
    const std::uint32_t word = words[place.word];
    return static_cast<int>(place.half == Half::Low ? lowHalf(word) : highHalf(word));
}

SystemWords withKeyboardSetting(SystemWords words, KeyboardSetting setting, int value)
{
    const SettingPlace& place = placeOf(setting);
    std::uint32_t& word = words[place.word];
    const auto half = static_cast<std::uint32_t>(value);
    // Only the chosen half changes. For example, writing SixKey replaces word 1's low half and
    // packs word 1's high half back unchanged.
    word = place.half == Half::Low ? packHalves(half, highHalf(word)) : packHalves(lowHalf(word), half);
    return words;
}

KeptIn keptIn(KeyboardSetting setting)
{
    return placeOf(setting).kept;
}

} // namespace vantorix
