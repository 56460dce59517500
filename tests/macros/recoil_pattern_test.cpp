// A mouse's recoil patterns: where each bullet lives in its gun's file, how
// the file grows, and the factory copies behind the user's files.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "macros/recoil_pattern.h"
#include "profiles/json_file.h"
#include "test_locations.h"

using namespace vantorix;

namespace {

// Reads in binary mode so file comparisons see the exact bytes.
std::string bytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class RecoilPatternTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove_all(root);
        // create_directories also makes root. The factory folder is neither created nor removed by
        // the fixture.
        std::filesystem::create_directories(user);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Each test its own folder: the cases may run side by side.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path()
        / ("vantorix-recoil-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    const std::filesystem::path user = root / "mouse";
    const std::filesystem::path factory{VANTORIX_DEFAULT_DATA_DIR};
    // Members initialise in declaration order, so patterns must stay declared after user and
    // factory. It is built before SetUp creates the folder.
    RecoilPatterns patterns{user, factory};
};

TEST_F(RecoilPatternTest, TheLastBulletOfGunTwoLivesInElements174To179)
{
    patterns.EnsureFiles();
    const RecoilBullet shot{7, 9, 120, true, false};
    // Bullet 29 is the last of gun 2. With six events per bullet it covers elements 174 to 179,
    // and a full file has 180.
    ASSERT_TRUE(patterns.SaveBullet(2, 29, shot));
    EXPECT_EQ(patterns.ShowBullet(2, 29), shot);
    const Json::Value events = readjsonFile(user / "ShootData_2.Shoot")["Events"];
    ASSERT_EQ(events.size(), 180u);
    struct Element {
        int index;
        const char* action;
        int button, delay, type;
    };
    // Of these, only 176 and 177 carry the shot's numbers: 7 as the button of 176, and 9 and 120
    // as the button and delay of 177.
    const Element expected[] = {
        {174, "down", 1, 10, 1}, {175, "up", 1, 0, 1},  {176, "down", 7, 5, 4},
        {177, "up", 9, 120, 5},  {178, "down", 0, 0, 4}, {179, "up", 0, 0, 5},
    };
    for (const Element& e : expected) {
        const Json::Value& element = events[e.index];
        EXPECT_EQ(element["Action"].asString(), e.action) << e.index;
        EXPECT_EQ(element["Button"].asInt(), e.button) << e.index;
        EXPECT_EQ(element["Delay"].asInt(), e.delay) << e.index;
        EXPECT_EQ(element["Type"].asInt(), e.type) << e.index;
    }
    // The factory file is read directly with ReadBullet, so bullet 28 must match what that file
    // itself holds.
    EXPECT_EQ(patterns.ShowBullet(2, 28), ReadBullet(readjsonFile(factory / "ShootData_2.Shoot"), 28))
        << "the other bullets stay as the file has them";
}

TEST_F(RecoilPatternTest, SavingIntoAShortFileGrowsItWithNullsAndKeepsItsOtherMembers)
{
    Json::Value document(Json::objectValue);
    document["MacroName"] = "mine";
    for (int i = 0; i < 12; ++i)
        document["Events"].append(Json::Value(Json::objectValue));
    ASSERT_TRUE(writejsonFile(ShootFilePath(user, 0), document));
    // Bullet 5 needs elements 30 to 35, so the twelve events grow to 36. Elements 12 to 29 are
    // filled with null, and MacroName survives the rewrite.
    ASSERT_TRUE(patterns.SaveBullet(0, 5, {1, 2, 3, false, true}));
    const Json::Value saved = readjsonFile(ShootFilePath(user, 0));
    EXPECT_EQ(saved["MacroName"].asString(), "mine");
    ASSERT_EQ(saved["Events"].size(), 36u);
    for (int i = 12; i < 30; ++i)
        EXPECT_TRUE(saved["Events"][i].isNull()) << i;
    EXPECT_EQ(patterns.ShowBullet(0, 5), (RecoilBullet{1, 2, 3, false, true}));
    EXPECT_EQ(patterns.ShowBullet(0, 20), RecoilBullet{}) << "missing elements read as 0 and up";
}

TEST_F(RecoilPatternTest, MissingOrDamagedFilesTakeTheFactoryCopyAndAnUnreadableOneIsNeverWrittenOver)
{
    // Gun 1 gets text that cannot be parsed; EnsureFiles must replace it along with every missing
    // file.
    std::ofstream(ShootFilePath(user, 1)) << "{ not json";
    patterns.EnsureFiles();
    for (int gun = 0; gun < kRecoilGuns; ++gun)
        EXPECT_EQ(bytesOf(ShootFilePath(user, gun)), bytesOf(ShootFilePath(factory, gun))) << gun;

    // Swaps gun 3's file for a folder of the same name by creating the folder beside it and
    // renaming it into place.
    std::filesystem::create_directory(ShootFilePath(user, 3).string() + ".dir");
    std::filesystem::remove(ShootFilePath(user, 3));
    std::filesystem::rename(ShootFilePath(user, 3).string() + ".dir", ShootFilePath(user, 3));
    EXPECT_FALSE(patterns.SaveBullet(3, 0, {1, 1, 1, false, false})) << "a folder in the file's place";
}

TEST_F(RecoilPatternTest, ImportRefusesWhatIsNotAPatternAndExportCopiesTheBytes)
{
    patterns.EnsureFiles();
    const std::string before = bytesOf(ShootFilePath(user, 0));
    const std::filesystem::path bad = root / "bad.shoot";
    std::ofstream(bad) << "[1, 2, 3]";
    // ImportGun returns an empty string on success and an error text on refusal; a JSON array is
    // refused.
    EXPECT_NE(patterns.ImportGun(0, bad), "");
    EXPECT_EQ(bytesOf(ShootFilePath(user, 0)), before) << "a refused import changes nothing";
    EXPECT_EQ(patterns.ImportGun(0, ""), "") << "a cancelled dialog does nothing";

    const std::filesystem::path out = root / "out.shoot";
    EXPECT_EQ(patterns.ExportGun(2, out), "");
    EXPECT_EQ(bytesOf(out), bytesOf(ShootFilePath(user, 2)));
    // Importing the exported file into gun 0 makes gun 0's file byte-equal to it.
    EXPECT_EQ(patterns.ImportGun(0, out), "");
    EXPECT_EQ(bytesOf(ShootFilePath(user, 0)), bytesOf(out));
    // Exporting into a folder that does not exist gives an error text.
    EXPECT_NE(patterns.ExportGun(2, root / "no" / "such" / "folder.shoot"), "");
}

} // namespace
