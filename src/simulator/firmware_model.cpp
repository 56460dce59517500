/*
 * Simulates one device's firmware. answer takes a raw output report, checks its id and checksum,
 * and, holding one mutex, dispatches it through answerCommand to reads and writes of byte areas,
 * each of which bounds its offset and length by the area's size. Writes go through store, which
 * raises the revision when a byte of a kept area changes; at an end-of-config that follows such a
 * change, answer builds an image and hands it to the sink after the lock is released. The other
 * public methods let the simulator and tests read and set memory, status and device info under the
 * same mutex.
 */
#include "firmware_model.h"

#include <algorithm>
#include <utility>

#include "devicelink/headset_led_report.h"

namespace vantorix::sim {

namespace cr = command_report;

namespace {

constexpr std::uint8_t kStatusOk = 0x00;

// Per-profile record the firmware starts with: mode, brightness level,
// speed, direction, multicolour, red, green, blue from byte 1.
constexpr std::array<std::uint8_t, 8> kDefaultLighting{1, 4, 2, 0, 1, 0xFF, 0x00, 0x00};

// The sum of every byte from the command byte to the end of the report, compared as a 16-bit value
// split into a low and a high byte.
bool checksumValid(const CommandReport& report)
{
    unsigned sum = 0;
    for (std::size_t i = cr::kCommandAt; i < cr::kSize; ++i)
        sum += report[i];
    return report[cr::kChecksumLowAt] == (sum & 0xFF) && report[cr::kChecksumHighAt] == ((sum >> 8) & 0xFF);
}

// Little-endian 16 bits: low 0x34 with high 0x12 gives 0x1234, i.e. 4660.
std::size_t offsetOf(const CommandReport& request)
{
    return request[cr::kOffsetLowAt] | (static_cast<std::size_t>(request[cr::kOffsetHighAt]) << 8);
}

} // namespace

// Every area starts zeroed at the size the traits give, and only then are the default lighting
// records and the key and LED maps filled in.
FirmwareModel::FirmwareModel(const FirmwareTraits& traits)
    : m_traits(traits),
      m_info(BuildDeviceInfo(traits)),
      m_status(traits.status),
      m_settings(kSettingsSize, 0),
      m_keyMap(kKeyMapSize, 0),
      m_ledMap(kLedMapSize, 0),
      m_macros(traits.macroUnits * device_info::kMemoryUnit, 0),
      m_recoil(traits.recoilUnits * device_info::kMemoryUnit, 0),
      m_keyColours(traits.keyColourPages * kKeyColourPageSize, 0),
      m_screen(traits.screenFrames * kScreenSlotSize, 0),
      m_liveFrame(kLiveFrameSize, 0)
{
    // Each profile's record starts settingsStride bytes after the last; the defaults go from byte
    // 1 on, and byte 0 of each record stays 0.
    for (std::size_t slot = 0; slot < traits.profileSlots; ++slot) {
        const std::size_t record = slot * traits.settingsStride;
        std::copy(kDefaultLighting.begin(), kDefaultLighting.end(), m_settings.begin() + record + 1);
    }
    const std::size_t keys = traits.defaultKeys.size();
    // Three bytes per key slot in the key map; with no default keys the loop does not run, so the
    // modulo never sees zero.
    for (std::size_t k = 0; k < keys; ++k) {
        m_keyMap[3 * k] = traits.defaultKeys[k].kind;
        m_keyMap[3 * k + 1] = traits.defaultKeys[k].first;
        // With 8 keys, slots 0 to 7 get LEDs 0, 5, 2, 7, 4, 1, 6, 3.
        m_keyMap[3 * k + 2] = traits.defaultKeys[k].second;
        // The LED chain runs in another order than the key scan.
        m_ledMap[k] = static_cast<std::uint8_t>((k * 5) % keys);
    }
}

std::optional<CommandReport> FirmwareModel::answer(std::span<const std::uint8_t> request, Route route)
{
    // The emptiness test comes first so that the id byte is never read from an empty span.
    if (request.empty() || request[cr::kReportIdAt] != cr::kReportId)
        return std::nullopt;
    CommandReport in{};
    // Copied into a fixed-size report: a shorter request is padded with zeros, and a longer one is
    // cut to the report's size.
    std::copy_n(request.begin(), std::min(request.size(), in.size()), in.begin());

    CommandReport reply{};
    reply[cr::kReportIdAt] = cr::kReportId;
    // The reply repeats every request byte from the command byte up to the status byte.
    std::copy(in.begin() + cr::kCommandAt, in.begin() + cr::kStatusAt, reply.begin() + cr::kCommandAt);
    std::optional<FirmwareImage> applied;
    {
        std::lock_guard lock(m_mutex);
        // A bad checksum changes no memory, counter or flag; it only counts the error and answers
        // failed.
        if (!checksumValid(in)) {
            ++m_counters.checksumErrors;
            reply[cr::kStatusAt] = cr::kStatusFailed;
        } else {
            answerCommand(in, route, reply);
            // The device applies what it received at the end of a configuration.
            const bool endOfConfig = in[cr::kCommandAt] == static_cast<std::uint8_t>(CommandCode::EndConfig);
            // The image goes out only when the revision has moved since the last one, so a second
            // end-of-config with no change in between sends nothing; without a sink,
            // m_appliedRevision stays put.
            if (endOfConfig && m_revision != m_appliedRevision && m_imageSink) {
                m_appliedRevision = m_revision;
                applied = imageLocked();
            }
        }
    }
    // Called after the lock is released, so the sink may call back into image() or revision()
    // without deadlocking on the non-recursive mutex.
    if (applied)
        m_imageSink(*applied);
    SealCommandReport(reply);
    return reply;
}

void FirmwareModel::answerCommand(const CommandReport& request, Route route, CommandReport& reply)
{
    const std::size_t length = request[cr::kLengthAt];
    const std::size_t offset = offsetOf(request);
    // The length limit covers every command, so even a begin or end of config with a length byte
    // above the limit answers failed, though its flag and counter still change.
    bool ok = length <= cr::kMaxPayload;
    reply[cr::kStatusAt] = kStatusOk;

    switch (static_cast<CommandCode>(request[cr::kCommandAt])) {
    case CommandCode::BeginConfig:
        m_configOpen = true;
        ++m_counters.configsBegun;
        break;
    case CommandCode::EndConfig:
        m_configOpen = false;
        ++m_counters.applies;
        break;
    case CommandCode::ReadDeviceInfo:
        // Legacy reads return before the final status check and never fail: bytes outside the area
        // read as zeros.
        if (m_traits.legacyReads) {
            answerLegacyRead(m_info, offset, length, reply);
            return;
        }
        // The device info has no area of its own, so its bounds are checked here rather than by
        // readArea.
        ok = ok && offset + length <= m_info.size();
        if (ok)
            std::copy_n(m_info.begin() + offset, length, reply.begin() + cr::kPayloadAt);
        break;
    case CommandCode::ReadSettings:
        if (m_traits.legacyReads) {
            answerLegacyRead(m_settings, offset, length, reply);
            return;
        }
        ok = ok && readArea(FirmwareArea::Settings, offset, length, reply);
        break;
    case CommandCode::WriteSettings:
        // The short-circuit keeps writeFromRequest from being called once the length check has
        // failed.
        ok = ok && writeFromRequest(FirmwareArea::Settings, offset, request);
        break;
    case CommandCode::ReadKeyMap:
        ok = ok && readArea(FirmwareArea::KeyMap, offset, length, reply);
        break;
    case CommandCode::WriteKeyMap:
        ok = ok && writeFromRequest(FirmwareArea::KeyMap, offset, request);
        break;
    case CommandCode::WriteKeyColours:
        ok = ok && writeFromRequest(FirmwareArea::KeyColours, offset, request);
        break;
    case CommandCode::StreamLighting:
        ok = ok && writeFromRequest(FirmwareArea::LiveFrame, offset, request);
        // A frame sent in several pieces counts once, at the piece with offset 0.
        if (ok && offset == 0)
            ++m_counters.liveFrames;
        break;
    case CommandCode::WriteMacros:
        ok = ok && writeFromRequest(FirmwareArea::Macros, offset, request);
        break;
    case CommandCode::WriteRecoil:
        ok = ok && writeFromRequest(FirmwareArea::Recoil, offset, request);
        break;
    case CommandCode::ReadStatus: {
        // A copy, so the route-dependent byte never reaches the stored status.
        std::array<std::uint8_t, kStatusSize> status = m_status;
        status[kStatusOnReceiver] = route == Route::Receiver ? 1 : 0;
        ok = ok && offset + length <= status.size();
        if (ok)
            std::copy_n(status.begin() + offset, length, reply.begin() + cr::kPayloadAt);
        break;
    }
    case CommandCode::ReadKeyLedMap:
        ok = ok && readArea(FirmwareArea::LedMap, offset, length, reply);
        break;
    case CommandCode::EnterSoftwareLighting:
        m_softwareLighting = true;
        break;
    case CommandCode::WriteScreenData: {
        // A third offset byte gives 24 bits: top 0x01 with high and low 0 gives 65536, the start
        // of frame slot 2 at 32768 bytes a slot.
        const std::size_t screenOffset = offset | (static_cast<std::size_t>(request[cr::kOffsetTopAt]) << 16);
        ok = ok && writeFromRequest(FirmwareArea::Screen, screenOffset, request);
        break;
    }
    case CommandCode::PrepareScreenUpload:
        // Replaces the length result: only a device with screen frames succeeds.
        ok = !m_screen.empty();
        if (ok)
            ++m_counters.screenPrepares;
        break;
    default: // includes the link query, which only receivers answer
        ok = false;
        break;
    }
    if (!ok)
        reply[cr::kStatusAt] = cr::kStatusFailed;
}

void FirmwareModel::answerLegacyRead(std::span<const std::uint8_t> source, std::size_t offset, std::size_t length,
                                     CommandReport& reply) const
{
    // Four data bytes where newer builds echo length, offset and status;
    // bytes outside the area read as 0.
    std::fill(reply.begin() + cr::kLegacyDataAt, reply.end(), 0);
    // At most kLegacyPiece bytes, whatever the length; the earlier fill leaves every byte that
    // lies past the area, or is not asked for, as 0.
    const std::size_t count = std::min(length, cr::kLegacyPiece);
    for (std::size_t i = 0; i < count; ++i) {
        if (offset + i < source.size())
            reply[cr::kLegacyDataAt + i] = source[offset + i];
    }
}

bool FirmwareModel::readArea(FirmwareArea which, std::size_t offset, std::size_t length, CommandReport& reply) const
{
    const std::vector<std::uint8_t>& memory = areaRef(which);
    // length is already at most the payload limit and offset at most 65535 here (24 bits for the
    // screen), so the sum cannot wrap.
    if (offset + length > memory.size())
        return false;
    std::copy_n(memory.begin() + static_cast<std::ptrdiff_t>(offset), length, reply.begin() + cr::kPayloadAt);
    return true;
}

bool FirmwareModel::writeFromRequest(FirmwareArea which, std::size_t offset, const CommandReport& request)
{
    std::vector<std::uint8_t>& memory = areaRef(which);
    const std::size_t length = request[cr::kLengthAt];
    // The length comes from the request itself and the payload from the payload position, so a
    // request whose piece reaches past the area changes nothing.
    if (offset + length > memory.size())
        return false;
    store(which, offset, std::span(request).subspan(cr::kPayloadAt, length));
    return true;
}

void FirmwareModel::store(FirmwareArea which, std::size_t offset, std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t>& memory = areaRef(which);
    const auto at = memory.begin() + static_cast<std::ptrdiff_t>(offset);
    // Only the six kept areas count toward the revision; writes to the screen and live frame never
    // trigger an image.
    const bool kept = std::find(kKeptAreas.begin(), kKeptAreas.end(), which) != kKeptAreas.end();
    // Writing bytes equal to those already there leaves the revision alone, so resending an
    // unchanged configuration causes no save.
    if (kept && !std::equal(bytes.begin(), bytes.end(), at))
        ++m_revision;
    std::copy(bytes.begin(), bytes.end(), at);
}

// The caller must hold m_mutex; each area is copied, so the image stays valid after the lock is
// released.
FirmwareImage FirmwareModel::imageLocked() const
{
    FirmwareImage image;
    image.revision = m_revision;
    for (std::size_t i = 0; i < kKeptAreas.size(); ++i)
        image.areas[i] = areaRef(kKeptAreas[i]);
    return image;
}

FirmwareImage FirmwareModel::image() const
{
    std::lock_guard lock(m_mutex);
    return imageLocked();
}

bool FirmwareModel::restore(const FirmwareImage& image)
{
    std::lock_guard lock(m_mutex);
    // All sizes are checked before anything is copied, so a mismatch leaves every area as it was.
    for (std::size_t i = 0; i < kKeptAreas.size(); ++i) {
        if (image.areas[i].size() != areaRef(kKeptAreas[i]).size())
            return false;
    }
    for (std::size_t i = 0; i < kKeptAreas.size(); ++i)
        areaRef(kKeptAreas[i]) = image.areas[i];
    return true;
}

std::uint64_t FirmwareModel::revision() const
{
    std::lock_guard lock(m_mutex);
    return m_revision;
}

void FirmwareModel::setImageSink(ImageSink sink)
{
    std::lock_guard lock(m_mutex);
    m_imageSink = std::move(sink);
}

std::vector<std::uint8_t>& FirmwareModel::areaRef(FirmwareArea which)
{
    // Shares the switch with the const overload; the cast only removes the const that as_const
    // added.
    return const_cast<std::vector<std::uint8_t>&>(std::as_const(*this).areaRef(which));
}

const std::vector<std::uint8_t>& FirmwareModel::areaRef(FirmwareArea which) const
{
    switch (which) {
    case FirmwareArea::Settings:
        return m_settings;
    case FirmwareArea::KeyMap:
        return m_keyMap;
    case FirmwareArea::LedMap:
        return m_ledMap;
    case FirmwareArea::Macros:
        return m_macros;
    case FirmwareArea::Recoil:
        return m_recoil;
    case FirmwareArea::KeyColours:
        return m_keyColours;
    case FirmwareArea::Screen:
        return m_screen;
    case FirmwareArea::LiveFrame:
        return m_liveFrame;
    }
    // Reached only for a value outside the enumerators.
    return m_settings;
}

bool FirmwareModel::takeLightReport(std::span<const std::uint8_t> report)
{
    namespace hr = headset_led_report;
    // Only headsets take these reports, and the report must hold at least the first bank's values.
    if (m_traits.kind != DeviceKind::Headset || report.size() < hr::kValuesAt + hr::kFirstBankSize
        || report[hr::kReportIdAt] != hr::kReportId)
        return false;
    const std::uint8_t code = report[hr::kRegisterAt];
    // The register byte names both the channel and the bank: the first bank fills from LED 0, the
    // second from LED kFirstBankSize on.
    for (std::size_t channel = 0; channel < hr::kChannels; ++channel) {
        const bool first = code == hr::kFirstBankRegister[channel];
        if (!first && code != hr::kSecondBankRegister[channel])
            continue;
        const std::size_t led = first ? 0 : hr::kFirstBankSize;
        const std::size_t count = first ? hr::kFirstBankSize : hr::kSecondBankSize;
        // The lock is taken only once a register has matched.
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < count; ++i)
            m_liveFrame[hr::kChannels * (led + i) + channel] = report[hr::kValuesAt + i];
        return true;
    }
    return false;
}

std::array<std::uint8_t, device_info::kSize> FirmwareModel::deviceInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_info;
}

void FirmwareModel::setDeviceInfoByte(std::size_t index, std::uint8_t value)
{
    std::lock_guard lock(m_mutex);
    // An index outside the device info is ignored.
    if (index < m_info.size())
        m_info[index] = value;
}

std::vector<std::uint8_t> FirmwareModel::area(FirmwareArea which) const
{
    std::lock_guard lock(m_mutex);
    return areaRef(which);
}

bool FirmwareModel::writeArea(FirmwareArea which, std::size_t offset, std::span<const std::uint8_t> bytes)
{
    std::lock_guard lock(m_mutex);
    std::vector<std::uint8_t>& memory = areaRef(which);
    // offset is checked first so that size minus offset cannot wrap below zero.
    if (offset > memory.size() || bytes.size() > memory.size() - offset)
        return false;
    store(which, offset, bytes);
    return true;
}

std::array<std::uint8_t, kStatusSize> FirmwareModel::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

void FirmwareModel::setStatusByte(std::size_t index, std::uint8_t value)
{
    std::lock_guard lock(m_mutex);
    // An index outside the status is ignored.
    if (index < m_status.size())
        m_status[index] = value;
}

void FirmwareModel::setBattery(std::uint8_t percent, PowerState state)
{
    std::lock_guard lock(m_mutex);
    // Percentages above 100 are stored as 100, e.g. 150 reads back as 100.
    m_status[kStatusBattery] = std::min<std::uint8_t>(percent, 100);
    m_status[kStatusPowerState] = static_cast<std::uint8_t>(state);
}

FirmwareCounters FirmwareModel::counters() const
{
    std::lock_guard lock(m_mutex);
    return m_counters;
}

bool FirmwareModel::configOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_configOpen;
}

bool FirmwareModel::softwareLighting() const
{
    std::lock_guard lock(m_mutex);
    return m_softwareLighting;
}

} // namespace vantorix::sim
