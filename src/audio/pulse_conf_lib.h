#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_conf_lib.h"

namespace vantorix {

// Which of the sound server's sinks and sources are the headset's: those
// whose "device.vendor.id" and "device.product.id" properties name the
// headset's USB identity, or (for tests) the sink and the source of the given
// names. Nothing matches when neither identity nor names are given.
struct EndpointMatch {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string sinkName;
    std::string sourceName;

    bool byName() const { return !sinkName.empty() || !sourceName.empty(); }
};

// The headset's endpoints on a PulseAudio server (PipeWire serves the same
// protocol). The headset's source is the recording endpoint: its volume and
// mute are the microphone level and switch. Monitoring is a loopback module
// from the headset's source to its sink with its own volume. The server has
// no equaliser, surround, voice effect or noise cancellation: those
// properties are reported unsupported.
//
// Calls run on the caller's thread and wait for the server at most
// `bound` each; one thread at a time.
class PulseConfLib final : public AudioConfLib {
public:
    static constexpr std::chrono::milliseconds kDefaultBound{3000};

    explicit PulseConfLib(EndpointMatch match, std::chrono::milliseconds bound = kDefaultBound);
    ~PulseConfLib() override;

    int ConfLibInit() override;
    void CreateDeviceList() override;
    int GetDeviceCount(Flow flow, int& count) override;
    int GetDeviceById(Flow flow, int index, EndpointRecord& record) override;
    int PropertyControl(const EndpointRecord& record, std::string_view property, PropertyBuffers& buffers,
                        Direction direction) override;
    PropertySupport Support(const EndpointRecord& record, std::string_view property) const override;

    // The loopback module that monitoring loaded (or found), if any.
    std::optional<std::uint32_t> loopbackModule() const;

    // The connection and what it found; opaque outside the backend.
    struct Connection;

private:
    std::unique_ptr<Connection> m_connection;
};

} // namespace vantorix
