#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ui/kit/skin_observer.h"

namespace vantorix::ui {

// The background the user chose, kept in "main.ini" of the user's data
// folder, section "SKINIMAGE": "FLAGS" is "1" after a picture was chosen and
// "0" after a reset, "IMAGE" holds the picture. A chosen colour is kept under
// "COLOR" as "#AARRGGBB" (empty when a picture was chosen since), so that it
// too comes back at the next start.
class SkinSettingsFile {
public:
    static constexpr char kFileName[] = "main.ini";
    static constexpr char kSection[] = "SKINIMAGE";
    static constexpr char kDefaultImage[] = "common/background.png";

    explicit SkinSettingsFile(std::filesystem::path file) : m_file(std::move(file)) {}
    // main.ini in the user's data folder.
    static SkinSettingsFile user();

    const std::filesystem::path& file() const { return m_file; }

    // Each returns false when the file could not be written.
    bool storeImage(const std::string& image);
    bool storeReset();
    bool storeColor(uint32_t argb);

    // The stored choice; nothing when none was stored or it cannot be read.
    std::optional<SkinChangedParam> stored() const;

    // The background of a window that has no choice of its own.
    static SkinChangedParam defaultBackground();

private:
    bool storePicture(std::string_view flag, const std::string& image);

    std::filesystem::path m_file;
};

} // namespace vantorix::ui
