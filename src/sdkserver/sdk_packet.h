#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lighting/lighting_tables.h"

namespace vantorix::sdk {

// The lighting-client network protocol: every packet is a 16-byte header
// (magic, controller id, packet id, body size, all little-endian) and a body.
namespace packet {

constexpr std::array<std::uint8_t, 4> kMagic{'O', 'R', 'G', 'B'};
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kMagicAt = 0;
constexpr std::size_t kDeviceIdAt = 4;
constexpr std::size_t kPacketIdAt = 8;
constexpr std::size_t kDataSizeAt = 12;

// No request of the protocol comes near this; a header that announces more is
// refused before anything is buffered for it.
constexpr std::uint32_t kMaxDataSize = 1u << 20;

// The newest protocol revision this server speaks; a client that asks for
// less is answered in its own revision.
constexpr std::uint32_t kServerProtocolVersion = 4;

// A colour on the wire: red, green, blue and one unused byte.
constexpr std::size_t kColourSize = 4;

} // namespace packet

enum class PacketId : std::uint32_t {
    RequestControllerCount = 0,
    RequestControllerData = 1,
    RequestProtocolVersion = 40,
    SetClientName = 50,
    DeviceListUpdated = 100,
    RequestRescanDevices = 140,
    RequestProfileList = 150,
    SaveProfile = 151,
    LoadProfile = 152,
    DeleteProfile = 153,
    ResizeZone = 1000,
    UpdateLeds = 1050,
    UpdateZoneLeds = 1051,
    UpdateSingleLed = 1052,
    SetCustomMode = 1100,
    UpdateMode = 1101,
    SaveMode = 1102,
};

struct PacketRow {
    PacketId id;
    const char* name;         // for the debug lines
    bool addressesController; // the header's id must name a controller
};

// Every packet id the server takes; any other id is skipped unanswered, as a
// newer client's request may be.
inline constexpr PacketRow kPacketRows[] = {
    {PacketId::RequestControllerCount, "controller count", false},
    {PacketId::RequestControllerData, "controller data", true},
    {PacketId::RequestProtocolVersion, "protocol version", false},
    {PacketId::SetClientName, "client name", false},
    {PacketId::RequestRescanDevices, "rescan", false},
    {PacketId::RequestProfileList, "profile list", false},
    {PacketId::SaveProfile, "save profile", false},
    {PacketId::LoadProfile, "load profile", false},
    {PacketId::DeleteProfile, "delete profile", false},
    {PacketId::ResizeZone, "resize zone", true},
    {PacketId::UpdateLeds, "update LEDs", true},
    {PacketId::UpdateZoneLeds, "update zone LEDs", true},
    {PacketId::UpdateSingleLed, "update one LED", true},
    {PacketId::SetCustomMode, "custom mode", true},
    {PacketId::UpdateMode, "update mode", true},
    {PacketId::SaveMode, "save mode", true},
};

const PacketRow* findPacketRow(std::uint32_t id);

struct PacketHeader {
    std::uint32_t deviceId = 0;
    std::uint32_t packetId = 0;
    std::uint32_t dataSize = 0;
};

enum class HeaderFault { None, BadMagic, TooLarge };

// Reads the 16 header bytes; `fault` tells why a header is refused.
PacketHeader decodeHeader(std::span<const std::uint8_t, packet::kHeaderSize> bytes, HeaderFault& fault);

// A whole packet: header and body.
std::vector<std::uint8_t> encodePacket(std::uint32_t deviceId, PacketId id, std::span<const std::uint8_t> body);

// --- Request bodies ----------------------------------------------------------

// The revision a client names in its protocol-version and controller-data
// requests; revision 0 for an empty body, nothing for a body of another size.
std::optional<std::uint32_t> decodeVersionBody(std::span<const std::uint8_t> body);

// LED colours for a controller, starting at LED `first`.
struct LedUpdate {
    std::optional<std::uint32_t> zone; // a zone update names its zone
    std::uint32_t first = 0;           // a single-LED update names its LED
    std::vector<Rgb> colours;
};

// The body of an LED update (UpdateLeds, UpdateZoneLeds, UpdateSingleLed);
// nothing when the body's own sizes and its length disagree.
std::optional<LedUpdate> decodeLedUpdate(PacketId id, std::span<const std::uint8_t> body);

// A client's name: the text up to its terminating zero, bounded and with
// control characters left out, for the debug lines.
std::string decodeClientName(std::span<const std::uint8_t> body);

// --- Replies -------------------------------------------------------------------

struct ZoneDescription {
    std::string name;
    std::int32_t type = 1; // 0 one LED, 1 a line, 2 a matrix
    std::uint32_t ledCount = 0;
};

// A controller as clients see it: one mode ("Direct", per-LED colours), its
// zones in LED order, the LEDs' names and their colours now.
struct ControllerDescription {
    std::int32_t type = 0;
    std::string name;
    std::string vendor;
    std::string description;
    std::string version;
    std::string serial;
    std::string location;
    std::vector<ZoneDescription> zones;
    std::vector<std::string> ledNames;
    std::vector<Rgb> colours;

    std::uint32_t ledCount() const { return static_cast<std::uint32_t>(ledNames.size()); }
};

std::vector<std::uint8_t> encodeU32(std::uint32_t value);
// The controller-data body in protocol revision `version` (capped at the
// server's).
std::vector<std::uint8_t> encodeControllerData(const ControllerDescription& controller, std::uint32_t version);
// An empty profile list: this program keeps its profiles itself.
std::vector<std::uint8_t> encodeEmptyProfileList();

} // namespace vantorix::sdk
