#pragma once

#include <optional>

#include "key_tables.h"

namespace vantorix {

// The set-1 scan code and extended flag, as the keyboard hook reports them,
// of a key known by its Linux input key code (the desktop's native scan code
// less 8 under X11 and Wayland). None for a key the hook tables do not know.
std::optional<HookKey> hookKeyOfKernelCode(unsigned code);

// The Linux input key code within a desktop's native scan code.
inline constexpr unsigned kNativeScanCodeOffset = 8;

} // namespace vantorix
