#pragma once

#include <cstddef>
#include <vector>

#include "profiles/profile_records.h"

namespace vantorix {

// Whether a key of the list plays macro `macro`.
bool UsesMacro(const std::vector<KeyAssignmentEntry>& keys, std::size_t macro);

// After macro `deleted` leaves the list: keys that played it get their
// default assignment back, keys on a later macro follow it down by one.
// True when a key changed.
bool RenumberMacroKeys(std::vector<KeyAssignmentEntry>& keys, std::size_t deleted);

} // namespace vantorix
