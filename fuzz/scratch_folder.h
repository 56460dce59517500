#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace vantorix::fuzz {

// The file readers take paths, so every input is written into a folder of
// this process first. The folder is emptied before each input (a reader may
// set a bad file aside or write defaults beside it) and removed at exit.
// It also holds a copy of the installed default data, so that readers which
// fall back to it can never write into the source tree (the keyboard's
// profile in it trimmed, see trimKeyboardProfile).
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The user's data folder of the current input: empty at each clear().
    const std::filesystem::path& userFolder() const { return m_user; }
    // The copy of data/DefaultData.
    const std::filesystem::path& defaultFolder() const { return m_defaults; }

    void clear() const;
    // Writes `bytes` as `name` in the user's folder and returns its path.
    std::filesystem::path write(std::string_view name, std::span<const std::uint8_t> bytes) const;

private:
    void trimKeyboardProfile() const;

    std::filesystem::path m_root;
    std::filesystem::path m_user;
    std::filesystem::path m_defaults;
};

// The folder of this process, made on first use. Problems the readers report
// (a file set aside) are expected here by the thousand, so they are dropped
// instead of printed.
const ScratchFolder& scratch();

// The first byte of an input chooses among `count` kinds of file; the rest is
// the file.
struct KindAndBytes {
    std::size_t kind = 0;
    std::span<const std::uint8_t> bytes;
};
inline KindAndBytes splitKind(const std::uint8_t* data, std::size_t size, std::size_t count)
{
    if (size == 0)
        return {};
    return {static_cast<std::size_t>(data[0]) % count, std::span(data + 1, size - 1)};
}

} // namespace vantorix::fuzz
