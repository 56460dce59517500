#include "scratch_folder.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "profiles/file_problems.h"
#include "profiles/json_file.h"

namespace vantorix::fuzz {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder()
{
    std::string pattern = (fs::temp_directory_path() / "vantorix-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    m_root = pattern;
    m_user = m_root / "user";
    m_defaults = m_root / "DefaultData";
    fs::copy(VANTORIX_FUZZ_DEFAULT_DATA, m_defaults, fs::copy_options::recursive);
    fs::create_directories(m_user);
    trimKeyboardProfile();
}

// The installed keyboard profile holds 170 keys and colour groups of 170
// LEDs: reading and writing it whenever an input falls back to it would take
// most of the run. The copy keeps every section with its first few entries.
void ScratchFolder::trimKeyboardProfile() const
{
    const fs::path file = m_defaults / "keyboard.Json";
    Json::Value profile = readjsonFile(file);
    Json::Value& device = profile["Device"][0];
    device["KeyList"].resize(8);
    for (Json::Value& group : device["CustomLightMode"]["LightColorInfo"])
        group.resize(8);
    if (!writejsonFile(file, profile))
        std::abort();
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
}

void ScratchFolder::clear() const
{
    std::error_code ignored;
    fs::remove_all(m_user, ignored);
    fs::create_directories(m_user);
}

fs::path ScratchFolder::write(std::string_view name, std::span<const std::uint8_t> bytes) const
{
    const fs::path file = m_user / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

const ScratchFolder& scratch()
{
    static const ScratchFolder folder = [] {
        setFileProblemSink([](const FileProblemReport&) {});
        return ScratchFolder();
    }();
    return folder;
}

} // namespace vantorix::fuzz
