#include "sdk_server_settings.h"

#include <charconv>

namespace vantorix::sdk {

std::optional<std::uint16_t> parsePort(std::string_view text)
{
    unsigned value = 0;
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
    return setting;
}

} // namespace vantorix::sdk
