#include "profiles/json_file.h"

#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_problem_recorder.h"
#include "profiles/json_temporaries.h"
#include "test_folder.h"
#include "test_locations.h"

namespace vantorix {
namespace {

using testing::FileProblemRecorder;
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

// Found by fuzzing: a line comment ending in blanks made the rewrite put the
// next value, or the closing bracket, inside the comment, so the file saved
// from a document that read well no longer read.
TEST(JsonFileTest, CommentsEndingInBlanksSurviveARewrite)
{
    TestFolder folder;
    const auto path = folder / "blanks.Json";
    writeBytes(path, "{\r\n   \"Curve\" : [ 1, // after one  \r\n      2 // last one\t \r\n   ],\r\n"
                     "   \"Name\" : \"x\" // last member \r\n}\r\n");

    const Json::Value doc = readjsonFile(path);
    ASSERT_TRUE(doc.isObject());
    ASSERT_TRUE(writejsonFile(path, doc));
    EXPECT_EQ(readjsonFile(path), doc) << readBytes(path);
    EXPECT_NE(readBytes(path).find("// after one\r\n"), std::string::npos);
}

TEST(JsonFileTest, TellsMissingFilesFromFilesThatCannotBeRead)
{
    using enum JsonFileState;
    struct Case {
        const char* name;
        std::string bytes;
        JsonFileState state;
    };
    const Case cases[] = {
        {"empty.Json", "", Missing},
        {"null.Json", "null", Read},
        {"comment_after.Json", "{\"a\":1}\r\n// kept\r\n", Read},
        {"named.Json", "{\"a\":\"\xe5\x90\x8d \xf0\x9f\x8e\xae\"}", Read},
        {"broken.Json", "{ \"Device\" : [ ", Unreadable},
        {"huge_number.Json", R"({"a":1,"b":1e400})", Unreadable},
        {"lone_surrogate.Json", R"({"a":1,"b":"\ud800"})", Unreadable},
        {"lone_low_surrogate.Json", R"({"a":1,"b":"\udc00"})", Unreadable},
        {"surrogate_pair.Json", R"({"a":"\ud83c\udfae"})", Read},
        {"latin1.Json", "{\"a\":\"caf\xe9\"}", Unreadable},
        {"overlong.Json", "{\"a\":\"\xc0\xaf\"}", Unreadable},
        {"surrogate_bytes.Json", "{\"a\":\"\xed\xa0\x80\"}", Unreadable},
        {"broken_in_comment.Json", "// \xff\r\n{\"a\":1}", Unreadable},
        {"trailing_text.Json", "{\"a\":1} and more", Unreadable},
        // Block comments without an end, as a file cut off inside one leaves
        // them (found by fuzzing: they read, and their rewrite did not).
        {"comment_cut_at_slash.Json", "{\"a\":1}\r\n/* see http:/", Unreadable},
        {"comment_opener_only.Json", "2/*/", Unreadable},
        {"comment_closed.Json", "2/**/", Read},
        {"two_documents.Json", "{\"a\":1}{\"b\":2}", Unreadable},
        {"trailing_zeros.Json", std::string("{\"a\":1}\0\0\0", 10), Unreadable},
        {"zero_then_text.Json", std::string("{\"a\":1}\0{\"b\":2}", 15), Unreadable},
    };
    TestFolder folder;
    for (const Case& c : cases)
        writeBytes(folder / c.name, c.bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonFileContent content = readJsonFileContent(folder / c.name);
        EXPECT_EQ(content.state, c.state);
        if (c.state != Read) {
            EXPECT_TRUE(content.document.isNull());
        }
        // Texts and files follow one set of rules.
        EXPECT_EQ(parseJsonText(c.bytes), content.document);
    }
}

TEST(JsonFileTest, OnlyRegularFilesAreRead)
{
    TestFolder folder;
    std::filesystem::create_directory(folder / "folder.Json");
    ASSERT_EQ(::mkfifo((folder / "fifo.Json").c_str(), 0600), 0);

    // The FIFO has no writer: a reader that opened it blocking would hang here.
    EXPECT_EQ(readJsonFileContent(folder / "fifo.Json").state, JsonFileState::Unreadable);
    EXPECT_EQ(readJsonFileContent(folder / "folder.Json").state, JsonFileState::Unreadable);
    EXPECT_EQ(readJsonFileContent(folder / "missing.Json").state, JsonFileState::Missing);
    EXPECT_EQ(readJsonFileContent(folder / "missing" / "below.Json").state, JsonFileState::Missing);
    EXPECT_EQ(readJsonFileContent("").state, JsonFileState::Missing);
    EXPECT_TRUE(readjsonFile(folder / "fifo.Json").isNull());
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
    EXPECT_EQ(readJsonFileContent(folder / "over.Json").state, JsonFileState::Unreadable);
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

    long fileCount() const
    {
        return std::distance(std::filesystem::directory_iterator(m_folder.path()),
                             std::filesystem::directory_iterator());
    }
    // No temporary file may be left behind by a write that returned.
    bool onlyTheTargetIsLeft() const { return fileCount() == 1; }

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

// Runs `body` in a forked child and returns its wait status. Not a death
// test: the thread-safe death-test style re-runs the whole test in the child,
// which would then write into a fresh folder of its own.
template <typename Body>
int statusOfChild(Body body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A process id that ran here and is gone.
pid_t deadProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(JsonWriteTest, AKilledSaveLeavesTheOldFileAndTheNextSaveRemovesItsTemporary)
{
    const int status = statusOfChild([this] {
        // Killed between writing the new text and replacing the old file.
        setJsonCommitHookForTesting([](const std::filesystem::path&, const std::filesystem::path&) -> bool {
            ::raise(SIGKILL);
            return true;
        });
        writejsonFile(m_path, m_new);
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(readBytes(m_path), m_old);
    EXPECT_EQ(fileCount(), 2); // the old file and the killed save's complete text

    ASSERT_TRUE(writejsonFile(m_path, m_new));
    EXPECT_EQ(readjsonFile(m_path), m_new);
    EXPECT_TRUE(onlyTheTargetIsLeft());
}

TEST_F(JsonWriteTest, AFailedWriteLeavesTheOldFile)
{
    // Writes while no file may grow beyond a few bytes, as on a full disk.
    const int status = statusOfChild([this] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 16;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(writejsonFile(m_path, m_new) ? 1 : 0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not report its failure";
    EXPECT_EQ(readBytes(m_path), m_old);
    EXPECT_TRUE(onlyTheTargetIsLeft());
}

TEST_F(JsonWriteTest, OnlyStaleTemporariesOfOurNamingAreRemoved)
{
    const pid_t me = ::getpid();
    const pid_t gone = deadProcess();
    const auto ours = [&](pid_t pid, unsigned counter) {
        return jsonTemporaryPath(m_path, pid, counter).filename().string();
    };
    const auto anHourAgo = std::filesystem::file_time_type::clock::now() - kStaleTemporaryAge - std::chrono::minutes(1);
    struct Case {
        std::string name;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {ours(me, 900), false, false}, // a save in flight on another thread
        {ours(me, 901), true, true},
        {ours(gone, 0), false, true},
        {".other.Json." + std::to_string(gone) + ".3.tmp", false, true},
        {".profile.Json.tmp", true, false},
        {"profile.Json." + std::to_string(gone) + ".0.tmp", true, false},
        {".profile.Json.x.0.tmp", true, false},
        {ours(gone, 0) + ".keep", true, false},
        {"notes.tmp", true, false},
    };
    for (const Case& c : cases) {
        writeBytes(m_folder / c.name, "{}");
        if (c.old)
            std::filesystem::last_write_time(m_folder / c.name, anHourAgo);
    }
    // Names of ours that are not files are left too.
    const auto folderLike = ours(gone, 1);
    const auto linkLike = ours(gone, 2);
    std::filesystem::create_directory(m_folder / folderLike);
    std::filesystem::create_symlink(m_path.filename(), m_folder / linkLike);

    ASSERT_TRUE(writejsonFile(m_path, m_new));
    for (const Case& c : cases)
        EXPECT_NE(std::filesystem::exists(m_folder / c.name), c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / folderLike));
    EXPECT_TRUE(std::filesystem::is_symlink(m_folder / linkLike));
}

TEST_F(JsonWriteTest, AFailedSaveIsReportedAndASuccessfulOneIsNot)
{
    FileProblemRecorder problems;
    ASSERT_TRUE(writejsonFile(m_path, m_new));
    EXPECT_TRUE(problems.take().empty());

    // A folder where the file should be cannot be replaced, not even by root.
    const auto taken = m_folder / "taken.Json";
    std::filesystem::create_directory(taken);
    const auto absent = m_folder / "absent" / "profile.Json";
    EXPECT_FALSE(writejsonFile(taken, m_new));
    EXPECT_FALSE(writejsonFile(absent, m_new));
    const auto reports = problems.take();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].problem, FileProblem::SaveFailed);
    EXPECT_EQ(reports[0].file, taken);
    EXPECT_EQ(reports[1].problem, FileProblem::SaveFailed);
    EXPECT_EQ(reports[1].file, absent);
    EXPECT_TRUE(std::filesystem::is_directory(taken));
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
