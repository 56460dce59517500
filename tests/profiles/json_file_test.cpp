#include "profiles/json_file.h"

#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_folder.h"

namespace vantorix {
namespace {

using testing::json;
using testing::readBytes;
using testing::TestFolder;
using testing::writeBytes;

const std::filesystem::path kGolden = std::filesystem::path(VANTORIX_TEST_DATA_DIR) / "profiles" / "styled_writer.json";

// The document behind the golden file: every layout rule of the styled form
// (sorted keys, short and long arrays, nested objects, empty containers,
// escapes) in a few lines.
Json::Value goldenDocument()
{
    Json::Value doc;
    for (int band : {7, 11, 2, -3, -1, 4, 9, 12, 9, 5})
        doc["Curve"].append(band);
    doc["Device"][0]["Light"] = 4;
    doc["Device"][0]["Name"] = "profile \"1\"\\\t";
    doc["Empty"] = Json::Value(Json::arrayValue);
    doc["Flag"] = true;
    for (int n = 1000; n < 1024; ++n)
        doc["Long"].append(n); // too wide for one line within the right margin
    doc["None"] = Json::Value(Json::objectValue);
    doc["Nothing"] = Json::Value();
    return doc;
}

TEST(JsonFileTest, WritesTheStyledFormWithCrLfByteForByte)
{
    TestFolder folder;
    const auto path = folder / "profile.Json";
    ASSERT_TRUE(writejsonFile(path, goldenDocument()));

    const std::string golden = readBytes(kGolden);
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(readBytes(path), golden);
    EXPECT_EQ(jsonFileText(goldenDocument()), golden);
    EXPECT_EQ(readjsonFile(kGolden), goldenDocument());
}

TEST(JsonFileTest, EndsWithExactlyOneLineEnd)
{
    const std::string text = jsonFileText(json(R"({"a":1})"));
    EXPECT_EQ(text, "{\r\n   \"a\" : 1\r\n}\r\n");
}

TEST(JsonFileTest, ReadsCommentsAndKeepsThemOnRewrite)
{
    TestFolder folder;
    const auto path = folder / "commented.Json";
    writeBytes(path, "// factory settings\r\n{\r\n   /* lighting */\r\n   \"Light\" : 4, // brightest\r\n"
                     "   \"Speed\" : 2\r\n}\r\n");

    const Json::Value doc = readjsonFile(path);
    ASSERT_TRUE(doc.isObject());
    EXPECT_EQ(doc["Light"].asInt(), 4);
    EXPECT_EQ(doc["Speed"].asInt(), 2);

    ASSERT_TRUE(writejsonFile(path, doc));
    const std::string rewritten = readBytes(path);
    EXPECT_NE(rewritten.find("// factory settings"), std::string::npos);
    EXPECT_NE(rewritten.find("/* lighting */"), std::string::npos);
    EXPECT_NE(rewritten.find("// brightest"), std::string::npos);
    EXPECT_EQ(readjsonFile(path), doc);
}

TEST(JsonFileTest, UnreadableOrBrokenFilesReadAsNull)
{
    TestFolder folder;
    writeBytes(folder / "empty.Json", "");
    writeBytes(folder / "broken.Json", "{ \"Device\" : [ ");
    writeBytes(folder / "text.Json", "not json at all");
    std::filesystem::create_directory(folder / "folder.Json");
    ASSERT_EQ(::mkfifo((folder / "fifo.Json").c_str(), 0600), 0);

    // The FIFO has no writer: a reader that opened it blocking would hang here.
    for (const char* name : {"missing.Json", "empty.Json", "broken.Json", "text.Json", "folder.Json", "fifo.Json"})
        EXPECT_TRUE(readjsonFile(folder / name).isNull()) << name;
    EXPECT_TRUE(readjsonFile("").isNull());
}

TEST(JsonFileTest, RefusesDocumentsAboveTheSizeLimit)
{
    TestFolder folder;
    // "{}" padded with white space to exactly the limit, then one byte more.
    std::string text = "{}";
    text.resize(kMaxJsonFileBytes, ' ');
    writeBytes(folder / "limit.Json", text);
    text += ' ';
    writeBytes(folder / "over.Json", text);

    EXPECT_TRUE(readjsonFile(folder / "limit.Json").isObject());
    EXPECT_TRUE(readjsonFile(folder / "over.Json").isNull());
    EXPECT_TRUE(parseJsonText(text).isNull());
}

TEST(JsonFileTest, RefusesDocumentsNestedTooDeep)
{
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(parseJsonText(nested(kMaxJsonDepth)).isArray());
    EXPECT_TRUE(parseJsonText(nested(kMaxJsonDepth + 1)).isNull());
    EXPECT_TRUE(parseJsonText(nested(100000)).isNull());
}

class JsonWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeBytes(m_path, m_old);
    }
    void TearDown() override { setJsonCommitHookForTesting(nullptr); }

    // No temporary file may be left behind by a write that returned.
    bool onlyTheTargetIsLeft() const
    {
        return std::distance(std::filesystem::directory_iterator(m_folder.path()),
                             std::filesystem::directory_iterator()) == 1;
    }

    TestFolder m_folder;
    const std::filesystem::path m_path = m_folder / "profile.Json";
    const std::string m_old = jsonFileText(json(R"({"profilename":"old","Device":[{"Light":1}]})"));
    const Json::Value m_new = json(R"({"profilename":"new","Device":[{"Light":4}]})");
};

TEST_F(JsonWriteTest, ReplacesTheOldFileWhole)
{
    ASSERT_TRUE(writejsonFile(m_path, m_new));
    EXPECT_EQ(readjsonFile(m_path), m_new);
    EXPECT_TRUE(onlyTheTargetIsLeft());
}

TEST_F(JsonWriteTest, AnAbandonedWriteLeavesTheOldFile)
{
    setJsonCommitHookForTesting([](const std::filesystem::path& temporary, const std::filesystem::path&) {
        // The new text is complete on disk before the old file is replaced.
        return readjsonFile(temporary)["profilename"].asString() != "new";
    });
    EXPECT_FALSE(writejsonFile(m_path, m_new));
    EXPECT_EQ(readBytes(m_path), m_old);
    EXPECT_TRUE(onlyTheTargetIsLeft());
}

// Dies between writing the new text and replacing the old file.
[[noreturn]] void crashBeforeRename(const std::filesystem::path& path, const Json::Value& value)
{
    setJsonCommitHookForTesting([](const std::filesystem::path&, const std::filesystem::path&) -> bool { ::_exit(7); });
    writejsonFile(path, value);
    ::_exit(0);
}

// Writes while no file may grow beyond a few bytes, as on a full disk; exits
// 0 when the write reported its failure.
[[noreturn]] void writeOnAFullDisk(const std::filesystem::path& path, const Json::Value& value)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 16;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(writejsonFile(path, value) ? 1 : 0);
}

TEST_F(JsonWriteTest, ACrashBeforeTheRenameLeavesTheOldFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(crashBeforeRename(m_path, m_new), ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(readBytes(m_path), m_old);
}

TEST_F(JsonWriteTest, AFailedWriteLeavesTheOldFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(writeOnAFullDisk(m_path, m_new), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readBytes(m_path), m_old);
    EXPECT_TRUE(onlyTheTargetIsLeft());
}

TEST_F(JsonWriteTest, AMissingFolderFailsWithoutCreatingAnything)
{
    EXPECT_FALSE(writejsonFile(m_folder / "absent" / "profile.Json", m_new));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "absent"));
    EXPECT_FALSE(writejsonFile("", m_new));
}

TEST_F(JsonWriteTest, KeepsPermissionsAndWritesThroughLinks)
{
    ASSERT_EQ(::chmod(m_path.c_str(), 0640), 0);
    const auto link = m_folder / "link.Json";
    std::filesystem::create_symlink(m_path.filename(), link);

    ASSERT_TRUE(writejsonFile(link, m_new));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readjsonFile(m_path), m_new);
    struct stat info {};
    ASSERT_EQ(::stat(m_path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

} // namespace
} // namespace vantorix
