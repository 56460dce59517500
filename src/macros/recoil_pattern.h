#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include <json/value.h>

namespace vantorix {

// A mouse's recoil patterns: for each of four guns a file of thirty bullets,
// each bullet six events in the macro file layout (a left click, then the
// sideways and vertical steps; the delay after the vertical step).
inline constexpr int kRecoilGuns = 4;
inline constexpr int kRecoilBullets = 30;
inline constexpr int kEventsPerBullet = 6;

// data folder / "ShootData_<gun>.Shoot"
std::filesystem::path ShootFilePath(const std::filesystem::path& folder, int gun);

// One bullet as the editor shows it.
struct RecoilBullet {
    int sideways = 0; // distance of the horizontal step
    int vertical = 0; // distance of the vertical step
    int delay = 0;    // after the vertical step, in milliseconds
    bool left = false;
    bool up = false;
    bool operator==(const RecoilBullet&) const = default;
};

// What the mouse takes: a distance is one byte of its recoil block (the
// direction is the event's action), a delay its 16-bit field.
inline constexpr int kRecoilMaxDistance = 255;
inline constexpr int kRecoilMaxDelay = 65535;

// The bullet with each number held to its field's range.
RecoilBullet HeldBullet(RecoilBullet shot);

// Bullet `bullet` of a pattern document, held to the fields' ranges; missing
// elements read as 0 and "up".
RecoilBullet ReadBullet(const Json::Value& document, int bullet);
// Writes the bullet's six elements (its numbers held to their ranges), growing "Events" (with nulls) when it is
// shorter; the other elements and members stay as they are.
void WriteBullet(Json::Value& document, int bullet, const RecoilBullet& shot);

// The four pattern files of a mouse's data folder, with the factory copies of
// the default data folder behind them.
class RecoilPatterns {
public:
    RecoilPatterns(std::filesystem::path userFolder, std::filesystem::path defaultFolder);
    void setFolders(std::filesystem::path userFolder, std::filesystem::path defaultFolder);

    // A gun whose file is missing or holds no pattern takes the factory
    // copy; an unreadable file is set aside first (user_json_file.h).
    void EnsureFiles();
    RecoilBullet ShowBullet(int gun, int bullet) const;
    // Every bullet of a gun, read at once.
    std::array<RecoilBullet, kRecoilBullets> ShowGun(int gun) const;
    // False when the file could not be written (the user has been told by
    // the file layer; the old file is kept).
    bool SaveBullet(int gun, int bullet, const RecoilBullet& shot);
    bool ResetGun(int gun);
    // An empty reason when done; otherwise why nothing was changed.
    std::string ImportGun(int gun, const std::filesystem::path& from);
    std::string ExportGun(int gun, const std::filesystem::path& to) const;

    const std::filesystem::path& userFolder() const { return m_userFolder; }

private:
    std::filesystem::path m_userFolder;
    std::filesystem::path m_defaultFolder;
};

} // namespace vantorix
