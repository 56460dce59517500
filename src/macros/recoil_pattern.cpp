/*
 * Reads and writes recoil patterns stored as JSON event lists, one file per gun in a user folder,
 * with factory copies in a default folder. Free functions map a bullet to six consecutive elements
 * of "Events" and hold its numbers to their ranges. RecoilPatterns ties these to files and clamps
 * gun and bullet indexes, so an out-of-range value reaches the nearest valid file or bullet.
 * Bullet saves go through the JSON reader and writer, while reset, import and export copy the
 * file's bytes whole through copyWhole.
 */
#include "recoil_pattern.h"

#include <algorithm>

#include "platform/regular_file.h"
#include "profiles/file_problems.h"
#include "profiles/json_file.h"
#include "profiles/json_get.h"
#include "profiles/user_json_file.h"

namespace vantorix {
namespace {

// Fixed values of the click and step events that WriteBullet writes around the editable numbers.
constexpr int kLeftButton = 1;
constexpr int kClickDelay = 10;
constexpr int kSidewaysDelay = 5;
constexpr int kClickType = 1;
constexpr int kSidewaysType = 4;
constexpr int kVerticalType = 5;

// Example: gun 7 gives 3 and gun -1 gives 0, so any gun number names one of the four files.
int clampGun(int gun)
{
    return std::clamp(gun, 0, kRecoilGuns - 1);
}

Json::Value event(const char* action, int button, int delay, int type)
{
    Json::Value e(Json::objectValue);
    e["Action"] = action;
    e["Button"] = button;
    e["Delay"] = delay;
    e["Type"] = type;
    return e;
}

// The comparison ignores case, so "Down" and "DOWN" count too; a missing Action is not down.
bool isDown(const Json::Value& element)
{
    std::string action = jsonText(element, "Action");
    std::transform(action.begin(), action.end(), action.begin(), [](unsigned char c) { return std::tolower(c); });
    return action == "down";
}

// Takes an int or a numeric string. atoi gives 0 for text without leading digits, and other value
// types read as 0.
int numberOf(const Json::Value& value)
{
    if (value.isInt())
        return value.asInt();
    if (value.isString())
        return std::atoi(value.asCString());
    return 0;
}

// A pattern file the mouse can take: JSON with an "Events" array.
bool isPattern(const Json::Value& document)
{
    return document.isObject() && document.isMember("Events") && document["Events"].isArray();
}

// Copies the file's bytes, replacing `to` only once the copy is whole; an
// interrupted copy leaves a temporary that the next save removes.
bool copyWhole(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // The read is capped at kMaxJsonFileBytes; when the source fails to read, nothing is written.
    const FileBytes bytes = readRegularFile(from, kMaxJsonFileBytes);
    return bytes.state == FileRead::Read && writeFileBytes(to, bytes.bytes);
}

} // namespace

std::filesystem::path ShootFilePath(const std::filesystem::path& folder, int gun)
{
    // Example: gun 2 gives "ShootData_2.Shoot" in `folder`.
    return folder / ("ShootData_" + std::to_string(gun) + ".Shoot");
}

RecoilBullet HeldBullet(RecoilBullet shot)
{
    // Negative values become 0 and larger ones the field's maximum; for example, sideways 300
    // becomes 255 and delay -5 becomes 0.
    shot.sideways = std::clamp(shot.sideways, 0, kRecoilMaxDistance);
    shot.vertical = std::clamp(shot.vertical, 0, kRecoilMaxDistance);
    shot.delay = std::clamp(shot.delay, 0, kRecoilMaxDelay);
    return shot;
}

RecoilBullet ReadBullet(const Json::Value& document, int bullet)
{
    const Json::Value& events = jsonMember(document, "Events");
    // Bullet b starts at element 6b; elements +2 and +3 hold the sideways and vertical steps, and
    // the vertical step's delay is the bullet's delay. Example: bullet 2 reads elements 14 and 15.
    const auto first = static_cast<Json::ArrayIndex>(bullet * kEventsPerBullet);
    const Json::Value& sideways = jsonElement(events, first + 2);
    const Json::Value& vertical = jsonElement(events, first + 3);
    return HeldBullet({numberOf(jsonMember(sideways, "Button")), numberOf(jsonMember(vertical, "Button")),
                       numberOf(jsonMember(vertical, "Delay")), isDown(sideways), isDown(vertical)});
}

void WriteBullet(Json::Value& document, int bullet, const RecoilBullet& wanted)
{
    const RecoilBullet shot = HeldBullet(wanted);
    Json::Value& events = jsonMakeArray(jsonMakeObject(document)["Events"]);
    const auto first = static_cast<Json::ArrayIndex>(bullet * kEventsPerBullet);
    // The direction is the action of both a step and its zero-distance follow-up, and ReadBullet
    // gets left and up back from it through isDown.
    const char* sideways = shot.left ? "down" : "up";
    const char* vertical = shot.up ? "down" : "up";
    // Layout per bullet: click down, click up, sideways step, vertical step with the delay, then a
    // zero sideways step and a zero vertical step.
    events[first] = event("down", kLeftButton, kClickDelay, kClickType);
    events[first + 1] = event("up", kLeftButton, 0, kClickType);
    events[first + 2] = event(sideways, shot.sideways, kSidewaysDelay, kSidewaysType);
    events[first + 3] = event(vertical, shot.vertical, shot.delay, kVerticalType);
    events[first + 4] = event(sideways, 0, 0, kSidewaysType);
    events[first + 5] = event(vertical, 0, 0, kVerticalType);
}

RecoilPatterns::RecoilPatterns(std::filesystem::path userFolder, std::filesystem::path defaultFolder)
    : m_userFolder(std::move(userFolder)), m_defaultFolder(std::move(defaultFolder))
{
}

void RecoilPatterns::setFolders(std::filesystem::path userFolder, std::filesystem::path defaultFolder)
{
    m_userFolder = std::move(userFolder);
    m_defaultFolder = std::move(defaultFolder);
}

void RecoilPatterns::EnsureFiles()
{
    for (int gun = 0; gun < kRecoilGuns; ++gun) {
        // A file that cannot be read is set aside (and the user told) before
        // the factory copy takes its place; one that cannot be set aside
        // either is left as it is.
        const std::optional<Json::Value> document = readUserJsonFile(ShootFilePath(m_userFolder, gun));
        if (document && !isPattern(*document))
            ResetGun(gun);
    }
}

RecoilBullet RecoilPatterns::ShowBullet(int gun, int bullet) const
{
    // Each call reads the file again, while ShowGun reads it once for all thirty bullets.
    return ReadBullet(readjsonFile(ShootFilePath(m_userFolder, clampGun(gun))),
                      std::clamp(bullet, 0, kRecoilBullets - 1));
}

std::array<RecoilBullet, kRecoilBullets> RecoilPatterns::ShowGun(int gun) const
{
    const Json::Value document = readjsonFile(ShootFilePath(m_userFolder, clampGun(gun)));
    std::array<RecoilBullet, kRecoilBullets> bullets{};
    for (int b = 0; b < kRecoilBullets; ++b)
        bullets[b] = ReadBullet(document, b);
    return bullets;
}

bool RecoilPatterns::SaveBullet(int gun, int bullet, const RecoilBullet& shot)
{
    const std::filesystem::path file = ShootFilePath(m_userFolder, clampGun(gun));
    const JsonFileContent content = readJsonFileContent(file);
    // A file that exists but cannot be read, or holds no object, is the
    // user's: it is not written over with a document that lost everything
    // else.
    if (!holdsObjectOrNothing(content)) {
        reportFileProblem({FileProblem::SaveFailed, file, {}});
        return false;
    }
    // The read document is edited, so the other bullets and members stay as they were.
    Json::Value document = content.document;
    WriteBullet(document, std::clamp(bullet, 0, kRecoilBullets - 1), shot);
    return writejsonFile(file, document);
}

bool RecoilPatterns::ResetGun(int gun)
{
    // Both folders use the same clamped gun number, so the factory file of that gun replaces the
    // user's.
    return copyWhole(ShootFilePath(m_defaultFolder, clampGun(gun)), ShootFilePath(m_userFolder, clampGun(gun)));
}

std::string RecoilPatterns::ImportGun(int gun, const std::filesystem::path& from)
{
    // An empty path is a no-op that returns no reason.
    if (from.empty())
        return {};
    // The source must parse as a pattern, but what is copied is its raw bytes, not the parsed
    // document.
    if (!isPattern(readjsonFile(from)))
        return "not a recoil pattern file: " + from.string();
    if (!copyWhole(from, ShootFilePath(m_userFolder, clampGun(gun))))
        return "the pattern could not be written to " + m_userFolder.string();
    return {};
}

std::string RecoilPatterns::ExportGun(int gun, const std::filesystem::path& to) const
{
    if (to.empty())
        return {};
    if (!copyWhole(ShootFilePath(m_userFolder, clampGun(gun)), to))
        return "the pattern could not be written to " + to.string();
    return {};
}

} // namespace vantorix
