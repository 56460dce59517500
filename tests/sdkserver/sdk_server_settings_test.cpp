/*
 * Tests port parsing and reading the SDK server setting from an ini file. The file is rewritten
 * between reads of one SettingsStore, and bad values fall back to the defaults.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "sdkserver/sdk_server_settings.h"

namespace vantorix::sdk {
namespace {

TEST(SdkServerSettingsTest, PortIsADecimalNumberFromOneTo65535)
{
    // Only plain decimal digits from 1 to 65535 are taken; a sign, a letter, a leading space or
    // empty text gives nullopt.
    const std::pair<std::string_view, std::optional<std::uint16_t>> rows[] = {
        {"6742", 6742}, {"1", 1}, {"65535", 65535}, {"0", std::nullopt}, {"65536", std::nullopt},
        {"-1", std::nullopt}, {"67a", std::nullopt}, {"", std::nullopt}, {" 6742", std::nullopt},
    };
    for (const auto& [text, port] : rows)
        EXPECT_EQ(parsePort(text), port) << text;
}

TEST(SdkServerSettingsTest, OffUnlessTheSettingTurnsItOn)
{
    // The process id keeps parallel test runs from sharing a file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vantorix-sdk-settings-" + std::to_string(::getpid()) + ".ini");
    std::filesystem::remove(file);
    SettingsStore store(file);
    EXPECT_FALSE(readSdkServerSetting(store).enabled);
    EXPECT_EQ(readSdkServerSetting(store).port, 6742);

    // The store was opened before this write, yet the next read sees it.
    std::ofstream(file) << "[SdkServer]\nEnabled=1\nPort=7000\n";
    EXPECT_TRUE(readSdkServerSetting(store).enabled);
    EXPECT_EQ(readSdkServerSetting(store).port, 7000);

    std::ofstream(file) << "[SdkServer]\nEnabled=1\nPort=99999\n";
    EXPECT_EQ(readSdkServerSetting(store).port, 6742) << "a port that is none keeps the default";

    // Idle time-outs from 1 to 86400 seconds are taken; a missing, zero, negative, larger or
    // suffixed value gives 60.
    const std::pair<std::string_view, long long> idleRows[] = {
        {"", 60}, {"IdleTimeout=5\n", 5}, {"IdleTimeout=86400\n", 86400}, {"IdleTimeout=0\n", 60},
        {"IdleTimeout=-3\n", 60}, {"IdleTimeout=86401\n", 60}, {"IdleTimeout=5s\n", 60},
    };
    for (const auto& [line, seconds] : idleRows) {
        std::ofstream(file) << "[SdkServer]\nEnabled=1\n" << line;
        EXPECT_EQ(readSdkServerSetting(store).idleTimeout.count(), seconds) << line;
    }
    std::filesystem::remove(file);
}

} // namespace
} // namespace vantorix::sdk
