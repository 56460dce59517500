/*
 * Keeps macro-kind key assignments in step with the macro list's indices.
 */
#include "macro_keys.h"

#include <algorithm>

#include "devicelink/key_block.h"

namespace vantorix {

bool UsesMacro(const std::vector<KeyAssignmentEntry>& keys, std::size_t macro)
{
    return std::any_of(keys.begin(), keys.end(), [macro](const KeyAssignmentEntry& key) {
        return IsMacroKind(key.assignment.kind) && key.assignment.first == macro;
    });
}

// Deleting macro 2: keys on 2 get their default assignment, keys on 3 move to 2, and keys on 1
// stay; true when any key changed.
bool RenumberMacroKeys(std::vector<KeyAssignmentEntry>& keys, std::size_t deleted)
{
    bool changed = false;
    for (KeyAssignmentEntry& key : keys) {
        if (!IsMacroKind(key.assignment.kind) || key.assignment.first < deleted)
            continue;
        if (key.assignment.first == deleted)
            key.assignment = key.defaultAssignment;
        else
            --key.assignment.first;
        changed = true;
    }
    return changed;
}

} // namespace vantorix
