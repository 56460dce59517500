/*
 * Turns the lighting-client protocol's bytes into values and back. Requests are read with small
 * little-endian readers that index the span directly, so each decoder checks lengths before it
 * reads. Replies are built with BodyWriter, which appends fields in order. Controller data and the
 * profile list begin with a four-byte placeholder that sized() fills with the body's final length,
 * and encodePacket puts the 16-byte header in front of any body. Controller data always describes
 * one per-LED mode, and fields of later revisions are written only when the negotiated revision
 * has them.
 */
#include "sdk_packet.h"

#include <algorithm>

namespace vantorix::sdk {
namespace {

// A mode whose LEDs each take the colour the client sends.
constexpr std::uint32_t kModeFlagPerLedColour = 1u << 5;
constexpr std::uint32_t kColourModePerLed = 1;
constexpr std::string_view kDirectModeName = "Direct";
// Strings of the controller data are counted in 16 bits; ours are short, and
// anything longer is cut rather than sent with a wrong count.
constexpr std::size_t kMaxStringBytes = 1024;
// decodeClientName keeps at most this many characters of a client's name.
constexpr std::size_t kMaxClientName = 64;

// Lowest byte first, so bytes 01 00 00 00 give 1; nothing here checks that at + 3 lies inside the
// span, which each caller does first.
std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16
        | std::uint32_t{bytes[at + 3]} << 24;
}

// Two bytes, lowest first, so 10 00 gives 16; the bytes promote to int before the shift, so the
// cast back to 16 bits loses nothing.
std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Colour i starts at at + 4 * i and only its first three bytes are kept, so with at = 6 the second
// colour comes from bytes 10, 11 and 12; the caller has already checked that count colours fit.
std::vector<Rgb> readColours(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count)
{
    std::vector<Rgb> colours(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = at + i * packet::kColourSize;
        colours[i] = {bytes[from], bytes[from + 1], bytes[from + 2]};
    }
    return colours;
}

// Appends little-endian fields to a body.
class BodyWriter {
public:
    void u16(std::uint16_t value)
    {
        m_bytes.push_back(static_cast<std::uint8_t>(value));
        m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    // Shifts 0, 8, 16 and 24 write the lowest byte first.
    void u32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    // The bit pattern goes out unchanged, so -1 is written as FF FF FF FF.
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    // Length with the terminating zero, the bytes, the zero.
    void string(std::string_view text)
    {
        // The text is cut before its count is written, so the 16-bit count (at most 1025) always
        // matches the bytes that follow.
        text = text.substr(0, kMaxStringBytes);
        u16(static_cast<std::uint16_t>(text.size() + 1));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        m_bytes.push_back(0);
    }
    void colour(Rgb colour)
    {
        // Four bytes per colour with a zero last, the kColourSize step that readColours uses on
        // the way in.
        m_bytes.insert(m_bytes.end(), {colour.red, colour.green, colour.blue, 0});
    }
    // Writes the body's own length over the first four bytes.
    std::vector<std::uint8_t> sized() &&
    {
        // The length counts the four size bytes themselves, so it needs the u32 placeholder that
        // every caller writes first.
        const auto size = static_cast<std::uint32_t>(m_bytes.size());
        for (int i = 0; i < 4; ++i)
            m_bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
        return std::move(m_bytes);
    }
    std::vector<std::uint8_t> bytes() && { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The single mode every controller reports; revision 3 and above add a brightness range and a
// brightness, so the layout depends on version.
void writeDirectMode(BodyWriter& out, std::uint32_t version)
{
    out.string(kDirectModeName);
    out.i32(0); // the mode's own value
    out.u32(kModeFlagPerLedColour);
    out.u32(0); // speed range
    out.u32(0);
    if (version >= 3) {
        out.u32(0); // brightness range
        out.u32(0);
    }
    out.u32(0); // colour count range
    out.u32(0);
    out.u32(0); // speed
    if (version >= 3)
        out.u32(0); // brightness
    out.u32(0); // direction
    out.u32(kColourModePerLed);
    out.u16(0); // mode colours
}

} // namespace

// A linear search of the table; an id that is not in it gives null, which the server skips.
const PacketRow* findPacketRow(std::uint32_t id)
{
    for (const PacketRow& row : kPacketRows)
        if (static_cast<std::uint32_t>(row.id) == id)
            return &row;
    return nullptr;
}

// On a bad magic the header comes back all zero and no field is read; an oversized data size still
// returns the fields read, with fault set to TooLarge, so the caller can refuse before buffering
// the body.
PacketHeader decodeHeader(std::span<const std::uint8_t, packet::kHeaderSize> bytes, HeaderFault& fault)
{
    PacketHeader header;
    if (!std::equal(packet::kMagic.begin(), packet::kMagic.end(), bytes.begin() + packet::kMagicAt)) {
        fault = HeaderFault::BadMagic;
        return header;
    }
    header.deviceId = readU32(bytes, packet::kDeviceIdAt);
    header.packetId = readU32(bytes, packet::kPacketIdAt);
    header.dataSize = readU32(bytes, packet::kDataSizeAt);
    fault = header.dataSize > packet::kMaxDataSize ? HeaderFault::TooLarge : HeaderFault::None;
    return header;
}

std::vector<std::uint8_t> encodePacket(std::uint32_t deviceId, PacketId id, std::span<const std::uint8_t> body)
{
    BodyWriter header;
    header.u32(0); // the magic's place
    header.u32(deviceId);
    header.u32(static_cast<std::uint32_t>(id));
    header.u32(static_cast<std::uint32_t>(body.size()));
    std::vector<std::uint8_t> bytes = std::move(header).bytes();
    // The magic is copied over the four placeholder bytes, as BodyWriter writes only numbers and
    // counted strings.
    std::copy(packet::kMagic.begin(), packet::kMagic.end(), bytes.begin());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// An empty body means revision 0 and four bytes hold the revision; a body of any other size is
// refused.
std::optional<std::uint32_t> decodeVersionBody(std::span<const std::uint8_t> body)
{
    if (body.empty())
        return 0;
    if (body.size() != 4)
        return std::nullopt;
    return readU32(body, 0);
}

std::optional<LedUpdate> decodeLedUpdate(PacketId id, std::span<const std::uint8_t> body)
{
    LedUpdate update;
    if (id == PacketId::UpdateSingleLed) {
        // LED index, then one colour; no size field of its own.
        if (body.size() != 4 + packet::kColourSize)
            return std::nullopt;
        update.first = readU32(body, 0);
        update.colours = readColours(body, 4, 1);
        return update;
    }
    // Its own size (counting itself), [zone,] colour count, the colours.
    const std::size_t countAt = id == PacketId::UpdateZoneLeds ? 8 : 4;
    if (id != PacketId::UpdateLeds && id != PacketId::UpdateZoneLeds)
        return std::nullopt;
    // The body's own size field must equal the bytes received: an UpdateLeds body with two colours
    // is 4 + 2 + 8 = 14 bytes and must start with 14.
    if (body.size() < countAt + 2 || readU32(body, 0) != body.size())
        return std::nullopt;
    const std::size_t count = readU16(body, countAt);
    // With count colours the body must be exactly countAt + 2 + 4 * count bytes, so surplus or
    // missing bytes are refused before readColours reads.
    if (body.size() != countAt + 2 + count * packet::kColourSize)
        return std::nullopt;
    if (id == PacketId::UpdateZoneLeds)
        update.zone = readU32(body, 4);
    update.colours = readColours(body, countAt + 2, count);
    return update;
}

std::string decodeClientName(std::span<const std::uint8_t> body)
{
    std::string name;
    for (std::uint8_t byte : body) {
        // Stops at the first zero or after 64 kept characters; bytes below 0x20 and 0x7F are
        // skipped without counting, while bytes from 0x80 up are kept as they are.
        if (byte == 0 || name.size() == kMaxClientName)
            break;
        if (byte >= 0x20 && byte != 0x7F)
            name.push_back(static_cast<char>(byte));
    }
    return name;
}

std::vector<std::uint8_t> encodeU32(std::uint32_t value)
{
    BodyWriter out;
    out.u32(value);
    return std::move(out).bytes();
}

std::vector<std::uint8_t> encodeControllerData(const ControllerDescription& controller, std::uint32_t version)
{
    // A client that asks for a revision above the server's is answered in the server's revision.
    version = std::min(version, packet::kServerProtocolVersion);
    BodyWriter out;
    out.u32(0); // the body's size, written last
    out.i32(controller.type);
    out.string(controller.name);
    if (version >= 1)
        out.string(controller.vendor);
    out.string(controller.description);
    out.string(controller.version);
    out.string(controller.serial);
    out.string(controller.location);

    out.u16(1); // modes
    out.i32(0); // the active one
    writeDirectMode(out, version);

    out.u16(static_cast<std::uint16_t>(controller.zones.size()));
    for (const ZoneDescription& zone : controller.zones) {
        out.string(zone.name);
        out.i32(zone.type);
        out.u32(zone.ledCount); // least, most and now: zones do not resize
        out.u32(zone.ledCount);
        out.u32(zone.ledCount);
        out.u16(0); // no matrix map
        if (version >= 4)
            out.u16(0); // no segments
    }

    // Each LED's name, with its index as its value.
    out.u16(static_cast<std::uint16_t>(controller.ledNames.size()));
    for (std::size_t led = 0; led < controller.ledNames.size(); ++led) {
        out.string(controller.ledNames[led]);
        out.u32(static_cast<std::uint32_t>(led));
    }

    // One colour per named LED; LEDs beyond the description's colour list are sent as a default
    // Rgb{}.
    out.u16(static_cast<std::uint16_t>(controller.ledNames.size()));
    for (std::size_t led = 0; led < controller.ledNames.size(); ++led)
        out.colour(led < controller.colours.size() ? controller.colours[led] : Rgb{});
    return std::move(out).sized();
}

// Sized like controller data: the four-byte length, then a zero profile count, six bytes in all.
std::vector<std::uint8_t> encodeEmptyProfileList()
{
    BodyWriter out;
    out.u32(0); // the body's size
    out.u16(0); // profiles
    return std::move(out).sized();
}

} // namespace vantorix::sdk
