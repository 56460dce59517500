/*
 * Converts between the keyboard's 48-byte settings record and the host's KeyboardSettings.
 * Encoding starts from the last record read, so bytes no field names go back unchanged. It then
 * translates the mode index to a device code, inverts the speed and stamps the current clock.
 * Decoding reverses the field mapping and returns a copy to use as the cache for the next encode.
 */
#include "keyboard_settings_record.h"

#include <algorithm>

#include "light_mode_codes.h"

namespace vantorix {

namespace kr = keyboard_record;

KeyboardSettingsRecord EncodeKeyboardSettings(const KeyboardSettingsRecord& cached, const KeyboardSettings& settings,
                                              std::span<const std::uint8_t> modeCodes, const LocalTime& now)
{
    KeyboardSettingsRecord record = cached;
    const std::uint8_t code = DeviceModeCode(modeCodes, settings.modeIndex);
    // Codes 29 and 30 both go out as 0xFE. On read-back, 0xFE decodes to the caller's
    // hostModeIndex, so which of the two was chosen is not recovered from the device.
    const bool hostDriven = code == kr::kHostDrivenCodeA || code == kr::kHostDrivenCodeB;

    record[kr::kActiveSlotAt] = settings.activeSlot;
    record[kr::kModeAt] = hostDriven ? kr::kHostDriven : code;
    record[kr::kBrightnessAt] = settings.brightness;
    // InvertSpeed clamps first, so a host speed of 7 is sent as 0, the same as 4.
    record[kr::kSpeedAt] = InvertSpeed(settings.speed);
    record[kr::kDirectionAt] = settings.direction;
    record[kr::kMulticolourAt] = settings.multicolour;
    record[kr::kRedAt] = settings.red;
    record[kr::kGreenAt] = settings.green;
    record[kr::kBlueAt] = settings.blue;
    // Byte 16 is zeroed on every write, whatever the cache held.
    record[kr::kClearedAt] = 0;
    record[kr::kSecondaryModeAt] = settings.secondaryMode;
    record[kr::kWLockAt] = settings.wLock;
    record[kr::kSixKeyAt] = settings.sixKey;
    record[kr::kWinLockAt] = settings.winLock;
    record[kr::kPollingRateAt] = settings.pollingRate;
    record[kr::kCustomGroupAt] = settings.customGroup;

    // Each field is two BCD digits: 14:05:09 goes out as 0x09, 0x05, 0x14, and a year ending in 37
    // becomes 0x37.
    record[kr::kSecondAt] = ToBcd(now.second);
    record[kr::kMinuteAt] = ToBcd(now.minute);
    record[kr::kHourAt] = ToBcd(now.hour);
    record[kr::kWeekdayAt] = static_cast<std::uint8_t>(now.weekday);
    record[kr::kDayAt] = ToBcd(now.day);
    record[kr::kMonthAt] = ToBcd(now.month);
    record[kr::kYearAt] = ToBcd(now.year % 100);

    // Little-endian: an interval of 300 ms (0x012C) is stored as 0x2C, then 0x01.
    record[kr::kFrameIntervalAt] = static_cast<std::uint8_t>(settings.frameInterval & 0xFF);
    record[kr::kFrameIntervalAt + 1] = static_cast<std::uint8_t>(settings.frameInterval >> 8);
    return record;
}

KeyboardSettingsReadBack DecodeKeyboardSettings(std::span<const std::uint8_t, keyboard_record::kSize> record,
                                                std::span<const std::uint8_t> modeCodes, std::uint8_t hostModeIndex)
{
    KeyboardSettingsReadBack read;
    std::copy(record.begin(), record.end(), read.cache.begin());
    read.cache[kr::kClearedAt] = 0;

    KeyboardSettings& s = read.settings;
    const std::uint8_t code = record[kr::kModeAt];
    s.activeSlot = record[kr::kActiveSlotAt];
    // A code missing from the list is kept as the index itself, matching DeviceModeCode's
    // pass-through on encode.
    s.modeIndex = code == kr::kHostDriven ? hostModeIndex : ModeIndexOfCode(modeCodes, code);
    s.brightness = record[kr::kBrightnessAt];
    s.speed = InvertSpeed(record[kr::kSpeedAt]);
    s.direction = record[kr::kDirectionAt];
    s.multicolour = record[kr::kMulticolourAt];
    s.red = record[kr::kRedAt];
    s.green = record[kr::kGreenAt];
    s.blue = record[kr::kBlueAt];
    s.secondaryMode = record[kr::kSecondaryModeAt];
    s.wLock = record[kr::kWLockAt];
    s.sixKey = record[kr::kSixKeyAt];
    s.winLock = record[kr::kWinLockAt];
    s.pollingRate = record[kr::kPollingRateAt];
    s.customGroup = record[kr::kCustomGroupAt];
    s.frameInterval = static_cast<std::uint16_t>(record[kr::kFrameIntervalAt] | record[kr::kFrameIntervalAt + 1] << 8);
    return read;
}

} // namespace vantorix
