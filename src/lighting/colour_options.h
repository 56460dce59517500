#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantorix {

// The colour window's file: the preset swatches' colours with the last
// preset chosen, and the custom slots the user filled, which outlive the
// window. One file per user; a default copy comes with the program.
//
// Colours are ARGB words (0xAARRGGBB); in the file they are eight upper-case
// hexadecimal digits, alpha first.
class ColourOptionFile {
public:
    static constexpr char kFileName[] = "color_option_info.config";
    static constexpr int kPresetCount = 20;
    static constexpr int kSlotCount = 20;
    // What a slot's user data holds once the user filled it.
    static constexpr char kFilled[] = "1";

    struct Slot {
        std::uint32_t colour = 0;
        std::string userData;
        bool operator==(const Slot&) const = default;
    };

    // What opening the window takes from the file. A slot without a colour
    // in the file stays as the layout made it.
    struct Loaded {
        std::optional<int> presetIndex;
        std::array<std::optional<Slot>, kSlotCount> customSlots;
        // The file names a target slot: the window then starts with none.
        bool hasSlotTarget = false;
    };

    ColourOptionFile(std::filesystem::path userFolder, std::filesystem::path defaultFolder);

    std::filesystem::path userPath() const { return m_userFolder / kFileName; }
    std::filesystem::path defaultPath() const { return m_defaultFolder / kFileName; }

    // Reads the user's file. When it reads as nothing (missing, or
    // unreadable and set aside), the default copy is read and written
    // unchanged to the user's path.
    Loaded load() const;

    // Each save reads the user's file and replaces its own half only, so
    // the presets and the slots are kept apart. An entry without a value is
    // a control the layout lacks and is skipped. False when the file was
    // not written (the failure has been reported).
    bool savePresets(std::span<const std::optional<std::uint32_t>> colours, int presetIndex) const;
    bool saveSlots(std::span<const std::optional<Slot>> entries, int targetIndex) const;

private:
    std::filesystem::path m_userFolder;
    std::filesystem::path m_defaultFolder;
};

// "FF102030" for 0xFF102030.
std::string colourText(std::uint32_t argb);
// The value of the leading hexadecimal digits (0 when there are none); at
// most eight are read.
std::uint32_t colourOfText(std::string_view text);

// One of the red, green and blue edits as the user left it: a value above
// 255 is taken as 255 and an empty edit as 0, and the edit then shows what
// was taken (`shown`); other text is read as far as it is a number.
struct ChannelEdit {
    std::uint8_t value = 0;
    std::optional<std::string> shown; // what the edit should show instead
};
ChannelEdit readChannelEdit(std::string_view text);

} // namespace vantorix
