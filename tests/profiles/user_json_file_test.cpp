/*
 * Tests readUserJsonFile and setAsideUnreadableFile in a fresh folder, with FileProblemRecorder
 * collecting the problems the reader reports. A missing file reads as null with no report, and a
 * parseable file returns its document. An unparseable file is renamed beside itself to a ".bad-"
 * name and reported once as SetAside. A file that cannot be renamed stays where it is, is reported
 * as Unreadable, and reads as nullopt.
 */
#include "profiles/user_json_file.h"

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "file_problem_recorder.h"
#include "profiles/json_file.h"
#include "test_folder.h"

namespace vantorix {
namespace {

using testing::FileProblemRecorder;
using testing::readBytes;
using testing::TestFolder;
using testing::writeBytes;

class UserJsonFileTest : public ::testing::Test {
protected:
    TestFolder m_folder;
    FileProblemRecorder m_problems;
    // This member is declared after m_folder because members are initialised in declaration order,
    // so the folder must exist first.
    const std::filesystem::path m_path = m_folder / "p1.Json";
};

TEST_F(UserJsonFileTest, ReadableAndMissingFilesAreLeftAloneSilently)
{
    EXPECT_EQ(readUserJsonFile(m_path), Json::Value());
    EXPECT_FALSE(std::filesystem::exists(m_path));

    writeBytes(m_path, R"({"profilename":"Game"})");
    EXPECT_EQ(readUserJsonFile(m_path)->get("profilename", "").asString(), "Game");
    EXPECT_TRUE(m_problems.take().empty());
}

TEST_F(UserJsonFileTest, AnUnreadableFileIsSetAsideWholeAndReportedOnce)
{
    // The reader rejects this document because 1e400 is beyond the range of a double, even though
    // the text is well-formed JSON syntax.
    const std::string broken = R"({"profilename":"Game","b":1e400})";
    writeBytes(m_path, broken);

    EXPECT_EQ(readUserJsonFile(m_path), Json::Value());
    const auto reports = m_problems.take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].problem, FileProblem::SetAside);
    EXPECT_EQ(reports[0].file, m_path);
    EXPECT_EQ(reports[0].setAsideAs.parent_path(), m_folder.path());
    // The set-aside name is the original name followed by ".bad-", eight digits, a dash and six
    // digits.
    EXPECT_TRUE(std::regex_match(reports[0].setAsideAs.filename().string(),
                                 std::regex(R"(p1\.Json\.bad-\d{8}-\d{6})")))
        << reports[0].setAsideAs;
    EXPECT_EQ(readBytes(reports[0].setAsideAs), broken);
    EXPECT_FALSE(std::filesystem::exists(m_path));

    // Once aside, the file reads as missing: nothing more to tell.
    EXPECT_EQ(readUserJsonFile(m_path), Json::Value());
    EXPECT_TRUE(m_problems.take().empty());
}

// Three set-asides of one path run back to back and can fall within the same second. Each must
// still get its own name and keep its own bytes.
TEST_F(UserJsonFileTest, AnEarlierSetAsideCopyIsNeverReplaced)
{
    std::vector<std::filesystem::path> asides;
    for (const char* bytes : {"first", "second", "third"}) {
        writeBytes(m_path, bytes);
        asides.push_back(setAsideUnreadableFile(m_path));
        ASSERT_FALSE(asides.back().empty());
    }
    EXPECT_EQ(readBytes(asides[0]), "first");
    EXPECT_EQ(readBytes(asides[1]), "second");
    EXPECT_EQ(readBytes(asides[2]), "third");
}

// 245 bytes plus ".Json" make 250, and the set-aside suffix pushes the new name past the folder's
// limit, so the rename fails.
TEST_F(UserJsonFileTest, AFileThatCannotBeSetAsideIsLeftAsItIs)
{
    // The set-aside name would pass the longest name a folder can hold.
    const auto longName = m_folder / (std::string(245, 'p') + ".Json");
    writeBytes(longName, "garbage");

    // nullopt, unlike a null document, means the file exists but could be neither read nor moved.
    EXPECT_EQ(readUserJsonFile(longName), std::nullopt);
    EXPECT_EQ(readBytes(longName), "garbage");
    const auto reports = m_problems.take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].problem, FileProblem::Unreadable);
    EXPECT_EQ(reports[0].file, longName);
}

} // namespace
} // namespace vantorix
