#pragma once

#include "profiles/profile_records.h"

namespace vantorix {

// The keyboard's system settings, each a half of one "SystemStages" word
// (see CKeyboardProfiledata::systemWords).
enum class KeyboardSetting { Repeat, RepeatDelay, SixKey, PollingRate, WLock, WinLock };

// Whether the keyboard's settings record carries the setting, or only the
// profile keeps it (key repeat: the keyboard has no place for it).
enum class KeptIn { Keyboard, Profile };

int keyboardSettingValue(const SystemWords& words, KeyboardSetting setting);
// `words` with the setting's half replaced by `value`; the other half kept.
SystemWords withKeyboardSetting(SystemWords words, KeyboardSetting setting, int value);
KeptIn keptIn(KeyboardSetting setting);

} // namespace vantorix
