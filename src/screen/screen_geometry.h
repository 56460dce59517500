#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "devicelink/device_info.h"

namespace vantorix {

// The editor keeps at most this many columns and rows of a screen.
constexpr int kMaxScreenColumns = 240;
constexpr int kMaxScreenRows = 135;

// The keyboard's screen as its information block describes it.
struct ScreenGeometry {
    int width = 0;        // columns
    int height = 0;       // rows
    int capacity = 0;     // frames both lists may hold together
    bool turned = false;  // imported pictures are turned a quarter first

    std::size_t pixels() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    friend bool operator==(const ScreenGeometry&, const ScreenGeometry&) = default;
};

// The screen of an information block; nothing when the keyboard has none or
// names a size the editor cannot hold.
std::optional<ScreenGeometry> ScreenGeometryOf(std::span<const std::uint8_t, device_info::kSize> info);

} // namespace vantorix
