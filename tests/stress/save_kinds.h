#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace vantorix::stress {

// One kind of file the program saves, saved and read back through the
// program's own code. Each kind alternates between two contents, 0 and 1,
// that its reader tells apart. A kind works in one folder: the user's files
// go to dataFolder(root), the default copies it needs to defaultFolder(root).
struct SaveKind {
    std::string_view name;
    // Puts what the kind's saves rely on in place (default copies, a first
    // profile, a macro); run once before the first save.
    void (*prepare)(const std::filesystem::path& root);
    // Saves content `which` (0 or 1); false when the program refused.
    bool (*save)(const std::filesystem::path& root, int which);
    // The content the program's reader finds: 0 or 1, or nothing for a file
    // that is missing, broken, or holds neither.
    std::optional<int> (*read)(const std::filesystem::path& root);
};

std::filesystem::path dataFolder(const std::filesystem::path& root);
std::filesystem::path defaultFolder(const std::filesystem::path& root);

// Every kind, one row each.
std::span<const SaveKind> saveKinds();
// The kind called `name`, or nullptr.
const SaveKind* saveKindNamed(std::string_view name);

} // namespace vantorix::stress
