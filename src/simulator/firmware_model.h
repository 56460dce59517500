#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "devicelink/command_report.h"
#include "devicelink/device_info.h"
#include "devicelink/power_status.h"
#include "firmware_traits.h"

namespace vantorix::sim {

// The memory areas a command reaches.
enum class FirmwareArea {
    Settings,   // 0x05 / 0x06: per-profile records at caller offsets
    KeyMap,     // 0x07 / 0x09: 3 bytes per key slot
    LedMap,     // 0x1B: each key slot's LED index
    Macros,     // 0x15
    Recoil,     // 0x17
    KeyColours, // 0x0B: pages of 512 bytes
    Screen,     // 0x21: frame slots of 32768 bytes, 24-bit offsets
    LiveFrame,  // 0x12, or the headset's LED reports: the LEDs' colours now, 3 bytes each
};

// The areas a device keeps while it is unplugged, in the order an image
// holds them. The screen frames and the live frame are not among them.
constexpr std::array<FirmwareArea, 6> kKeptAreas{FirmwareArea::Settings, FirmwareArea::KeyMap,
                                                 FirmwareArea::LedMap,   FirmwareArea::Macros,
                                                 FirmwareArea::Recoil,   FirmwareArea::KeyColours};

// A copy of the kept areas, and how many changes to them it includes.
struct FirmwareImage {
    std::uint64_t revision = 0;
    std::array<std::vector<std::uint8_t>, kKeptAreas.size()> areas;
};

// How a request reached the firmware.
enum class Route { Wired, Receiver };

// What the firmware has counted since it was built.
struct FirmwareCounters {
    int configsBegun = 0;   // 0x01
    int applies = 0;        // 0x02: the device applied what it received
    int screenPrepares = 0; // 0x23
    int liveFrames = 0;     // 0x12 pieces at position 0
    int checksumErrors = 0;
};

// Tests name the power states through the simulator.
using vantorix::PowerState;

// The firmware of one device: answers command reports as the device does.
// Replies echo bytes 3-6 of the request and carry the status in byte 7 (0 on
// success, 0xFF for a bad checksum, an unknown command, a piece longer than
// 56 bytes or one outside the area). Legacy builds answer 0x03 and 0x05 with
// four data bytes from byte 4. Safe from any thread.
class FirmwareModel {
public:
    explicit FirmwareModel(const FirmwareTraits& traits);

    const FirmwareTraits& traits() const { return m_traits; }

    // The reply to one output report; nullopt for reports that are not
    // commands (other report ids), which the device takes without answering.
    std::optional<CommandReport> answer(std::span<const std::uint8_t> request, Route route);

    // The headset's LED output report (id 0xFF): its values become the
    // channel of its LED bank in the live frame. False for a report that is
    // not one, or on a device without those LEDs.
    bool takeLightReport(std::span<const std::uint8_t> report);

    std::array<std::uint8_t, device_info::kSize> deviceInfo() const;
    void setDeviceInfoByte(std::size_t index, std::uint8_t value);

    std::vector<std::uint8_t> area(FirmwareArea which) const;
    // False when the bytes do not fit the area.
    bool writeArea(FirmwareArea which, std::size_t offset, std::span<const std::uint8_t> bytes);

    std::array<std::uint8_t, kStatusSize> status() const;
    void setStatusByte(std::size_t index, std::uint8_t value);
    void setBattery(std::uint8_t percent, PowerState state);

    FirmwareCounters counters() const;
    bool configOpen() const;        // between 0x01 and 0x02
    bool softwareLighting() const;  // after 0x1C

    // The kept areas as they are now.
    FirmwareImage image() const;
    // Puts an image's areas in place of the kept areas, as a device starts
    // from its flash; the revision stays. False, and nothing changed, when an
    // area's size is not this firmware's.
    bool restore(const FirmwareImage& image);
    // Changes to the kept areas so far: writes that changed a byte.
    std::uint64_t revision() const;

    // Called with an image after each end-of-config (0x02) that follows a
    // change to the kept areas, on the thread that sent it and outside the
    // firmware's lock. Set it before anything reaches the firmware.
    using ImageSink = std::function<void(const FirmwareImage&)>;
    void setImageSink(ImageSink sink);

private:
    std::vector<std::uint8_t>& areaRef(FirmwareArea which);
    const std::vector<std::uint8_t>& areaRef(FirmwareArea which) const;
    void answerCommand(const CommandReport& request, Route route, CommandReport& reply);
    bool readArea(FirmwareArea which, std::size_t offset, std::size_t length, CommandReport& reply) const;
    bool writeFromRequest(FirmwareArea which, std::size_t offset, const CommandReport& request);
    // Copies bytes into an area, counting a change of a kept area.
    void store(FirmwareArea which, std::size_t offset, std::span<const std::uint8_t> bytes);
    FirmwareImage imageLocked() const;
    void answerLegacyRead(std::span<const std::uint8_t> source, std::size_t offset, std::size_t length,
                          CommandReport& reply) const;

    const FirmwareTraits& m_traits;
    mutable std::mutex m_mutex;
    std::array<std::uint8_t, device_info::kSize> m_info;
    std::array<std::uint8_t, kStatusSize> m_status;
    std::vector<std::uint8_t> m_settings;
    std::vector<std::uint8_t> m_keyMap;
    std::vector<std::uint8_t> m_ledMap;
    std::vector<std::uint8_t> m_macros;
    std::vector<std::uint8_t> m_recoil;
    std::vector<std::uint8_t> m_keyColours;
    std::vector<std::uint8_t> m_screen;
    std::vector<std::uint8_t> m_liveFrame;
    FirmwareCounters m_counters;
    std::uint64_t m_revision = 0;
    std::uint64_t m_appliedRevision = 0; // the revision the last image went out with
    ImageSink m_imageSink;
    bool m_configOpen = false;
    bool m_softwareLighting = false;
};

} // namespace vantorix::sim
