#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantorix {

// The user's settings: a small INI file ("[Section]" lines, "key=value"
// lines) that several parts of the program share, each under its own
// section. Every call reads the file afresh, so two windows never hold stale
// copies; a change is written to a temporary file and renamed over the old
// one, so an interrupted save leaves the previous settings whole.
class SettingsStore {
public:
    // The store of the running user: settings.ini in UserConfigFolder().
    static SettingsStore user();

    explicit SettingsStore(std::filesystem::path file) : m_file(std::move(file)) {}

    const std::filesystem::path& file() const { return m_file; }

    // The value, or nothing when the file, the section or the key is missing.
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // Sets one value, keeping every other line of the file as it was. False
    // when the file could not be written; the old file is then untouched.
    // Line breaks in the value are refused (they would split the line).
    bool setValue(std::string_view section, std::string_view key, std::string_view value);

    // "1"/"0" values.
    std::optional<bool> flag(std::string_view section, std::string_view key) const;
    bool setFlag(std::string_view section, std::string_view key, bool on);

private:
    std::filesystem::path m_file;
};

} // namespace vantorix
