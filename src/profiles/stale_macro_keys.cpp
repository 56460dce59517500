/*
 * Returns keys bound to macros past the current macro count to their factory assignment.
 */
#include "stale_macro_keys.h"

#include "devicelink/key_block.h"

namespace vantorix {

bool ResetKeysOfMissingMacros(std::vector<KeyAssignmentEntry>& keys, std::size_t macroCount)
{
    bool changed = false;
    for (KeyAssignmentEntry& key : keys) {
        // The macro number is held in first. For example, with macroCount 3, keys on macro 3 or
        // higher are reset.
        if (IsMacroKind(key.assignment.kind) && key.assignment.first >= macroCount) {
            key.assignment = key.defaultAssignment;
            changed = true;
        }
    }
    return changed;
}

} // namespace vantorix
