#pragma once

#include <atomic>
#include <optional>
#include <span>

#include "devicelink/command_report.h"
#include "firmware_model.h"

namespace vantorix::sim {

// A 2.4 GHz receiver: passes commands to its device's firmware while the
// wireless link is up. While it is down every reply carries 0xAA in byte 3;
// while it is up the link query (0xAA) answers 0xFF in byte 8, status 0.
class ReceiverModel {
public:
    bool linked() const { return m_linked.load(); }
    void setLinked(bool linked) { m_linked.store(linked); }

    std::optional<CommandReport> answer(std::span<const std::uint8_t> request, FirmwareModel& device) const;

private:
    std::atomic<bool> m_linked{true};
};

} // namespace vantorix::sim
