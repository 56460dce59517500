#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>

#include "screen_frame.h"

namespace vantorix {

// The two frame lists of the keyboard's screen, chosen by the screen mode.
constexpr int kScreenModes = 2;

// The frame files of one keyboard: the list files "ScreenFrame1.json" and
// "ScreenFrame2.json" (an object whose "Frame" array names each frame) and
// one file per frame, "<FrameName>.json", all in the device data folder.
// A list or frame file missing there is taken from the default data folder
// and copied in. Every file goes through the one JSON reader and writer.
class FrameStore {
public:
    FrameStore(std::filesystem::path dataFolder, std::filesystem::path defaultFolder);

    static std::filesystem::path listFileName(int mode);
    // The name a frame made in list `mode` at `index` gets.
    static std::string frameName(int mode, std::size_t index);

    // The names in list `mode`; nothing when the list has no "Frame" array
    // (which the remaining capacity counts as one frame).
    std::optional<std::vector<std::string>> readList(int mode) const;
    // False when the file could not be written (the user has been told).
    bool writeList(int mode, const std::vector<std::string>& names) const;

    // The frame named `name`, for a width x height screen; nothing when the
    // name is not a plain file name or the file holds no frame in either
    // folder.
    std::optional<ScreenFrame> readFrame(const std::string& name, int width, int height) const;
    bool writeFrame(const std::string& name, const ScreenFrame& frame) const;
    void removeFrame(const std::string& name) const;

    const std::filesystem::path& dataFolder() const { return m_dataFolder; }

private:
    // The document of a file of the data folder, or of its default copy
    // (which is then copied in); null when neither holds one.
    Json::Value readWithDefault(const std::filesystem::path& fileName) const;
    std::filesystem::path framePath(const std::string& name) const;

    std::filesystem::path m_dataFolder;
    std::filesystem::path m_defaultFolder;
};

} // namespace vantorix
