/*
 * Keeps a keyboard's frame list files and its per-frame files in the data folder. A file the data
 * folder lacks is taken from the default folder. Every read goes through readWithDefault, which
 * copies a found default into the data folder unless the user's own file could neither be read nor
 * moved aside. Frame names come from list files, so readFrame, writeFrame and removeFrame each
 * check a name before it becomes a path.
 */
#include "frame_store.h"

#include <array>
#include <system_error>

#include "frame_json.h"
#include "platform/folders.h"
#include "profiles/json_file.h"
#include "profiles/user_json_file.h"

namespace vantorix {
namespace {

struct FrameListFile {
    const char* file;
    const char* prefix; // of the frames made in this list
};
constexpr std::array<FrameListFile, kScreenModes> kFrameLists{{
    {"ScreenFrame1.json", "e_ScreenCustom1_"},
    {"ScreenFrame2.json", "e_ScreenCustom2_"},
}};
constexpr const char* kFrames = "Frame";
constexpr const char* kFrameName = "FrameName";
constexpr const char* kFrameExtension = ".json";

// Mode 1 picks the second list and every other mode picks the first: 0, 2 and -1 all use
// ScreenFrame1.json.
const FrameListFile& listOf(int mode)
{
    return kFrameLists[mode == 1 ? 1 : 0];
}

} // namespace

FrameStore::FrameStore(std::filesystem::path dataFolder, std::filesystem::path defaultFolder)
    : m_dataFolder(std::move(dataFolder)), m_defaultFolder(std::move(defaultFolder))
{
}

std::filesystem::path FrameStore::listFileName(int mode)
{
    return listOf(mode).file;
}

std::string FrameStore::frameName(int mode, std::size_t index)
{
    // For example, mode 1 and index 3 give "e_ScreenCustom2_3".
    return listOf(mode).prefix + std::to_string(index);
}

Json::Value FrameStore::readWithDefault(const std::filesystem::path& fileName) const
{
    // An unreadable file is set aside, never written over: the default
    // copy then takes its place.
    const std::optional<Json::Value> own = readUserJsonFile(m_dataFolder / fileName);
    // A readable file with a non-null document wins; a missing or set-aside file reads as null and
    // falls through to the default copy.
    if (own && !own->isNull())
        return *own;
    Json::Value fallback = readjsonFile(m_defaultFolder / fileName);
    // No copy is written when own is empty, because the unreadable file is still in place and must
    // not be overwritten. A failed folder creation or write is ignored, and the default is
    // returned either way.
    if (!fallback.isNull() && own) {
        std::error_code ignored;
        std::filesystem::create_directories(m_dataFolder, ignored);
        writejsonFile(m_dataFolder / fileName, fallback);
    }
    return fallback;
}

std::optional<std::vector<std::string>> FrameStore::readList(int mode) const
{
    const Json::Value list = readWithDefault(listFileName(mode));
    if (!list.isObject() || !list[kFrames].isArray())
        return std::nullopt;
    std::vector<std::string> names;
    for (const Json::Value& entry : list[kFrames])
        names.push_back(entry.isObject() && entry[kFrameName].isString() ? entry[kFrameName].asString() : std::string());
    return names;
}

bool FrameStore::writeList(int mode, const std::vector<std::string>& names) const
{
    Json::Value list(Json::objectValue);
    Json::Value& frames = list[kFrames] = Json::Value(Json::arrayValue);
    for (const std::string& name : names) {
        Json::Value entry(Json::objectValue);
        entry[kFrameName] = name;
        frames.append(std::move(entry));
    }
    std::error_code ignored;
    // Errors creating the folder are ignored; the result comes from writejsonFile alone.
    std::filesystem::create_directories(m_dataFolder, ignored);
    return writejsonFile(m_dataFolder / listFileName(mode), list);
}

std::filesystem::path FrameStore::framePath(const std::string& name) const
{
    return m_dataFolder / (name + kFrameExtension);
}

std::optional<ScreenFrame> FrameStore::readFrame(const std::string& name, int width, int height) const
{
    // A name from a list file becomes a path: only a plain file name may.
    if (!IsPlainFileName(name + kFrameExtension))
        return std::nullopt;
    // The name is looked up in both folders, so a frame missing from the data folder comes from
    // the default one and is copied in.
    return FrameFromJson(readWithDefault(name + kFrameExtension), width, height);
}

bool FrameStore::writeFrame(const std::string& name, const ScreenFrame& frame) const
{
    if (!IsPlainFileName(name + kFrameExtension))
        return false;
    std::error_code ignored;
    std::filesystem::create_directories(m_dataFolder, ignored);
    return writejsonFile(framePath(name), FrameToJson(frame));
}

void FrameStore::removeFrame(const std::string& name) const
{
    if (!IsPlainFileName(name + kFrameExtension))
        return;
    std::error_code ignored;
    // A missing file or a failed removal is ignored.
    std::filesystem::remove(framePath(name), ignored);
}

} // namespace vantorix
