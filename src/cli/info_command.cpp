#include <cstdio>

#include "cli/cli_commands.h"
#include "devicelink/command_channel.h"
#include "devicelink/hid_device.h"
#include "devicelink/interface_match.h"

namespace vantorix::cli {
namespace {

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

// The command interface a user means: a path as `list` prints it, or the
// name of a simulated product.
std::optional<std::string> resolveCommandPath(HidBackend& backend, const std::string& wanted, std::string* error)
{
    auto paths = backend.enumerate();
    if (!paths) {
        *error = "cannot enumerate the HID interfaces";
        return std::nullopt;
    }
    const std::string productPrefix = "sim:" + wanted + "#";
    HidDevice probe(backend);
    for (const std::string& path : *paths) {
        if (path != wanted && !path.starts_with(productPrefix))
            continue;
        DeviceIdentity found = IdentityFromPath(path);
        if (!IsCandidateInterface(found))
            continue;
        if (!ProbeInterface(probe, found, HidAccess::None)) {
            *error = DescribeOpenError(path, probe.lastOpenError());
            return std::nullopt;
        }
        const int row = FindInterfaceRow(found);
        if (row >= 0 && DeviceCatalogue::matchRow(row)->role == kRoleCommand)
            return path;
        if (path == wanted) {
            *error = "not a command interface of a supported device: " + path;
            return std::nullopt;
        }
    }
    *error = "no such device: " + wanted;
    return std::nullopt;
}

} // namespace

int RunInfo(HidBackend& backend, const CliOptions& options)
{
    if (options.arguments.size() != 1) {
        std::fprintf(stderr, "vantorix-cli: info needs one path or product name\n%s", CliUsage());
        return 2;
    }
    std::string error;
    const auto path = resolveCommandPath(backend, options.arguments.front(), &error);
    if (!path) {
        std::fprintf(stderr, "vantorix-cli: %s\n", error.c_str());
        return 1;
    }
    DeviceIdentity identity = IdentityFromPath(*path);
    const InterfaceMatchRow* row = nullptr;
    for (const InterfaceMatchRow& candidate : DeviceCatalogue::matchRows())
        if (SameInterface(identity, candidate) && candidate.role == kRoleCommand)
            row = &candidate;
    const bool viaReceiver = row && IsReceiverKind(row->kind);

    CommandChannel channel(backend);
    HidDevice& target = viaReceiver ? channel.receiverInterface() : channel.wiredInterface();
    if (!target.Open(*path, HidAccess::ReadWrite, HidSharing::ReadWrite)) {
        std::fprintf(stderr, "vantorix-cli: %s\n", DescribeOpenError(*path, target.lastOpenError()).c_str());
        return 1;
    }
    channel.setOpen(true);
    channel.SelectInterface(viaReceiver ? kSelectReceiver : kSelectWired);

    // Keyboards whose commands are not on interface 1 answer the older
    // 4-byte reads only.
    const bool legacy = row && DeviceObjectKind(row->kind) == DeviceKind::Keyboard && identity.interfaceNumber != 1;
    std::array<std::uint8_t, kDeviceInfoLength> info{};
    int result = channel.BeginConfig();
    if (result == CommandResult::Ok)
        result = legacy ? channel.ReadDeviceInfoLegacy(info) : channel.ReadDeviceInfo(info);
    const int endResult = channel.EndConfig(1);
    if (result == CommandResult::Ok)
        result = endResult;
    if (result != CommandResult::Ok) {
        std::fprintf(stderr, "vantorix-cli: %s (%d)\n", describeResult(result), result);
        return 1;
    }
    for (std::size_t i = 0; i < info.size(); ++i)
        std::printf("%02x%c", info[i], i + 1 == info.size() ? '\n' : ' ');
    return 0;
}

} // namespace vantorix::cli
