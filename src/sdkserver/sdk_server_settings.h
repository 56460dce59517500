#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/settings_store.h"

namespace vantorix::sdk {

// Where the user turns the lighting-client server on: "[SdkServer]" with
// "Enabled" (1/0), "Port" and "IdleTimeout" (seconds a client that drives
// no device may stay silent) in settings.ini. Off unless asked for.
struct SdkServerSetting {
    static constexpr std::string_view kSection = "SdkServer";
    static constexpr std::string_view kEnabledKey = "Enabled";
    static constexpr std::string_view kPortKey = "Port";
    static constexpr std::string_view kIdleTimeoutKey = "IdleTimeout";
    static constexpr std::chrono::seconds kMaxIdleTimeout{24 * 60 * 60};

    bool enabled = false;
    std::uint16_t port = 6742;
    std::chrono::seconds idleTimeout{60};
};

// A TCP port 1..65535 written in decimal; nothing for anything else.
std::optional<std::uint16_t> parsePort(std::string_view text);

// The stored setting; a port that is not one leaves the default port, an
// idle time-out that is not 1 to 86400 seconds the default time-out.
SdkServerSetting readSdkServerSetting(const SettingsStore& store);

} // namespace vantorix::sdk
