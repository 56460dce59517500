#pragma once

#include <filesystem>
#include <string>

namespace vantorix {

// The date of the last update check, kept in "updatetime.config" of the
// user's data folder as {"updatelasttime": {"value": "2026-12-3"}}.
class LastCheckFile {
public:
    static constexpr char kFileName[] = "updatetime.config";

    explicit LastCheckFile(std::filesystem::path folder) : m_file(std::move(folder) / kFileName) {}

    // The stored date; when there is none, `today` is stored and returned.
    std::string readOrStart(const std::string& today);

    // False when the file could not be written.
    bool store(const std::string& today);

    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;
};

// A date as the file keeps it: year, month and day without leading zeros.
std::string CheckDateText(int year, int month, int day);
// Today's local date in that form.
std::string TodayCheckDate();

} // namespace vantorix
