#pragma once

#include <cstddef>
#include <vector>

#include "profile_records.h"

namespace vantorix {

// Gives every key on a macro that no longer exists (its number at or past
// `macroCount`) its default assignment back. True when a key changed.
bool ResetKeysOfMissingMacros(std::vector<KeyAssignmentEntry>& keys, std::size_t macroCount);

} // namespace vantorix
