#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace vantorix {

// How a row of the update list looks in each of its states.
enum class UpdateRowColours { Plain, Blue, Grey };

struct UpdateRowStatusRow {
    int status;
    std::string_view textKey;
    bool progressShown;
    bool doneMark;
    bool checkEnabled;
    UpdateRowColours colours;
};

// Row statuses: 1 and 2 offer an update, 7 is up to date.
inline constexpr int kRowUnknown = 0;
inline constexpr int kRowNeedsUpdate = 1;
inline constexpr int kRowNeedsUpdateToo = 2;
inline constexpr int kRowWaiting = 3;
inline constexpr int kRowDownloading = 4;
inline constexpr int kRowDownloaded = 5;
inline constexpr int kRowInstalling = 6;
inline constexpr int kRowUpToDate = 7;
inline constexpr int kRowFailed = 8;

inline constexpr std::array<UpdateRowStatusRow, 9> kUpdateRowStatuses{{
    {kRowUnknown, "LessUpdateText", false, false, false, UpdateRowColours::Grey},
    {kRowNeedsUpdate, "NeedUpdateText", false, false, true, UpdateRowColours::Blue},
    {kRowNeedsUpdateToo, "NeedUpdateText", false, false, true, UpdateRowColours::Blue},
    {kRowWaiting, "DownloadWaitText", false, false, false, UpdateRowColours::Plain},
    {kRowDownloading, "DownloadIngText", true, false, false, UpdateRowColours::Plain},
    {kRowDownloaded, "DownloadOkText", false, true, false, UpdateRowColours::Plain},
    {kRowInstalling, "UpdateIngText", true, false, false, UpdateRowColours::Plain},
    {kRowUpToDate, "UpdateOkText", false, false, false, UpdateRowColours::Grey},
    {kRowFailed, "UpdateFailText", false, false, true, UpdateRowColours::Plain},
}};

// The row of a status; nothing for a number outside the table.
constexpr std::optional<UpdateRowStatusRow> UpdateRowStatus(int status)
{
    for (const UpdateRowStatusRow& row : kUpdateRowStatuses)
        if (row.status == status)
            return row;
    return std::nullopt;
}

// Window statuses.
enum class UpdateWindowStatus { Checking = 0, UpdateFound = 1, NoInformation = 2, Updating = 3, UpToDate = 4 };

inline constexpr std::array<std::string_view, 5> kUpdateWindowTextKeys{
    "GetUpdateInfoText", "HaveUpdateInfoText", "NoUpdateInfoText", "ISUpdateINGText", "UpdateIsLastText",
};

constexpr std::string_view UpdateWindowTextKey(UpdateWindowStatus status)
{
    return kUpdateWindowTextKeys[static_cast<std::size_t>(status)];
}

// Blue and grey text colours of a row (ARGB).
inline constexpr unsigned kUpdateBlueText = 0xff0099ff;
inline constexpr unsigned kUpdateBlueSelectedText = 0xff0078c8;
inline constexpr unsigned kUpdateGreyDisabledText = 0xff666666;

} // namespace vantorix
