#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devicelink/hid_backend.h"

namespace vantorix::fuzz {

// The device's side of every exchange, taken from a fuzz input: each reply
// is one flag byte and then up to 64 report bytes.
//   flag bit 0: the reply carries the request's report id and command code
//               (so that most replies reach the decoders behind the match);
//   flag bit 1: a short reply of (flag >> 2) bytes instead of 64.
// Once the input is used up, command reads time out and event reads find the
// device gone.
class ReplySource {
public:
    explicit ReplySource(std::span<const std::uint8_t> input) : m_input(input) {}
    // The next reply to `request`, or nothing when the input is used up.
    std::optional<std::vector<std::uint8_t>> next(std::span<const std::uint8_t> request);

private:
    std::mutex m_mutex;
    std::span<const std::uint8_t> m_input;
};

// The simulator's interfaces (paths, attributes, report descriptors) with
// every read answered from a ReplySource instead of the firmware model;
// writes go nowhere, so one simulator serves every input.
class ReplyBackend final : public HidBackend {
public:
    ReplyBackend(HidBackend& interfaces, ReplySource& replies);

    std::optional<std::vector<std::string>> enumerate() override { return m_interfaces.enumerate(); }
    std::unique_ptr<HidConnection> open(const std::string& path, HidAccess access, HidSharing sharing,
                                        HidOpenError* error) override;

    // The event interface's read ends in Gone instead of a time-out, so that
    // its reading thread ends by itself.
    void setEventPath(std::string path) { m_eventPath = std::move(path); }

private:
    HidBackend& m_interfaces;
    ReplySource& m_replies;
    std::string m_eventPath;
};

} // namespace vantorix::fuzz
