#include "app/private_fonts.h"

#include <filesystem>
#include <fstream>

#include <QFontDatabase>
#include <QStringList>

#include <gtest/gtest.h>

#include "platform/folders.h"

namespace vantorix {
namespace {

constexpr char kChineseFace[] = "WenQuanYi Micro Hei";

// The desktop's fonts, Chinese included, come through fontconfig; nothing
// needs to be shipped for them.
TEST(PrivateFontsTest, TheDesktopsChineseFaceIsThereWithoutAFontFolder)
{
    if (!std::filesystem::exists("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"))
        GTEST_SKIP() << "fonts-wqy-microhei is not installed (scripts/setup-deps.sh)";
    EXPECT_TRUE(QFontDatabase::families().contains(QLatin1String(kChineseFace)));
}

// Fonts of the program's own are read from the data prefix, never from a
// folder beside the executable.
TEST(PrivateFontsTest, OwnFontsComeFromTheDataPrefixOnly)
{
    EXPECT_EQ(app::PrivateFontFolder(), DefaultDataFolder().parent_path() / "fonts");
    EXPECT_NE(app::PrivateFontFolder(), ExecutableFolder() / "Font");

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vantorix-fonts-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "broken.ttf") << "not a font";
    std::ofstream(folder / "notes.txt") << "not a font either";
    const std::filesystem::path face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const bool haveFace = std::filesystem::exists(face);
    if (haveFace)
        std::filesystem::copy_file(face, folder / "Face.TTF");
    EXPECT_EQ(app::LoadPrivateFonts(folder), haveFace ? 1 : 0);
    EXPECT_EQ(app::LoadPrivateFonts(folder / "missing"), 0);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vantorix
