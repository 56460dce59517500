#pragma once

#include <array>
#include <optional>
#include <span>

namespace vantorix {

inline constexpr int kEqualiserBandCount = 10;
inline constexpr int kEqualiserPresetCount = 12;
// The equaliser type that stands for the user's own (custom) curves.
inline constexpr int kCustomEqualiserType = 13;
// The sliders' range, in the library's units.
inline constexpr int kEqualiserBandMin = -20;
inline constexpr int kEqualiserBandMax = 20;

using EqualiserCurve = std::array<int, kEqualiserBandCount>;

// The twelve presets, type 1 first: the values of "EQ_Slider1" .. "EQ_Slider10".
inline constexpr std::array<EqualiserCurve, kEqualiserPresetCount> kEqualiserPresets{{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

// The preset of equaliser type `type` (1..12); none for any other type.
constexpr std::optional<EqualiserCurve> equaliserPreset(int type)
{
    if (type < 1 || type > kEqualiserPresetCount)
        return std::nullopt;
    return kEqualiserPresets[static_cast<std::size_t>(type - 1)];
}

} // namespace vantorix
