#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>

#include "firmware_model.h"

namespace vantorix::sim {

// The kept memory of one simulated device in a file, as a real device keeps
// its flash. File layout, numbers u32 little-endian:
//   0   "VXSIMMEM"
//   8   format version
//   12  firmware id
//   16  area count, then each area's size
//   ..  the areas' bytes in the order of kKeptAreas
//   end FNV-1a of everything before it
class FirmwareStore {
public:
    FirmwareStore(std::filesystem::path file, FirmwareId firmware);

    enum class LoadResult {
        Loaded,   // the firmware holds the saved memory
        Fresh,    // no file: the firmware keeps its factory contents
        SetAside, // the file was not one this firmware can take; it was moved to
                  // "<name>.bad-<time>" and the factory contents stay
    };
    LoadResult load(FirmwareModel& firmware);

    // Replaces the file with the image (temporary file, then rename). An image
    // no newer than the last one saved is skipped. False when writing fails;
    // the old file then stays.
    bool save(const FirmwareImage& image);
    // Saves the firmware's memory when it changed since the last save.
    bool saveIfChanged(const FirmwareModel& firmware);

    const std::filesystem::path& file() const { return m_file; }

private:
    const std::filesystem::path m_file;
    const FirmwareId m_firmware;
    std::mutex m_mutex;
    std::uint64_t m_savedRevision = 0;
};

} // namespace vantorix::sim
