/*
 * Tests AudioStyleSet, its JSON form and AudioDocument, which keeps a user copy of the audio file
 * next to a default copy. The style-set tests show the key layout: name keys are numbered from 1
 * (nStyleName1 is names[0]), while colour keys are numbered from 0 (nStyleG2 is colours[2].green).
 * The document tests run in a temporary directory and count file problems through a sink. They
 * check seeding from the default, rewriting only the style section, restoring defaults, and
 * setting an unreadable user file aside.
 */
#include "lighting/audio_document.h"
#include "lighting/audio_style_set.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "profiles/file_problems.h"
#include "profiles/json_file.h"

namespace vantorix {
namespace {

AudioStyleSet setWith(std::uint8_t selected, Rgb colour)
{
    AudioStyleSet set;
    set.selected = selected;
    // An out-of-range selection stores the colour in slot 0, which is the slot the block is
    // expected to send in that case.
    set.colours[selected < AudioStyleSet::kStyles ? selected : 0] = colour;
    return set;
}

TEST(AudioStyleSet, StyleColourSentToTheCompanion)
{
    struct Row {
        const char* what;
        AudioStyleSet set;
        std::array<std::int32_t, 3> sent;
    };
    // Only a green of 0 is changed: {9, 0, 4} goes out as {9, 1, 4}, and all zeros go out as {0,
    // 1, 0}.
    const Row rows[] = {
        {"green 0 is sent as 1", setWith(1, {9, 0, 4}), {9, 1, 4}},
        {"all zero: only green becomes 1", setWith(0, {0, 0, 0}), {0, 1, 0}},
        {"other colours unchanged", setWith(3, {2, 5, 9}), {2, 5, 9}},
        {"selection out of range sends group 1", setWith(7, {3, 3, 3}), {3, 3, 3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto block = styleColourBlock(row.set);
        EXPECT_EQ(block[0], row.sent[0]);
        EXPECT_EQ(block[1], row.sent[1]);
        EXPECT_EQ(block[2], row.sent[2]);
        // Every entry after the first three must stay 0.
        for (std::size_t i = 3; i < block.size(); ++i)
            EXPECT_EQ(block[i], 0);
    }
}

TEST(AudioStyleSet, ReadsAndWritesEveryKey)
{
    AudioStyleSet set;
    set.selected = 2;
    set.names = {"a", "第二组", "c", "d"};
    set.colours = {Rgb{1, 2, 3}, Rgb{4, 5, 6}, Rgb{7, 8, 9}, Rgb{9, 0, 9}};
    Json::Value document(Json::objectValue);
    document["Other"] = 5;
    WriteAudioStyleSet(set, document);
    // Seventeen keys: the selection, four names and twelve colour channels. colours[2] is {7, 8,
    // 9}, so nStyleG2 reads 8, and names[3] is "d", so nStyleName4 reads "d". Writing must leave
    // the unrelated "Other" member in place.
    EXPECT_EQ(document["AudioLightInfo"].size(), 17u);
    EXPECT_EQ(document["AudioLightInfo"]["nStyleG2"].asInt(), 8);
    EXPECT_EQ(document["AudioLightInfo"]["nStyleName4"].asString(), "d");
    EXPECT_EQ(document["Other"].asInt(), 5);
    EXPECT_EQ(ReadAudioStyleSet(document), set);
}

TEST(AudioStyleSet, WritingReplacesADocumentOfAnotherType)
{
    // A scalar, an array or a string-valued AudioLightInfo is replaced by an object when written,
    // so the selection then reads back.
    for (const char* text : {"5", "[1, 2]", "{\"AudioLightInfo\": \"text\"}"}) {
        SCOPED_TRACE(text);
        Json::Value document = parseJsonText(text);
        AudioStyleSet set;
        set.selected = 3;
        WriteAudioStyleSet(set, document);
        EXPECT_EQ(ReadAudioStyleSet(document).selected, 3);
    }
}

TEST(AudioStyleSet, MissingInfoReadsAsEmptyNamesAndZeros)
{
    // A null, empty, scalar or array document, or a non-object AudioLightInfo, reads as a
    // default-constructed set.
    for (const char* text : {"null", "{}", "{\"AudioLightInfo\": 3}", "[1]"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ReadAudioStyleSet(parseJsonText(text)), AudioStyleSet{});
    }
    // A key of the wrong type reads as its empty value.
    const AudioStyleSet partial = ReadAudioStyleSet(parseJsonText(
        R"({"AudioLightInfo": {"nStyleR1": "x", "nStyleName2": 4, "nStyleB3": 7, "nStyleG0": 1e30,
            "nStyleG2": 2.5, "nStyleR2": 258}})"));
    EXPECT_EQ(partial.colours[1].red, 0);
    EXPECT_EQ(partial.names[1], "");
    EXPECT_EQ(partial.colours[3].blue, 7);
    // 1e30 does not fit an int, and 2.5 is not a whole number; both read as 0.
    EXPECT_EQ(partial.colours[0].green, 0); // too large to convert, not a crash
    EXPECT_EQ(partial.colours[2].green, 0);
    // 258 keeps its low byte, 258 - 256 = 2.
    EXPECT_EQ(partial.colours[2].red, 2); // cut to a byte
}

// The name for a group comes from its index: 0 gives the first name and 3 the fourth.
TEST(AudioStyleSet, DefaultNamesByGroup)
{
    EXPECT_EQ(defaultStyleName(0), "第一组");
    EXPECT_EQ(defaultStyleName(3), "第四组");
}

class AudioDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name make each test's directory unique. The remove_all clears
        // any directory left over from an earlier run.
        root = std::filesystem::temp_directory_path()
               / ("vantorix-audio-document-" + std::to_string(::getpid()) + "-"
                  + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "default");
        // Counts every reported file problem, so a test can check that exactly one was raised, or
        // none.
        setFileProblemSink([this](const FileProblemReport&) { ++problems; });
        // The default file keeps AudioLightInfo under "Device". nStyleR1 set to 9 lands in
        // colours[1].red.
        write(defaultFile(), R"({"Device": {"AudioLightInfo": {"nAudioStyle": 1, "nStyleG1": 0, "nStyleR1": 9}}})");
    }
    void TearDown() override
    {
        setFileProblemSink(nullptr);
        std::filesystem::remove_all(root);
    }
    static void write(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // The user file sits two directories deeper than the default file, so loading must create
    // those directories when it seeds the user copy.
    std::filesystem::path userFile() const { return root / "user" / "Vantorix" / "AudioFile.json"; }
    std::filesystem::path defaultFile() const { return root / "default" / "AudioFile.json"; }

    std::filesystem::path root;
    int problems = 0;
};

TEST_F(AudioDocumentTest, MissingUserCopyIsSeededFromTheDefault)
{
    AudioDocument document(userFile(), defaultFile());
    document.LoadAudioDocument();
    EXPECT_EQ(document.styles().selected, 1);
    EXPECT_EQ(document.styles().colours[1].red, 9);
    // Seeding copies the default into the user path without reporting a problem.
    EXPECT_EQ(readjsonFile(userFile()), readjsonFile(defaultFile()));
    EXPECT_EQ(problems, 0);
}

TEST_F(AudioDocumentTest, UserCopyWinsAndKeepsItsOtherMembers)
{
    write(userFile(), R"({"Extra": true, "Device": {"AudioLightInfo": {"nAudioStyle": 3}}})");
    AudioDocument document(userFile(), defaultFile());
    document.LoadAudioDocument();
    EXPECT_EQ(document.styles().selected, 3);

    AudioStyleSet edited = document.styles();
    edited.names[0] = "mine";
    // Writing replaces only the style section: the user file's "Extra" member must survive.
    // names[0] is stored as nStyleName1.
    ASSERT_TRUE(document.WriteAudioStyleSet(edited));
    const Json::Value file = readjsonFile(userFile());
    EXPECT_TRUE(file["Extra"].asBool());
    EXPECT_EQ(file["Device"]["AudioLightInfo"]["nStyleName1"].asString(), "mine");

    // Restoring makes the user file match the default file again and reloads the selection from
    // it.
    document.RestoreAudioDefaults();
    EXPECT_EQ(document.styles().selected, 1);
    EXPECT_EQ(readjsonFile(userFile()), readjsonFile(defaultFile()));
}

TEST_F(AudioDocumentTest, UnreadableUserCopyIsSetAsideNotOverwritten)
{
    write(userFile(), "{ broken");
    AudioDocument document(userFile(), defaultFile());
    document.LoadAudioDocument();
    EXPECT_EQ(document.styles().selected, 1); // the defaults
    EXPECT_EQ(problems, 1);
    int setAside = 0;
    // The broken file is renamed with a ".bad-" suffix rather than overwritten; exactly one such
    // file must exist.
    for (const auto& entry : std::filesystem::directory_iterator(userFile().parent_path()))
        setAside += entry.path().filename().string().starts_with("AudioFile.json.bad-") ? 1 : 0;
    EXPECT_EQ(setAside, 1);
}

} // namespace
} // namespace vantorix
