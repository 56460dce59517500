/*
 * Reads a device's active settings slot and that slot's record over its command channel, then
 * turns the record into JSON with the decoder for the device's kind. ReadReportedSettings finds
 * the row for the device's kind in kRecordPlaces. It reads one byte at offset 0, the active slot,
 * and then the record at slot times stride, with legacy reads where the device's identity asks for
 * them. The row's decode function builds the JSON and "ActiveSlot" is added to it. HeldScreenSize
 * runs the whole read on a mouse only to take its screen width and height.
 */
#include "cli/reported_settings.h"

#include <array>
#include <span>
#include <vector>

#include "devicelink/keyboard_settings_record.h"
#include "devicelink/light_record.h"
#include "devicelink/mouse_settings_record.h"
#include "devices/device_light_binding.h"

namespace vantorix::cli {

namespace {

namespace kr = keyboard_record;
namespace mr = mouse_record;
namespace lr = light_record;

using Bytes = std::span<const std::uint8_t>;

// Little-endian 16-bit value: low byte at `at`, high byte at `at + 1`, so the caller must keep `at
// + 1` inside the span; bytes 0x20, 0x03 give 0x0320 = 800.
unsigned wordAt(Bytes bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8);
}

// Packed BCD to decimal: high nibble as tens, low nibble as units, so 0x25 gives 2 * 10 + 5 = 25.
unsigned fromBcd(std::uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0F);
}

// Lets all three decoders write the eight lighting fields under the same key names, so every
// kind's report has them in one form.
void putLighting(Json::Value& out, unsigned mode, unsigned brightness, unsigned speed, unsigned direction,
                 unsigned multicolour, unsigned red, unsigned green, unsigned blue)
{
    out["SelectItem"] = mode;
    out["Light"] = brightness;
    out["Speed"] = speed;
    out["Fx"] = direction;
    out["MultiColor"] = multicolour;
    out["Red"] = red;
    out["Green"] = green;
    out["Blue"] = blue;
}

// The decoder gets the device's current selectItem from its light setting together with the mode
// codes; the record is cut to exactly kr::kSize bytes.
Json::Value keyboardReport(const CQuillonUSBDevice& device, Bytes record, const std::vector<std::uint8_t>& codes)
{
    const KeyboardSettingsReadBack back =
        DecodeKeyboardSettings(record.first<kr::kSize>(), codes, device.lightSetting().selectItem);
    const KeyboardSettings& s = back.settings;
    Json::Value out;
    putLighting(out, s.modeIndex, s.brightness, s.speed, s.direction, s.multicolour, s.red, s.green, s.blue);
    // ModeCode is the raw mode byte of the record, while SelectItem holds the decoded index.
    out["ModeCode"] = record[kr::kModeAt];
    out["ZZCCLedMode"] = s.secondaryMode;
    out["CustomGroup"] = s.customGroup;
    out["WLock"] = s.wLock;
    out["WinLock"] = s.winLock;
    out["SixKey"] = s.sixKey;
    out["PollingRate"] = s.pollingRate;
    out["FrameIntervalTime"] = s.frameInterval;
    // Each clock field is one BCD byte, and the year is two digits that get a "20" prefix; 32
    // bytes hold the text even if every field came out as three digits (26 characters with the
    // terminator).
    char clock[32];
    std::snprintf(clock, sizeof clock, "20%02u-%02u-%02u %02u:%02u:%02u", fromBcd(record[kr::kYearAt]),
                  fromBcd(record[kr::kMonthAt]), fromBcd(record[kr::kDayAt]), fromBcd(record[kr::kHourAt]),
                  fromBcd(record[kr::kMinuteAt]), fromBcd(record[kr::kSecondAt]));
    out["Clock"] = clock;
    return out;
}

Json::Value mouseReport(const CQuillonUSBDevice&, Bytes record, const std::vector<std::uint8_t>& codes)
{
    // Direction and polling rate come straight from raw record bytes, not from the decoded
    // read-back.
    const MouseSettingsReadBack s = DecodeMouseSettings(record.first<mr::kReadSize>(), codes);
    Json::Value out;
    putLighting(out, s.modeIndex, s.brightness, s.speed, record[mr::kDirectionAt], s.multicolour, s.red, s.green,
                s.blue);
    out["ModeCode"] = record[mr::kModeAt];
    out["PollingRate"] = record[mr::kPollingRateAt];
    out["ActiveStage"] = s.activeStage;
    Json::Value& stages = out["Stages"] = Json::Value(Json::arrayValue);
    // Stage i is a kStageSize slice starting at kStagesAt + i * kStageSize, so stage 2 starts two
    // stage sizes past kStagesAt.
    for (std::size_t i = 0; i < mr::kStageCount; ++i) {
        const Bytes stage = record.subspan(mr::kStagesAt + i * mr::kStageSize, mr::kStageSize);
        Json::Value entry;
        entry["Active"] = stage[mr::kStageActiveAt];
        entry["XY"] = stage[mr::kStageXyAt];
        entry["X"] = wordAt(stage, mr::kStageXAt); // slider positions, as the record holds them
        entry["Y"] = wordAt(stage, mr::kStageYAt);
        entry["Red"] = stage[mr::kStageRedAt];
        entry["Green"] = stage[mr::kStageGreenAt];
        entry["Blue"] = stage[mr::kStageBlueAt];
        stages.append(entry);
    }
    // HeldScreenSize looks for these two keys, so a mouse report must keep these names.
    out["ScreenWidth"] = wordAt(record, mr::kScreenWidthAt);
    out["ScreenHeight"] = wordAt(record, mr::kScreenHeightAt);
    return out;
}

Json::Value accessoryReport(const CQuillonUSBDevice&, Bytes record, const std::vector<std::uint8_t>& codes)
{
    // Accessory lighting is taken from the decoded record at the record's own offsets; ModeCode is
    // the undecoded byte at the same mode offset.
    const LightRecord s = DecodeLightRecord(record.first<lr::kReadSize>(), codes);
    Json::Value out;
    putLighting(out, s[lr::kModeAt], s[lr::kBrightnessAt], s[lr::kSpeedAt], s[lr::kDirectionAt], s[lr::kMulticolourAt],
                s[lr::kRedAt], s[lr::kGreenAt], s[lr::kBlueAt]);
    out["ModeCode"] = record[lr::kModeAt];
    return out;
}

// Where each kind keeps its record: the active slot is byte 0 of the
// settings area; the record of slot a starts at a x stride (the keyboard
// reads its record from the start whatever the slot).
struct RecordPlace {
    DeviceKind kind;
    // Number of bytes read for one record.
    std::size_t size;
    // Bytes between slots; 0 makes the record offset 0 for every slot.
    std::size_t stride;
    // Builds the report from the raw record and the device's mode codes.
    Json::Value (*decode)(const CQuillonUSBDevice& device, Bytes record, const std::vector<std::uint8_t>& codes);
};

// Each kind appears once; a kind with no row has no settings record.
constexpr RecordPlace kRecordPlaces[] = {
    {DeviceKind::Keyboard, kr::kSize, 0, keyboardReport},
    {DeviceKind::Mouse, mr::kReadSize, mr::kSlotStride, mouseReport},
    {DeviceKind::MousePad, lr::kReadSize, lr::kReadStride, accessoryReport},
    {DeviceKind::Headset, lr::kReadSize, lr::kReadStride, accessoryReport},
};

// Any result not named here, including a refusal, reads as a refused read.
const char* describe(int result)
{
    switch (result) {
    case CommandResult::NoReply: return "the device did not answer";
    case CommandResult::WriteFailed: return "writing to the device failed";
    case CommandResult::Unreachable: return "the receiver cannot reach its wireless device";
    default: return "the device refused the read";
    }
}

} // namespace

std::optional<Json::Value> ReadReportedSettings(CQuillonUSBDevice& device, std::string* error)
{
    // The loop keeps the last matching row, and with distinct kinds only one can match.
    const RecordPlace* place = nullptr;
    for (const RecordPlace& row : kRecordPlaces)
        if (row.kind == device.objectKind())
            place = &row;
    if (!place) {
        *error = "this device has no settings record";
        return std::nullopt;
    }
    CommandChannel& link = device.channel();
    const DeviceIdentity& id = device.identity();
    // The lambda keeps this choice in one place, so both reads use the same form.
    const bool legacy = UsesLegacyReads(id.kind, id.interfaceNumber);
    auto read = [&](std::span<std::uint8_t> out, std::size_t base) {
        // The offset is narrowed to 16 bits, so slot times stride must stay below 65536.
        const auto at = static_cast<std::uint16_t>(base);
        return legacy ? link.ReadSettingsLegacy(out, at) : link.ReadSettings(out, at);
    };
    // The slot byte is read first because the record's offset depends on it; slot 2 with stride S
    // reads at 2 * S.
    std::array<std::uint8_t, 1> slot{};
    std::vector<std::uint8_t> record(place->size);
    int result = read(slot, 0);
    // The record is read only after a successful slot read, and either failure yields the same
    // message form.
    if (result == CommandResult::Ok)
        result = read(record, slot[0] * place->stride);
    if (result != CommandResult::Ok) {
        *error = std::string("reading the settings record: ") + describe(result);
        return std::nullopt;
    }
    // The mode codes come from the device's light panel lists and let the decoders map raw mode
    // bytes.
    Json::Value out = place->decode(device, record, lightPanelListsOf(device).modeCodes);
    // Added after decoding, so this key replaces any ActiveSlot a decoder wrote.
    out["ActiveSlot"] = slot[0];
    return out;
}

ScreenSize HeldScreenSize(CQuillonUSBDevice& device)
{
    // Only the mouse record carries a screen size; other kinds get an empty size without a read.
    if (device.objectKind() != DeviceKind::Mouse)
        return {};
    // The reason for a failure is dropped: a failed read only means an empty size.
    std::string ignored;
    const auto reported = ReadReportedSettings(device, &ignored);
    // A report without ScreenWidth also gives an empty size.
    if (!reported || !reported->isMember("ScreenWidth"))
        return {};
    return {(*reported)["ScreenWidth"].asInt(), (*reported)["ScreenHeight"].asInt()};
}

} // namespace vantorix::cli
