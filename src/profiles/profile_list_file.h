#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantorix {

// The profile list of a device data folder: JSON despite its extension,
// "profilelist" (entries with "profilename" and "profileUUID") and
// "profileselect". The file, not memory, is the reference: every reader
// goes back to it.
inline constexpr std::string_view kProfileListFileName = "ProfileList.ini";
inline constexpr std::string_view kFirstProfileName = "profile1";

// The identifier of the selected profile. On first use (no list, or an empty
// one) the list is created with one profile "profile1" and that profile's
// file from `defaultProfile`. A selection outside the list counts as the
// first entry. Nothing when no usable identifier can be had (an identifier
// that is not a plain file name, a list that could neither be read nor set
// aside, or a first list that could not be written).
std::optional<std::string> SelectedProfileId(const std::filesystem::path& deviceFolder,
                                             const std::filesystem::path& defaultProfile);

} // namespace vantorix
