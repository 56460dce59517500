/*
 * Describes each kind of file the program saves as a pair of complete contents, 0 and 1, for the
 * stress tests. Each kind has three functions. Prepare puts in place what saving needs. Save(root,
 * which) writes content `which` through the program's own writer. Read(root) returns 0 or 1 for a
 * whole content it recognises and nothing for anything else. The kill test creates the data and
 * defaults folders, prepares once, then alternates saves and reads. whichName and whichNumber turn
 * a stored value back into a content index.
 */
#include "save_kinds.h"

#include <array>
#include <string>
#include <vector>

#include <json/value.h>

#include "lighting/audio_document.h"
#include "lighting/colour_options.h"
#include "macros/macro_file.h"
#include "macros/macro_library.h"
#include "macros/macro_list.h"
#include "macros/recoil_pattern.h"
#include "online/last_check_file.h"
#include "platform/settings_store.h"
#include "profiles/basic_profiledata.h"
#include "profiles/json_file.h"
#include "profiles/language_setting.h"
#include "profiles/profile_list.h"
#include "profiles/profile_list_file.h"
#include "screen/frame_store.h"
#include "screen/screen_frame.h"

namespace vantorix::stress {
namespace {

// Large enough that a save takes several writes' worth of time, so a kill
// can land inside one.
const std::string kFiller(48 * 1024, 'x');

// Content 0 stores the first name and content 1 the second.
constexpr std::array<std::string_view, 2> kNames = {"Alpha", "Bravo"};

// Any other text gives nothing, including a default's name or a name cut short, so such a file
// reads as neither content.
std::optional<int> whichName(std::string_view name)
{
    for (int which = 0; which < 2; ++which)
        if (name == kNames[which])
            return which;
    return std::nullopt;
}

// Only `first` and `first + 1` are accepted. With first = 1, a value of 2 gives 1, while 0 or 3
// give nothing.
std::optional<int> whichNumber(long long value, long long first)
{
    if (value == first || value == first + 1)
        return static_cast<int>(value - first);
    return std::nullopt;
}

void nothingToPrepare(const std::filesystem::path&) {}

// The default profile every profile kind falls back on.
std::filesystem::path defaultProfile(const std::filesystem::path& root)
{
    return defaultFolder(root) / "Pad.Json";
}

// The default's Mark "default" is not one of kNames, so a profile that fell back on it reads as
// neither content. The result of the write is not checked.
void writeDefaultProfile(const std::filesystem::path& root)
{
    Json::Value profile(Json::objectValue);
    profile["Device"][0]["Mark"] = "default";
    writejsonFile(defaultProfile(root), profile);
}

// Profile: the device object of a profile file, written into the file's
// "Device" slot with the rest of the file kept.
std::filesystem::path profileFile(const std::filesystem::path& root)
{
    return dataFolder(root) / "P1.Json";
}

// The Mark carries the content index, and the filler makes the write long enough for a kill to
// land inside it.
bool saveProfile(const std::filesystem::path& root, int which)
{
    CBasicProfiledata data;
    data.setDefaultPath(defaultProfile(root));
    Json::Value object(Json::objectValue);
    object["Mark"] = std::string(kNames[which]);
    object["Filler"] = kFiller;
    data.WriteDeviceObject(object, profileFile(root));
    return true;
}

// Reads the file directly rather than through CBasicProfiledata, so the check never substitutes
// the default. Any state other than Read gives nothing.
std::optional<int> readProfile(const std::filesystem::path& root)
{
    const JsonFileContent content = readJsonFileContent(profileFile(root));
    if (content.state != JsonFileState::Read)
        return std::nullopt;
    return whichName(content.document["Device"][0]["Mark"].asString());
}

// Profile list: renaming the current profile rewrites the list.
void prepareProfileList(const std::filesystem::path& root)
{
    // Writes the default profile the list falls back on, then loads the list once before the first
    // save.
    writeDefaultProfile(root);
    ProfileList list(dataFolder(root), defaultProfile(root));
    list.Load();
}

bool saveProfileList(const std::filesystem::path& root, int which)
{
    ProfileList list(dataFolder(root), defaultProfile(root));
    // Fails when the list will not load, or when the rename reports anything but Renamed.
    return list.Load() && list.Rename(kNames[which]) == ProfileList::RenameResult::Renamed;
}

std::optional<int> readProfileList(const std::filesystem::path& root)
{
    const JsonFileContent content = readJsonFileContent(dataFolder(root) / kProfileListFileName);
    if (content.state != JsonFileState::Read)
        return std::nullopt;
    // Only the first entry's name is checked.
    return whichName(content.document["profilelist"][0]["profilename"].asString());
}

// Macro list: renaming a macro rewrites the list.
void prepareMacro(const std::filesystem::path& root)
{
    // Adds one macro so that index 0 exists; both macro kinds share this preparation.
    MacroLibrary library(dataFolder(root));
    library.Add();
}

bool saveMacroList(const std::filesystem::path& root, int which)
{
    MacroLibrary library(dataFolder(root));
    // Renames macro 0, so the list file is rewritten with the content's name.
    return library.Load() && library.Rename(0, kNames[which]) == MacroLibrary::RenameResult::Renamed;
}

std::optional<int> readMacroList(const std::filesystem::path& root)
{
    const std::optional<MacroList> list = ReadMacroList(dataFolder(root) / kMacroListFileName);
    if (!list || list->empty())
        return std::nullopt;
    // An unreadable list or an empty one reads as neither content.
    return whichName(list->front().name);
}

// Macro file: content 0 holds 200 events, content 1 holds 400.
constexpr int kMacroEvents = 200;

// Fails when no macro exists, because the events belong to macro 0.
bool saveMacroFile(const std::filesystem::path& root, int which)
{
    MacroLibrary library(dataFolder(root));
    if (!library.Load() || library.count() == 0)
        return false;
    std::vector<Json::Value> events;
    // Content 0 writes 200 events and content 1 writes 400, alternating down and up.
    for (int i = 0; i < kMacroEvents * (which + 1); ++i) {
        Json::Value event(Json::objectValue);
        event["Action"] = i % 2 == 0 ? "down" : "up";
        event["Button"] = 4;
        event["Delay"] = "10";
        event["Type"] = 1;
        events.push_back(std::move(event));
    }
    return library.SaveEvents(0, events);
}

std::optional<int> readMacroFile(const std::filesystem::path& root)
{
    const std::optional<MacroList> list = ReadMacroList(dataFolder(root) / kMacroListFileName);
    if (!list || list->empty())
        return std::nullopt;
    // The events are looked up through the first macro's guid in the list. A count other than 200
    // or 400, such as a truncated or empty set, gives nothing.
    const std::optional<MacroEvents> events = ReadMacroEvents(dataFolder(root), list->front().guid);
    if (!events)
        return std::nullopt;
    if (events->size() == kMacroEvents)
        return 0;
    if (events->size() == 2 * kMacroEvents)
        return 1;
    return std::nullopt;
}

// Recoil: one bullet of a gun, saved into its pattern file.
constexpr int kRecoilGun = 2;

// Saves the last bullet of gun 2, with which + 1 in its first field. The reader maps a sideways
// value of 1 to content 0 and 2 to content 1.
bool saveRecoil(const std::filesystem::path& root, int which)
{
    RecoilPatterns patterns(dataFolder(root), defaultFolder(root));
    return patterns.SaveBullet(kRecoilGun, kRecoilBullets - 1, {which + 1, 3, 40, true, false});
}

std::optional<int> readRecoil(const std::filesystem::path& root)
{
    const RecoilPatterns patterns(dataFolder(root), defaultFolder(root));
    return whichNumber(patterns.ShowBullet(kRecoilGun, kRecoilBullets - 1).sideways, 1);
}

// Recoil import: a pattern file copied whole over a gun's file.
std::filesystem::path importedPattern(const std::filesystem::path& root, int which)
{
    return defaultFolder(root) / ("import-" + std::string(kNames[which]) + ".Shoot");
}

// Writes two whole pattern files into the defaults folder, with every bullet carrying which + 1.
// Either import is then recognised by readRecoil through the last bullet of gun 2.
void prepareRecoilImport(const std::filesystem::path& root)
{
    for (int which = 0; which < 2; ++which) {
        Json::Value pattern(Json::objectValue);
        for (int bullet = 0; bullet < kRecoilBullets; ++bullet)
            WriteBullet(pattern, bullet, {which + 1, 3, 40, true, false});
        writejsonFile(importedPattern(root, which), pattern);
    }
}

bool saveRecoilImport(const std::filesystem::path& root, int which)
{
    RecoilPatterns patterns(dataFolder(root), defaultFolder(root));
    // An empty result from ImportGun counts as a successful save.
    return patterns.ImportGun(kRecoilGun, importedPattern(root, which)).empty();
}

// Frame list: the names of screen mode 0's frames.
bool saveFrameList(const std::filesystem::path& root, int which)
{
    const FrameStore store(dataFolder(root), defaultFolder(root));
    // Three hundred copies of one name make the list large. The reader checks that the count is
    // 300 and looks at the last name, so a list cut short reads as neither content.
    std::vector<std::string> names(300, std::string(kNames[which]));
    return store.writeList(0, names);
}

std::optional<int> readFrameList(const std::filesystem::path& root)
{
    const FrameStore store(dataFolder(root), defaultFolder(root));
    const std::optional<std::vector<std::string>> names = store.readList(0);
    if (!names || names->size() != 300)
        return std::nullopt;
    return whichName(names->back());
}

// Frame: one screen frame, all background of one of two colours.
constexpr int kFrameWidth = 40;
constexpr int kFrameHeight = 20;
// Content 0 is white and content 1 is blue.
constexpr std::array<PixelColour, 2> kFrameColours = {kWhite, PixelColour{0, 0, 255}};

bool saveFrame(const std::filesystem::path& root, int which)
{
    const FrameStore store(dataFolder(root), defaultFolder(root));
    return store.writeFrame("StressFrame", ScreenFrame(kFrameWidth, kFrameHeight, kFrameColours[which]));
}

std::optional<int> readFrame(const std::filesystem::path& root)
{
    const FrameStore store(dataFolder(root), defaultFolder(root));
    const std::optional<ScreenFrame> frame = store.readFrame("StressFrame", kFrameWidth, kFrameHeight);
    if (!frame)
        return std::nullopt;
    // Both the first and the last cell must be the same content's colour, so a frame mixing the
    // two colours gives nothing.
    const PixelColour first = frame->cell(0, 0).colour;
    const PixelColour last = frame->cell(kFrameHeight - 1, kFrameWidth - 1).colour;
    for (int which = 0; which < 2; ++which)
        if (first == kFrameColours[which] && last == kFrameColours[which])
            return which;
    return std::nullopt;
}

// Settings: the language choice, as the settings window stores it; the skin
// and update choices go through the same store.
SettingsStore settingsOf(const std::filesystem::path& root)
{
    // Each call opens a fresh store on settings.ini in the data folder.
    return SettingsStore(dataFolder(root) / "settings.ini");
}

bool saveSettings(const std::filesystem::path& root, int which)
{
    SettingsStore store = settingsOf(root);
    // Stores the language id kDefaultLanguageId + which, and readSettings maps it back with
    // whichNumber.
    return StoreLanguageId(store, kDefaultLanguageId + which);
}

std::optional<int> readSettings(const std::filesystem::path& root)
{
    const std::optional<int> id = StoredLanguageId(settingsOf(root));
    return id ? whichNumber(*id, kDefaultLanguageId) : std::nullopt;
}

// Last update check.
bool saveLastCheck(const std::filesystem::path& root, int which)
{
    // The two contents are dates in the same month that differ only in the day, which + 1.
    return LastCheckFile(dataFolder(root)).store(CheckDateText(2026, 12, which + 1));
}

std::optional<int> readLastCheck(const std::filesystem::path& root)
{
    // "none" matches neither date, so a file that is refused or missing reads as neither content.
    const std::string date = LastCheckFile(dataFolder(root)).readOrStart("none");
    for (int which = 0; which < 2; ++which)
        if (date == CheckDateText(2026, 12, which + 1))
            return which;
    return std::nullopt;
}

// Audio style set: the selected style group.
AudioDocument audioDocumentOf(const std::filesystem::path& root)
{
    return AudioDocument(dataFolder(root) / AudioDocument::kFileName, defaultFolder(root) / AudioDocument::kFileName);
}

void prepareAudio(const std::filesystem::path& root)
{
    // A default that is neither content, so a lost user copy shows.
    Json::Value defaults(Json::objectValue);
    defaults["Device"]["AudioLightInfo"]["nAudioStyle"] = 3;
    writejsonFile(defaultFolder(root) / AudioDocument::kFileName, defaults);
}

// Loads the document before changing it, so the rest of the style set is kept. The 4096-byte first
// name makes the file large.
bool saveAudio(const std::filesystem::path& root, int which)
{
    AudioDocument document = audioDocumentOf(root);
    document.LoadAudioDocument();
    AudioStyleSet styles = document.styles();
    styles.selected = static_cast<std::uint8_t>(which);
    styles.names[0] = kFiller.substr(0, 4096);
    return document.WriteAudioStyleSet(styles);
}

std::optional<int> readAudio(const std::filesystem::path& root)
{
    AudioDocument document = audioDocumentOf(root);
    document.LoadAudioDocument();
    // Only a selected value of 0 or 1 counts, so the default's 3 gives nothing.
    return whichNumber(document.styles().selected, 0);
}

// Colour options: the preset the colour window chose last.
bool saveColours(const std::filesystem::path& root, int which)
{
    // Preset i gets 0xFF000000 | i * 0x010203; for example, i = 2 gives 0xFF020406. The content
    // index is saved as the chosen preset.
    const ColourOptionFile file(dataFolder(root), defaultFolder(root));
    std::array<std::optional<std::uint32_t>, ColourOptionFile::kPresetCount> colours;
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203u);
    return file.savePresets(colours, which);
}

std::optional<int> readColours(const std::filesystem::path& root)
{
    const ColourOptionFile::Loaded loaded = ColourOptionFile(dataFolder(root), defaultFolder(root)).load();
    // A load with no preset index reads as neither content.
    return loaded.presetIndex ? whichNumber(*loaded.presetIndex, 0) : std::nullopt;
}

void prepareProfile(const std::filesystem::path& root)
{
    writeDefaultProfile(root);
}

// The recoil kinds share readRecoil, and the macro kinds share prepareMacro.
const SaveKind kKinds[] = {
    {"profile", prepareProfile, saveProfile, readProfile},
    {"profile_list", prepareProfileList, saveProfileList, readProfileList},
    {"macro_list", prepareMacro, saveMacroList, readMacroList},
    {"macro_file", prepareMacro, saveMacroFile, readMacroFile},
    {"recoil", nothingToPrepare, saveRecoil, readRecoil},
    {"recoil_import", prepareRecoilImport, saveRecoilImport, readRecoil},
    {"frame_list", nothingToPrepare, saveFrameList, readFrameList},
    {"frame", nothingToPrepare, saveFrame, readFrame},
    {"settings_ini", nothingToPrepare, saveSettings, readSettings},
    {"last_check", nothingToPrepare, saveLastCheck, readLastCheck},
    {"audio_styles", prepareAudio, saveAudio, readAudio},
    {"colour_options", nothingToPrepare, saveColours, readColours},
};

} // namespace

// Lays out folders as root/data and root/defaults, the layout the bad-file test's helpers also
// use.
std::filesystem::path dataFolder(const std::filesystem::path& root)
{
    return root / "data";
}

std::filesystem::path defaultFolder(const std::filesystem::path& root)
{
    return root / "defaults";
}

// The order of the table matters, because the kill test seeds its random kills by each kind's
// position in this span.
std::span<const SaveKind> saveKinds()
{
    return kKinds;
}

// Searches the table by exact name and returns nullptr for an unknown name; the kill test asserts
// that it found one.
const SaveKind* saveKindNamed(std::string_view name)
{
    for (const SaveKind& kind : kKinds)
        if (kind.name == name)
            return &kind;
    return nullptr;
}

} // namespace vantorix::stress
