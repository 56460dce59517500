#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>

namespace vantorix {

// The keyboard's stored settings of one profile slot (commands 0x05 / 0x06).
// Written at slot x 49; read back from offset 0. Bytes that no field names
// are the device's own and travel back as they were last read.
using KeyboardSettingsRecord = std::array<std::uint8_t, 48>;

namespace keyboard_record {

constexpr std::size_t kSize = 48;
constexpr std::size_t kSlotStride = 49;     // one byte more than a record
constexpr std::size_t kActiveSlotAt = 0;    // reading just this byte gives the active slot
constexpr std::size_t kModeAt = 1;          // device mode code
constexpr std::size_t kBrightnessAt = 2;    // 0-4
constexpr std::size_t kSpeedAt = 3;         // inverted: 4 - speed
constexpr std::size_t kDirectionAt = 4;
constexpr std::size_t kMulticolourAt = 5;
constexpr std::size_t kRedAt = 6;
constexpr std::size_t kGreenAt = 7;
constexpr std::size_t kBlueAt = 8;
constexpr std::size_t kClearedAt = 16;      // always written and read as 0
constexpr std::size_t kSlotValueAt = 17;    // the keyboard reports it by event
constexpr std::size_t kSecondaryModeAt = 18;
constexpr std::size_t kWLockAt = 19;
constexpr std::size_t kSixKeyAt = 20;
constexpr std::size_t kWinLockAt = 21;
constexpr std::size_t kPollingRateAt = 22;  // option index 0-3
constexpr std::size_t kCustomGroupAt = 25;
constexpr std::size_t kScreenSelectorAt = 33; // the screen's own bytes, kept as read
constexpr std::size_t kFirstListFramesAt = 34;
constexpr std::size_t kSecondListFramesAt = 46;
// The keyboard's clock, set at every write: BCD except the weekday.
constexpr std::size_t kSecondAt = 35;
constexpr std::size_t kMinuteAt = 36;
constexpr std::size_t kHourAt = 37;
constexpr std::size_t kWeekdayAt = 38;      // 0 = Sunday, plain
constexpr std::size_t kDayAt = 39;
constexpr std::size_t kMonthAt = 40;        // 1-12
constexpr std::size_t kYearAt = 41;         // year modulo 100
constexpr std::size_t kFrameIntervalAt = 43; // u16 LE, milliseconds

// The keyboard runs these modes from the host's frames; it is told so with
// one code of its own.
constexpr std::uint8_t kHostDrivenCodeA = 29;
constexpr std::uint8_t kHostDrivenCodeB = 30;
constexpr std::uint8_t kHostDriven = 0xFE;

} // namespace keyboard_record

// A local time, broken down, as the caller's clock gave it.
struct LocalTime {
    int year = 2000;  // full year
    int month = 1;    // 1-12
    int day = 1;      // 1-31
    int weekday = 0;  // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// From the C library's broken-down time, which counts years from 1900 and
// months from 0.
constexpr LocalTime LocalTimeOf(const std::tm& tm)
{
    return {.year = tm.tm_year + 1900, .month = tm.tm_mon + 1, .day = tm.tm_mday, .weekday = tm.tm_wday,
            .hour = tm.tm_hour, .minute = tm.tm_min, .second = tm.tm_sec};
}

// 0-99 as two decimal digits in one byte (14 -> 0x14).
constexpr std::uint8_t ToBcd(int value)
{
    const int clamped = value < 0 ? 0 : value % 100;
    return static_cast<std::uint8_t>((clamped / 10) << 4 | clamped % 10);
}

// What the host keeps of the record, in the host's terms.
struct KeyboardSettings {
    std::uint8_t activeSlot = 0;
    std::uint8_t modeIndex = 0; // place in the lighting name list
    std::uint8_t brightness = 0;
    std::uint8_t speed = 0;     // 0-4, 4 fastest
    std::uint8_t direction = 0;
    std::uint8_t multicolour = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t secondaryMode = 0;
    std::uint8_t wLock = 0;
    std::uint8_t sixKey = 0;
    std::uint8_t winLock = 0;
    std::uint8_t pollingRate = 0;
    std::uint8_t customGroup = 0;
    std::uint16_t frameInterval = 0;
};

// The record to write: `cached` (the last one read) with the settings, the
// clock and the mode's device code filled in. Modes the host drives (codes
// 29 and 30) are sent as 0xFE.
KeyboardSettingsRecord EncodeKeyboardSettings(const KeyboardSettingsRecord& cached, const KeyboardSettings& settings,
                                              std::span<const std::uint8_t> modeCodes, const LocalTime& now);

// The record as read: the settings it holds and the record to keep as the
// cache, whose byte 16 is cleared. A 0xFE mode is the host's own, so
// `hostModeIndex` stays the mode; a code the list lacks is kept as it is.
struct KeyboardSettingsReadBack {
    KeyboardSettings settings;
    KeyboardSettingsRecord cache;
};
KeyboardSettingsReadBack DecodeKeyboardSettings(std::span<const std::uint8_t, keyboard_record::kSize> record,
                                                std::span<const std::uint8_t> modeCodes,
                                                std::uint8_t hostModeIndex);

} // namespace vantorix
