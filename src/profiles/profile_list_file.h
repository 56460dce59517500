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

// Gives every entry of `list` whose "profileUUID" cannot name a file
// (missing, empty, a path) a new identifier and a profile file made from
// `defaultProfile`, keeping its name, and writes the list once; the user is
// told (FileProblem::Repaired). Such an entry has no profile of its own:
// without the repair nothing chosen for it would ever be saved. True when
// nothing needed a repair or the repaired list was written; false when the
// list could not be written (its old file is kept and `list` unchanged).
bool repairProfileEntries(const std::filesystem::path& deviceFolder, Json::Value& list,
                          const std::filesystem::path& defaultProfile);

// The identifier of the selected profile. On first use (no list, or an empty
// one) the list is created by createFirstProfile. A selection outside the list counts as the
// first entry; entries without a usable identifier are repaired first
// (repairProfileEntries). Nothing when no usable identifier can be had (a
// list that could neither be read nor set aside, or a first or repaired list
// that could not be written).
std::optional<std::string> SelectedProfileId(const std::filesystem::path& deviceFolder,
                                             const std::filesystem::path& defaultProfile);

} // namespace vantorix
