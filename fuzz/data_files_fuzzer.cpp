// The other files the program reads from the user's folder or its default
// data: the screen's frame lists and frames, the audio lighting styles, the
// colour window's options, the language list and the skin settings (an INI
// file shared with the program's settings).
#include <cstddef>
#include <cstdint>
#include <string>

#include "lighting/audio_document.h"
#include "lighting/colour_options.h"
#include "platform/settings_store.h"
#include "profiles/language_list.h"
#include "scratch_folder.h"
#include "screen/frame_store.h"
#include "ui/windows/skin_settings.h"

namespace {

using namespace vantorix;
using fuzz::scratch;

enum Kind : std::size_t { kFrameList, kFrame, kAudioStyles, kColourOptions, kLanguages, kSkinSettings, kKindCount };

// The keyboard screen's size.
constexpr int kScreenWidth = 128;
constexpr int kScreenHeight = 64;

void fuzzFrameList(std::span<const std::uint8_t> bytes, int mode)
{
    scratch().write(FrameStore::listFileName(mode).string(), bytes);
    const FrameStore store(scratch().userFolder(), scratch().defaultFolder());
    const auto names = store.readList(mode);
    if (!names)
        return;
    for (const std::string& name : *names)
        (void)store.readFrame(name, kScreenWidth, kScreenHeight);
    (void)store.writeList(mode, *names);
    if (store.readList(mode) != names)
        __builtin_trap(); // a list written back reads the same
}

void fuzzFrame(std::span<const std::uint8_t> bytes)
{
    scratch().write("frame.json", bytes);
    const FrameStore store(scratch().userFolder(), scratch().defaultFolder());
    const auto frame = store.readFrame("frame", kScreenWidth, kScreenHeight);
    if (!frame)
        return;
    (void)store.writeFrame("frame", *frame);
    const auto again = store.readFrame("frame", kScreenWidth, kScreenHeight);
    if (!again || !again->sameCells(*frame) || again->pen() != frame->pen() || again->background() != frame->background())
        __builtin_trap(); // a frame written back reads the same
}

void fuzzAudioStyles(std::span<const std::uint8_t> bytes)
{
    const auto file = scratch().write(AudioDocument::kFileName, bytes);
    AudioDocument document(file, scratch().defaultFolder() / AudioDocument::kFileName);
    document.LoadAudioDocument();
    (void)styleColourBlock(document.styles());
    const AudioStyleSet styles = document.styles();
    (void)document.WriteAudioStyleSet(styles);
    AudioDocument again(file, document.userFile());
    again.LoadAudioDocument();
    if (!(again.styles() == styles))
        __builtin_trap(); // the styles written back read the same
}

void fuzzColourOptions(std::span<const std::uint8_t> bytes)
{
    scratch().write(ColourOptionFile::kFileName, bytes);
    const ColourOptionFile file(scratch().userFolder(), scratch().defaultFolder());
    const ColourOptionFile::Loaded loaded = file.load();
    (void)file.saveSlots(loaded.customSlots, 0);
    const ColourOptionFile::Loaded again = file.load();
    if (again.customSlots != loaded.customSlots)
        __builtin_trap(); // the slots written back read the same
}

void fuzzLanguages(std::span<const std::uint8_t> bytes)
{
    const LanguageList list = LanguageList::read(scratch().write(kLanguageConfigFile, bytes));
    if (list.size() == 0)
        __builtin_trap(); // the program always has a language
    for (const LanguageEntry& entry : list.entries()) {
        (void)list.indexOfId(entry.id);
        (void)list.indexOfFile(entry.file);
    }
}

void fuzzSkinSettings(std::span<const std::uint8_t> bytes)
{
    const auto file = scratch().write(ui::SkinSettingsFile::kFileName, bytes);
    ui::SkinSettingsFile skin(file);
    (void)skin.stored();
    // A choice stored into whatever the file held is the one read back.
    if (skin.storeImage("picture.png") && skin.stored() != ui::SkinChangedParam{0, 0, "picture.png"})
        __builtin_trap();
    SettingsStore store(file);
    if (store.setValue("Other", "key", "value") && store.value("Other", "key") != "value")
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    scratch().clear();
    const auto [kind, bytes] = fuzz::splitKind(data, size, kKindCount);
    switch (kind) {
    case kFrameList: fuzzFrameList(bytes, size > 0 ? data[0] / kKindCount % kScreenModes : 0); break;
    case kFrame: fuzzFrame(bytes); break;
    case kAudioStyles: fuzzAudioStyles(bytes); break;
    case kColourOptions: fuzzColourOptions(bytes); break;
    case kLanguages: fuzzLanguages(bytes); break;
    default: fuzzSkinSettings(bytes); break;
    }
    return 0;
}
