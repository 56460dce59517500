/*
 * Collects the font files of one folder by extension and registers them with Qt's font database
 * for this process, in sorted path order, counting the ones Qt accepted.
 */
#include "private_fonts.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <QFontDatabase>
#include <QString>

#include "platform/folders.h"

namespace vantorix::app {
namespace {

constexpr std::array<std::string_view, 3> kFontExtensions{".ttf", ".otf", ".ttc"};

bool isFontFile(const std::filesystem::path& file)
{
    // The extension keeps its dot and is lowercased, so "Font.TTF" matches ".ttf"; a file without
    // an extension gives an empty string and no match.
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kFontExtensions.begin(), kFontExtensions.end(), extension) != kFontExtensions.end();
}

} // namespace

std::filesystem::path PrivateFontFolder()
{
    return DefaultDataFolder().parent_path() / "fonts";
}

int LoadPrivateFonts(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    // With the error-code overload a missing or unreadable folder does not throw: the loop sees no
    // entries and 0 comes back.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && isFontFile(entry.path()))
            files.push_back(entry.path());
    // A fixed order: the first file to name a family wins.
    std::sort(files.begin(), files.end());
    int loaded = 0;
    for (const auto& file : files)
        if (QFontDatabase::addApplicationFont(QString::fromStdString(file.string())) >= 0)
            ++loaded;
    return loaded;
}

} // namespace vantorix::app
