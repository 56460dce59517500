#include "profiles/profile_id.h"

#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "test_folder.h"

namespace vantorix {
namespace {

using testing::TestFolder;
using testing::writeBytes;

class ProfileIdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }

    // 14:05:09.007 on 3 March 2026 (UTC) plus `ms` milliseconds.
    static std::chrono::system_clock::time_point at(int ms = 0)
    {
        return std::chrono::system_clock::time_point(std::chrono::seconds(1772546709))
               + std::chrono::milliseconds(7 + ms);
    }
};

TEST_F(ProfileIdTest, FormatsLocalTimeWithMilliseconds)
{
    EXPECT_EQ(formatProfileId(at()), "2026_03_03_14_05_09_007");
    EXPECT_EQ(formatProfileId(at(993)), "2026_03_03_14_05_10_000");
    EXPECT_TRUE(std::regex_match(MakeProfileId({}), std::regex(R"(\d{4}(_\d{2}){5}_\d{3})")));
}

TEST_F(ProfileIdTest, NeverNamesAnExistingFile)
{
    TestFolder folder;
    // Profile, macro and lighting files of the same moment all block it.
    writeBytes(folder / "2030_01_01_00_00_00_000.Json", "{}");
    writeBytes(folder / "2030_01_01_00_00_00_001.mac", "{}");
    writeBytes(folder / "2030_01_01_00_00_00_002", "{}");
    writeBytes(folder / "2030_01_01_00_00_00_0030.Json", "{}"); // a longer name does not block _003
    const auto moment = std::chrono::system_clock::time_point(std::chrono::seconds(1893456000));

    EXPECT_EQ(MakeProfileId(folder.path(), moment), "2030_01_01_00_00_00_003");
}

TEST_F(ProfileIdTest, NeverRepeatsWithinTheProcess)
{
    // Ids made in the same millisecond whose files were not yet written.
    std::set<std::string> ids;
    for (int i = 0; i < 1200; ++i)
        ids.insert(MakeProfileId({}, at(-5000)));
    EXPECT_EQ(ids.size(), 1200u);
    EXPECT_EQ(*ids.begin(), "2026_03_03_14_05_04_007");
    EXPECT_EQ(*ids.rbegin(), "2026_03_03_14_05_05_206");
}

} // namespace
} // namespace vantorix
