// Every reader of the user's files against every kind of bad file:
// truncated, of the wrong type, nested too deep, too large, not UTF-8. Each
// must refuse it, say so the way the program tells the user, and keep the
// bytes: either left where they are, or in the "<name>.bad-<time>" copy
// where the program sets an unreadable file aside.

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lighting/audio_document.h"
#include "lighting/colour_options.h"
#include "macros/macro_file.h"
#include "macros/macro_library.h"
#include "macros/macro_list.h"
#include "macros/recoil_pattern.h"
#include "online/last_check_file.h"
#include "profiles/basic_profiledata.h"
#include "profiles/file_problem_recorder.h"
#include "profiles/json_file.h"
#include "profiles/language_list.h"
#include "profiles/profile_list.h"
#include "profiles/profile_list_file.h"
#include "profiles/test_folder.h"
#include "screen/frame_store.h"
#include "screen/screen_frame.h"

namespace vantorix::stress {
namespace {

using testing::FileProblemRecorder;
using testing::json;
using testing::readBytes;
using testing::TestFolder;
using testing::writeBytes;

std::filesystem::path data(const std::filesystem::path& root)
{
    return root / "data";
}

std::filesystem::path defaults(const std::filesystem::path& root)
{
    return root / "defaults";
}

// What the program does with a file it refuses.
enum class Refusal {
    SetAside, // moved to "<name>.bad-<time>", the user told, the defaults used
    Kept,     // left where it is, byte for byte
};

// One reader of the user's files.
struct ReaderRow {
    std::string_view name;
    std::string_view file; // in the data folder
    Refusal refusal;
    // What a Kept file makes the program tell the user through the file
    // problem path; nothing where the reader's caller shows the refusal
    // itself (a status) or the file is data that comes with the program.
    std::optional<FileProblem> keptReport;
    // Writes a file the reader takes, through the program's writer, and the
    // default copies the reader falls back on.
    void (*writeGood)(const std::filesystem::path& root);
    // Runs the reader and what the program does right after it (a save, a
    // copy of the defaults); true when the reader took nothing of the file.
    bool (*refuses)(const std::filesystem::path& root);
};

// Failing cases name the reader, not its bytes.
void PrintTo(const ReaderRow& row, std::ostream* out)
{
    *out << row.name;
}

void writeDocument(const std::filesystem::path& path, std::string_view text)
{
    ASSERT_TRUE(writejsonFile(path, json(text)));
}

// Profile: the device object; a refused file gives the default one, which
// is then written in the file's place.
void goodProfile(const std::filesystem::path& root)
{
    writeDocument(defaults(root) / "Pad.Json", R"({"Device":[{"Mark":"default"}]})");
    writeDocument(data(root) / "P1.Json", R"({"Device":[{"Mark":"mine","LightInfo":{"Mode":3}}]})");
}

bool profileRefuses(const std::filesystem::path& root)
{
    CBasicProfiledata profile;
    profile.setDefaultPath(defaults(root) / "Pad.Json");
    profile.setProfilePath(data(root) / "P1.Json");
    const std::string mark = profile.LoadDeviceObject(data(root) / "P1.Json")["Mark"].asString();
    profile.SaveCurrent();
    return mark == "default";
}

// Profile list: a refused list is made again with "profile1".
void goodProfileList(const std::filesystem::path& root)
{
    writeDocument(defaults(root) / "Pad.Json", R"({"Device":[{"Mark":"default"}]})");
    writeDocument(data(root) / kProfileListFileName,
                  R"({"profilelist":[{"profilename":"Game","profileUUID":"G1"}],"profileselect":0})");
}

bool profileListRefuses(const std::filesystem::path& root)
{
    ProfileList list(data(root), defaults(root) / "Pad.Json");
    return !list.Load() || list.names() != std::vector<std::string>{"Game"};
}

// Macro list: refused, the library will not add, rename or delete.
void goodMacroList(const std::filesystem::path& root)
{
    writeDocument(data(root) / kMacroListFileName, R"({"MacroInfo":[{"MacroName":"Reload","Guid":"M1"}]})");
}

bool macroListRefuses(const std::filesystem::path& root)
{
    MacroLibrary library(data(root));
    const bool loaded = library.Load();
    const MacroLibrary::AddStatus added = library.Add().status;
    return !loaded && added == MacroLibrary::AddStatus::Unreadable;
}

// Macro file: a refused file holds no events.
void goodMacroFile(const std::filesystem::path& root)
{
    writeDocument(data(root) / "M1.mac", R"({"MacroName":"Reload","Guid":"M1","Version":64,
        "Events":[{"Action":"down","Button":4,"Delay":"10","Type":1}]})");
}

bool macroFileRefuses(const std::filesystem::path& root)
{
    const std::optional<MacroEvents> events = ReadMacroEvents(data(root), "M1");
    return events && events->empty();
}

// Recoil: the user's pattern of gun 0, and the factory copies.
constexpr RecoilBullet kMyBullet{5, 6, 70, true, false};
constexpr RecoilBullet kFactoryBullet{1, 2, 30, false, true};

void writePattern(const std::filesystem::path& file, const RecoilBullet& bullet)
{
    Json::Value pattern(Json::objectValue);
    for (int b = 0; b < kRecoilBullets; ++b)
        WriteBullet(pattern, b, bullet);
    ASSERT_TRUE(writejsonFile(file, pattern));
}

void goodRecoil(const std::filesystem::path& root)
{
    for (int gun = 0; gun < kRecoilGuns; ++gun)
        writePattern(ShootFilePath(defaults(root), gun), kFactoryBullet);
    for (int gun = 0; gun < kRecoilGuns; ++gun)
        writePattern(ShootFilePath(data(root), gun), kMyBullet);
}

// Opening the recoil page: a refused file is replaced by the factory copy.
bool recoilPageRefuses(const std::filesystem::path& root)
{
    RecoilPatterns patterns(data(root), defaults(root));
    patterns.EnsureFiles();
    return patterns.ShowBullet(0, 0) != kMyBullet;
}

// Saving a bullet into a refused file: not saved.
bool recoilSaveRefuses(const std::filesystem::path& root)
{
    RecoilPatterns patterns(data(root), defaults(root));
    return patterns.ShowBullet(0, 0) != kMyBullet && !patterns.SaveBullet(0, 3, kFactoryBullet);
}

// Frame list and frame: a refused file gives nothing (no default copy here).
void goodFrameList(const std::filesystem::path& root)
{
    ASSERT_TRUE(FrameStore(data(root), defaults(root)).writeList(0, {"Mine"}));
}

bool frameListRefuses(const std::filesystem::path& root)
{
    return FrameStore(data(root), defaults(root)).readList(0) != std::vector<std::string>{"Mine"};
}

constexpr PixelColour kFrameColour{0, 0, 255};

void goodFrame(const std::filesystem::path& root)
{
    ASSERT_TRUE(FrameStore(data(root), defaults(root)).writeFrame("F1", ScreenFrame(8, 4, kFrameColour)));
}

bool frameRefuses(const std::filesystem::path& root)
{
    const std::optional<ScreenFrame> frame = FrameStore(data(root), defaults(root)).readFrame("F1", 8, 4);
    return !frame || frame->cell(0, 0).colour != kFrameColour;
}

// Audio style set: a refused user copy is seeded again from the default.
void goodAudio(const std::filesystem::path& root)
{
    writeDocument(defaults(root) / AudioDocument::kFileName, R"({"Device":{"AudioLightInfo":{"nAudioStyle":3}}})");
    writeDocument(data(root) / AudioDocument::kFileName, R"({"Device":{"AudioLightInfo":{"nAudioStyle":2}}})");
}

bool audioRefuses(const std::filesystem::path& root)
{
    AudioDocument document(data(root) / AudioDocument::kFileName, defaults(root) / AudioDocument::kFileName);
    document.LoadAudioDocument();
    return document.styles().selected == 3;
}

// Colour options: a refused file is replaced by the default copy.
void goodColours(const std::filesystem::path& root)
{
    writeDocument(defaults(root) / ColourOptionFile::kFileName, R"({"coloroptioninfo":{}})");
    const std::array<std::optional<std::uint32_t>, ColourOptionFile::kPresetCount> colours{0xFF102030u};
    ASSERT_TRUE(ColourOptionFile(data(root), defaults(root)).savePresets(colours, 5));
}

bool coloursRefuse(const std::filesystem::path& root)
{
    return ColourOptionFile(data(root), defaults(root)).load().presetIndex != 5;
}

// Last update check: a refused file gives today, which is then stored.
void goodLastCheck(const std::filesystem::path& root)
{
    ASSERT_TRUE(LastCheckFile(data(root)).store("2026-1-1"));
}

bool lastCheckRefuses(const std::filesystem::path& root)
{
    return LastCheckFile(data(root)).readOrStart("2026-12-14") == "2026-12-14";
}

// Language list: comes with the program; a refused one gives English alone.
void goodLanguages(const std::filesystem::path& root)
{
    writeDocument(data(root) / kLanguageConfigFile,
                  R"({"Language":[{"Language_ID":530,"Language_name":"fr","Language_file":"lan_fr.xml",
                      "Language_text":"Language_fr_text"}]})");
}

bool languagesRefuse(const std::filesystem::path& root)
{
    const LanguageList list = LanguageList::read(data(root) / kLanguageConfigFile);
    return !list.indexOfId(530);
}

const ReaderRow kReaders[] = {
    {"profile", "P1.Json", Refusal::SetAside, {}, goodProfile, profileRefuses},
    {"profile_list", kProfileListFileName, Refusal::SetAside, {}, goodProfileList, profileListRefuses},
    {"macro_list", kMacroListFileName, Refusal::Kept, {}, goodMacroList, macroListRefuses},
    {"macro_file", "M1.mac", Refusal::SetAside, {}, goodMacroFile, macroFileRefuses},
    {"recoil_page", "ShootData_0.Shoot", Refusal::SetAside, {}, goodRecoil, recoilPageRefuses},
    {"recoil_save", "ShootData_0.Shoot", Refusal::Kept, FileProblem::SaveFailed, goodRecoil, recoilSaveRefuses},
    {"frame_list", "ScreenFrame1.json", Refusal::SetAside, {}, goodFrameList, frameListRefuses},
    {"frame", "F1.json", Refusal::SetAside, {}, goodFrame, frameRefuses},
    {"audio_styles", AudioDocument::kFileName, Refusal::SetAside, {}, goodAudio, audioRefuses},
    {"colour_options", ColourOptionFile::kFileName, Refusal::SetAside, {}, goodColours, coloursRefuse},
    {"last_check", LastCheckFile::kFileName, Refusal::SetAside, {}, goodLastCheck, lastCheckRefuses},
    {"language_list", kLanguageConfigFile, Refusal::Kept, {}, goodLanguages, languagesRefuse},
};

// A bad form made from the bytes of a good file.
struct BadForm {
    std::string_view name;
    std::string (*make)(const std::string& good);
};

std::string truncated(const std::string& good)
{
    return good.substr(0, good.size() / 2);
}

std::string anArray(const std::string&)
{
    return "[\r\n   1,\r\n   2,\r\n   3\r\n]\r\n";
}

std::string aPicture(const std::string&)
{
    // The start of a PNG file: signature and header chunk.
    static const unsigned char kPng[] = {0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00,
                                         0x0D, 'I',  'H',  'D',  'R',  0x00, 0x00, 0x00, 0x10, 0x00, 0x00,
                                         0x00, 0x10, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0xF3, 0xFF, 0x61};
    return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
}

// The good document with one member nested beyond the depth limit.
std::string tooDeep(const std::string& good)
{
    const std::string nest = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
    return "{\"Deep\":" + nest + "," + good.substr(good.find('{') + 1);
}

// The good document followed by white space past the size limit.
std::string tooLarge(const std::string& good)
{
    return good + std::string(kMaxJsonFileBytes + 1 - good.size(), ' ');
}

// The good document with a member whose text is Latin-1.
std::string notUtf8(const std::string& good)
{
    return "{\"Name\":\"caf\xE9\"," + good.substr(good.find('{') + 1);
}

const BadForm kBadForms[] = {
    {"truncated", truncated}, {"array", anArray},       {"picture", aPicture},
    {"too_deep", tooDeep},    {"too_large", tooLarge}, {"not_utf8", notUtf8},
};

class BadFileRefusalTest : public ::testing::TestWithParam<ReaderRow> {
protected:
    // A folder with the good file and the defaults in place.
    struct Setup {
        TestFolder folder;
        std::filesystem::path file;
    };
    static std::unique_ptr<Setup> prepared(const ReaderRow& row)
    {
        auto setup = std::make_unique<Setup>();
        std::filesystem::create_directories(data(setup->folder.path()));
        std::filesystem::create_directories(defaults(setup->folder.path()));
        row.writeGood(setup->folder.path());
        setup->file = data(setup->folder.path()) / row.file;
        return setup;
    }

    static std::vector<std::filesystem::path> setAsideCopies(const std::filesystem::path& file)
    {
        std::vector<std::filesystem::path> copies;
        const std::regex name(std::regex_replace(file.filename().string(), std::regex(R"([.])"), R"(\.)")
                              + R"(\.bad-\d{8}-\d{6}(-\d+)?)");
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
            if (std::regex_match(entry.path().filename().string(), name))
                copies.push_back(entry.path());
        return copies;
    }

    FileProblemRecorder m_problems;
};

TEST_P(BadFileRefusalTest, TheGoodFileIsTakenAsItIs)
{
    const ReaderRow& row = GetParam();
    const auto setup = prepared(row);
    ASSERT_TRUE(std::filesystem::exists(setup->file)) << row.file;
    const std::string good = readBytes(setup->file);

    EXPECT_FALSE(row.refuses(setup->folder.path()));
    EXPECT_TRUE(m_problems.take().empty());
    EXPECT_TRUE(setAsideCopies(setup->file).empty());
    ASSERT_FALSE(good.empty());
    EXPECT_EQ(good.front(), '{') << "the bad forms build on a document that is an object";
}

TEST_P(BadFileRefusalTest, EveryBadFormIsRefusedAndItsBytesKept)
{
    const ReaderRow& row = GetParam();
    for (const BadForm& form : kBadForms) {
        SCOPED_TRACE(std::string(form.name));
        const auto setup = prepared(row);
        const std::string bad = form.make(readBytes(setup->file));
        writeBytes(setup->file, bad);

        EXPECT_TRUE(row.refuses(setup->folder.path())) << "the reader took the file";
        const std::vector<FileProblemReport> reports = m_problems.take();
        const std::vector<std::filesystem::path> copies = setAsideCopies(setup->file);

        // Bytes are compared as a whole: a failure should not print 16 MiB.
        if (row.refusal == Refusal::Kept) {
            EXPECT_EQ(readBytes(setup->file) == bad, true) << "the file was written over";
            EXPECT_TRUE(copies.empty());
            ASSERT_EQ(reports.size(), row.keptReport ? 1u : 0u);
            if (row.keptReport) {
                EXPECT_EQ(reports[0].problem, *row.keptReport);
                EXPECT_EQ(reports[0].file, setup->file);
            }
            continue;
        }

        ASSERT_EQ(copies.size(), 1u) << "set aside once";
        EXPECT_EQ(readBytes(copies[0]) == bad, true) << "the set-aside copy lost bytes";
        ASSERT_EQ(reports.size(), 1u) << "the user is told once";
        EXPECT_EQ(reports[0].problem, FileProblem::SetAside);
        EXPECT_EQ(reports[0].file, setup->file);
        EXPECT_EQ(reports[0].setAsideAs, copies[0]);
        const std::string told = describeFileProblem(reports[0]);
        EXPECT_NE(told.find(setup->file.string()), std::string::npos) << told;
        EXPECT_NE(told.find(copies[0].string()), std::string::npos) << told;

        // Read again, the defaults that took its place are taken silently.
        row.refuses(setup->folder.path());
        EXPECT_TRUE(m_problems.take().empty());
        EXPECT_EQ(setAsideCopies(setup->file).size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryReader, BadFileRefusalTest, ::testing::ValuesIn(kReaders),
                         [](const ::testing::TestParamInfo<ReaderRow>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantorix::stress
