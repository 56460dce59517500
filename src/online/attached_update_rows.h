#pragma once

#include <vector>

#include "devicelink/hid_backend.h"
#include "online/update_row.h"

namespace vantorix {

// The update rows with the version of everything attached: each firmware
// row takes the version number of the attributes of its device's wired
// command interface (0 when that device is not attached, so the row is not
// asked about), the program's row the version of this build. Looks at the
// interfaces without opening them for reading or writing.
std::vector<UpdateRow> AttachedUpdateRows(HidBackend& backend);

} // namespace vantorix
