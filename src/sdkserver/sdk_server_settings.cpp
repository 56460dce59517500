/*
 * Reads the lighting-client server's settings from the settings store, taking each value
 * separately: a missing or unusable port or idle time-out leaves the default already in
 * SdkServerSetting, and the enabled flag counts as off when it is absent.
 */
#include "sdk_server_settings.h"

#include <charconv>

namespace vantorix::sdk {

std::optional<std::uint16_t> parsePort(std::string_view text)
{
    unsigned value = 0;
    // from_chars accepts no sign or leading space, and the end check rejects trailing text, so
    // "8080x" and " 8080" give nothing; 0 is refused as well as values above 65535.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

SdkServerSetting readSdkServerSetting(const SettingsStore& store)
{
    SdkServerSetting setting;
    setting.enabled = store.flag(SdkServerSetting::kSection, SdkServerSetting::kEnabledKey).value_or(false);
    if (const std::optional<std::string> port = store.value(SdkServerSetting::kSection, SdkServerSetting::kPortKey))
        setting.port = parsePort(*port).value_or(setting.port);
    if (const std::optional<std::string> idle =
            store.value(SdkServerSetting::kSection, SdkServerSetting::kIdleTimeoutKey)) {
        long long seconds = 0;
        const auto [end, error] = std::from_chars(idle->data(), idle->data() + idle->size(), seconds);
        // The same whole-text rule as the port; e.g. "0", "-5" or "90000" keep the default 60
        // seconds, while "300" gives five minutes.
        if (error == std::errc() && end == idle->data() + idle->size() && seconds > 0
            && seconds <= SdkServerSetting::kMaxIdleTimeout.count())
            setting.idleTimeout = std::chrono::seconds(seconds);
    }
    return setting;
}

} // namespace vantorix::sdk
