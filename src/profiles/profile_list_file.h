#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

namespace vantorix {

// The profile list of a device data folder: JSON despite its extension,
// "profilelist" (entries with "profilename" and "profileUUID") and
// "profileselect". The file, not memory, is the reference: every reader
// goes back to it.
inline constexpr std::string_view kProfileListFileName = "ProfileList.ini";
inline constexpr std::string_view kFirstProfileName = "profile1";

// One "profilelist" entry: the name, the identifier, and the link fields
// that are always written as 0 and the empty text.
Json::Value profileListEntry(std::string_view name, std::string_view id);

// A list where there is none (first use, or a list set aside as unreadable):
// the profile files already in the folder listed again, oldest first, under
// the names they carry; where there are none, one profile "profile1" made
// from `defaultProfile`. The first entry is selected. Its identifier, or
// nothing when a write failed.
std::optional<std::string> createFirstProfile(const std::filesystem::path& deviceFolder,
                                              const std::filesystem::path& defaultProfile);

// The identifier of the selected profile. On first use (no list, or an empty
// one) the list is created by createFirstProfile. A selection outside the list counts as the
// first entry. Nothing when no usable identifier can be had (an identifier
// that is not a plain file name, a list that could neither be read nor set
// aside, or a first list that could not be written).
std::optional<std::string> SelectedProfileId(const std::filesystem::path& deviceFolder,
                                             const std::filesystem::path& defaultProfile);

} // namespace vantorix
