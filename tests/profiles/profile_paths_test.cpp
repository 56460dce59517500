/*
 * Checks that the path helpers join a folder, a name and a fixed extension for each kind: ".Json"
 * for profiles, ".config" for light settings and ".light" for effects. They must return an empty
 * path for any name that could leave the folder or is not a plain file name.
 */
#include "profiles/profile_paths.h"

#include <gtest/gtest.h>

namespace vantorix {
namespace {

TEST(ProfilePathsTest, PlainNamesMakeFilesInTheFolder)
{
    EXPECT_EQ(profileFilePath("/data/keyboard", "2026_03_03_14_05_09_007"),
              std::filesystem::path("/data/keyboard/2026_03_03_14_05_09_007.Json"));
    EXPECT_EQ(lightConfigFilePath("/data/mouse", "orbex_light"), std::filesystem::path("/data/mouse/orbex_light.config"));
    EXPECT_EQ(effectFilePath("/data/HD", "{1B2C}"), std::filesystem::path("/data/HD/{1B2C}.light"));
    // defaultProfilePath takes only a name, so only the resulting file name is compared, not its
    // folder.
    EXPECT_EQ(defaultProfilePath("MousePad").filename(), "MousePad.Json");
    EXPECT_EQ(defaultLightNamesPath().filename(), "default_light.json");
}

// An empty path is the refusal signal, so callers must check empty() before using a result. The
// 250-byte name is expected to be refused for its length.
TEST(ProfilePathsTest, NamesFromDocumentsThatAreNotPlainAreRefused)
{
    const std::string tooLong(250, 'a');
    const std::string_view names[] = {"", ".", "..", "../profile", "a/b", "/etc/passwd", "a\\b", "x..y",
                                      "tab\tname", tooLong};
    for (std::string_view name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(profileFilePath("/data/keyboard", name).empty());
        EXPECT_TRUE(effectFilePath("/data/keyboard", name).empty());
        EXPECT_TRUE(defaultProfilePath(name).empty());
    }
}

} // namespace
} // namespace vantorix
