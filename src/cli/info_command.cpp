/*
 * Implements the info command. It finds the command interface named on the command line, reads the
 * device's information block between BeginConfig and EndConfig, and prints it either as a labelled
 * table or as raw hex bytes. The table is driven by kInfoFields, where each row gives a byte
 * offset, a width, a format and the devices that carry it, and inScope decides per row whether it
 * applies. When a device host is present the read goes through the device object's own channel via
 * RunDeviceCommand; otherwise the command attaches a CommandChannel to the interface itself.
 */
#include <algorithm>
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/device_session.h"
#include "cli/program_forward.h"
#include "cli/interface_scan.h"
#include "devicelink/command_channel.h"
#include "devicelink/device_info.h"

namespace vantorix::cli {
namespace {

namespace di = device_info;

// Maps a CommandResult code to a sentence for the error message; the caller prints the numeric
// code beside it.
const char* describeResult(int result)
{
    switch (result) {
    case CommandResult::NoReply: return "the device did not answer";
    case CommandResult::WriteFailed: return "writing to the device failed";
    case CommandResult::Unreachable: return "the receiver cannot reach its wireless device (is it switched on?)";
    case CommandResult::StatusFailed: return "the device reported an error (status 0xFF)";
    case CommandResult::StatusRejected: return "the device rejected the request (status 0xFE)";
    default: return "the command failed";
    }
}

// Two kind codes both print as headset, and codes outside these cases print as unknown.
const char* kindName(std::uint8_t code)
{
    switch (static_cast<DeviceKind>(code)) {
    case DeviceKind::Keyboard: return "keyboard";
    case DeviceKind::Mouse: return "mouse";
    case DeviceKind::MousePad: return "mouse pad";
    case DeviceKind::Headset:
    case DeviceKind::HeadsetAlt: return "headset";
    default: return "unknown";
    }
}

enum class FieldFormat { Decimal, Hex16, Kind, Revision, MemoryUnits };
// Which devices have a field; the others leave it 0.
enum class FieldScope { All, Mouse, Screen };

// One row of the info table: its label, the byte offset into the block, whether the value takes
// two bytes, and its format and scope.
struct InfoField {
    const char* label;
    std::size_t at;
    bool wide; // u16 little-endian
    FieldFormat format;
    FieldScope scope;
};

constexpr InfoField kInfoFields[] = {
    {"firmware version", di::kFirmwareVersionAt, true, FieldFormat::Hex16, FieldScope::All},
    {"device kind", di::kKindAt, false, FieldFormat::Kind, FieldScope::All},
    {"hardware revision", di::kHardwareRevisionAt, false, FieldFormat::Revision, FieldScope::All},
    {"vendor id", di::kVendorIdAt, true, FieldFormat::Hex16, FieldScope::All},
    {"product id", di::kProductIdAt, true, FieldFormat::Hex16, FieldScope::All},
    {"profile slots", di::kProfileSlotsAt, false, FieldFormat::Decimal, FieldScope::All},
    {"key slots", di::kKeySlotsAt, false, FieldFormat::Decimal, FieldScope::All},
    {"LED count", di::kLedCountAt, false, FieldFormat::Decimal, FieldScope::All},
    {"macro memory", di::kMacroUnitsAt, false, FieldFormat::MemoryUnits, FieldScope::All},
    {"key colour pages", di::kKeyColourPagesAt, false, FieldFormat::Decimal, FieldScope::All},
    {"recoil memory", di::kRecoilUnitsAt, false, FieldFormat::MemoryUnits, FieldScope::Mouse},
    {"sensor code", di::kSensorCodeAt, true, FieldFormat::Hex16, FieldScope::Mouse},
    {"DPI per step", di::kDpiStepAt, false, FieldFormat::Decimal, FieldScope::Mouse},
    {"highest DPI position", di::kDpiMaxPositionAt, true, FieldFormat::Decimal, FieldScope::Mouse},
    {"lowest DPI", di::kDpiMinimumAt, true, FieldFormat::Decimal, FieldScope::Mouse},
    {"screen width", di::kScreenWidthAt, false, FieldFormat::Decimal, FieldScope::Screen},
    {"screen height", di::kScreenHeightAt, false, FieldFormat::Decimal, FieldScope::Screen},
    {"screen frames", di::kScreenFramesAt, false, FieldFormat::Decimal, FieldScope::Screen},
    {"screen orientation", di::kScreenOrientationAt, false, FieldFormat::Decimal, FieldScope::Screen},
};

// Labels, colon included, are left-aligned in this many columns so that the values line up.
constexpr int kLabelWidth = 22;

bool inScope(FieldScope scope, std::span<const std::uint8_t, di::kSize> info)
{
    switch (scope) {
    // Mouse rows depend on the kind byte in the block itself, not on the scanned interface.
    case FieldScope::Mouse: return static_cast<DeviceKind>(info[di::kKindAt]) == DeviceKind::Mouse;
    // Screen rows appear only when the block reports a nonzero screen width.
    case FieldScope::Screen: return info[di::kScreenWidthAt] != 0;
    default: return true;
    }
}

std::string fieldText(const InfoField& field, std::span<const std::uint8_t, di::kSize> info)
{
    // Two-byte fields are little-endian: bytes 0x34 then 0x12 at field.at give 0x1234.
    const unsigned value = field.wide ? info[field.at] | (info[field.at + 1] << 8) : info[field.at];
    char text[48];
    switch (field.format) {
    case FieldFormat::Hex16:
        // 0x1234 prints as "0x1234", and a one-byte value is zero-padded to four digits in the
        // same way.
        std::snprintf(text, sizeof text, "0x%04x", value);
        break;
    case FieldFormat::Kind:
        std::snprintf(text, sizeof text, "%s (%u)", kindName(static_cast<std::uint8_t>(value)), value);
        break;
    case FieldFormat::Revision:
        // A revision equal to kRevisionUnset prints as "not set" instead of a number.
        if (value == di::kRevisionUnset)
            return "not set";
        std::snprintf(text, sizeof text, "%u", value);
        break;
    case FieldFormat::MemoryUnits:
        // The field counts units of di::kMemoryUnit, and the text gives their product in bytes.
        std::snprintf(text, sizeof text, "%zu bytes", value * di::kMemoryUnit);
        break;
    case FieldFormat::Decimal:
        std::snprintf(text, sizeof text, "%u", value);
        break;
    }
    return text;
}

void printInfo(const ScannedInterface& target, std::span<const std::uint8_t, di::kSize> info)
{
    const DeviceIdentity& id = target.identity;
    std::string product(ProductNameOf(id.vendorId, id.productId, id.interfaceNumber));
    // With no known product name the line falls back to vendor:product in hex, such as
    // "1234:abcd"; those nine characters and the terminator fit in ids.
    if (product.empty()) {
        char ids[16];
        std::snprintf(ids, sizeof ids, "%04x:%04x", id.vendorId, id.productId);
        product = ids;
    }
    std::fprintf(CliOut(), "%-*s%s (%s)\n", kLabelWidth, "product:", product.c_str(),
                IsReceiverKind(target.row->kind) ? "through its receiver" : "on its cable");
    for (const InfoField& field : kInfoFields) {
        if (!inScope(field.scope, info))
            continue;
        const std::string label = std::string(field.label) + ":";
        std::fprintf(CliOut(), "%-*s%s\n", kLabelWidth, label.c_str(), fieldText(field, info).c_str());
    }
}

void printRaw(std::span<const std::uint8_t, di::kSize> info)
{
    // Bytes are separated by spaces on one line, with a newline after the last.
    for (std::size_t i = 0; i < info.size(); ++i)
        std::fprintf(CliOut(), "%02x%c", info[i], i + 1 == info.size() ? '\n' : ' ');
}

// Reads the device information block through `channel` and prints it.
int readAndPrintInfo(CommandChannel& channel, const ScannedInterface& target, bool raw)
{
    std::array<std::uint8_t, di::kSize> info{};
    // EndConfig runs whatever happened before it. The first error is kept, and an EndConfig error
    // only counts when everything before it succeeded.
    int result = channel.BeginConfig();
    if (result == CommandResult::Ok)
        result = UsesLegacyReads(target.row->kind, target.identity.interfaceNumber) ? channel.ReadDeviceInfoLegacy(info)
                                                                                    : channel.ReadDeviceInfo(info);
    const int endResult = channel.EndConfig(1);
    if (result == CommandResult::Ok)
        result = endResult;
    if (result != CommandResult::Ok) {
        std::fprintf(CliErr(), "vantorix-cli: %s (%d)\n", describeResult(result), result);
        return kExitFailed;
    }
    if (raw)
        printRaw(info);
    else
        printInfo(target, info);
    return kExitOk;
}

} // namespace

int RunInfo(const CliOptions& options, HidBackend* backend)
{
    const auto scan = ScanInterfaces(*backend);
    if (!scan) {
        std::fprintf(CliErr(), "vantorix-cli: cannot enumerate the HID interfaces\n");
        return kExitFailed;
    }
    std::string error;
    // target points into scan, which lives until this function returns, so the lambda below may
    // use it.
    const ScannedInterface* target = FindCommandInterface(*scan, options.arguments.front(), &error);
    if (!target) {
        std::fprintf(CliErr(), "vantorix-cli: %s\n", error.c_str());
        return kExitFailed;
    }

    // Inside the program, its own device object's channel asks, on the
    // device's work queue.
    if (CurrentDeviceHost())
        return RunDeviceCommand(options, *backend, [&](CQuillonUSBDevice& device) {
            return readAndPrintInfo(device.channel(), *target, options.raw);
        });

    // Without a device host, the command opens the interface itself.
    CommandChannel channel(*backend);
    HidOpenError openError = HidOpenError::None;
    // An open error is phrased the same way the scan phrases it, including the udev hint for a
    // permission error.
    if (!channel.Attach(target->path, AttachSelection(target->row->kind), &openError)) {
        std::fprintf(CliErr(), "vantorix-cli: %s\n", DescribeOpenError(target->path, openError).c_str());
        return kExitFailed;
    }
    return readAndPrintInfo(channel, *target, options.raw);
}

} // namespace vantorix::cli
