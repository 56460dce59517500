// The macro list, a macro file and a recoil pattern file as a user's folder
// may hold them: every reader takes or refuses the file, and what it takes
// turns into records the device's memory can hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "devicelink/macro_block.h"
#include "macros/macro_file.h"
#include "macros/macro_library.h"
#include "macros/macro_list.h"
#include "macros/recoil_pattern.h"
#include "scratch_folder.h"

namespace {

using namespace vantorix;
using fuzz::scratch;

enum Kind : std::size_t { kList, kMacro, kRecoil, kKindCount };

// A macro file of the list's only entry, and a list naming it.
constexpr char kGuid[] = "fuzzmacro";
constexpr std::uint8_t kOneMacroList[] = R"({"MacroInfo":[{"MacroName":"m","Guid":"fuzzmacro"}]})";

void fuzzList(std::span<const std::uint8_t> bytes)
{
    const auto file = scratch().write(std::string(kMacroListFileName), bytes);
    (void)ReadMacroList(file);
    MacroLibrary library(scratch().userFolder());
    if (!library.Load())
        return;
    for (int i = 0; i < library.count(); ++i) {
        (void)library.macroFilePath(i);
        (void)library.LoadEvents(i);
    }
    (void)library.indexOf("m");
    (void)library.Add();
    if (library.count() > 0)
        (void)library.Rename(0, "renamed");
}

void fuzzMacro(std::span<const std::uint8_t> bytes)
{
    scratch().write(std::string(kGuid) + std::string(kMacroExtension), bytes);
    const std::optional<MacroEvents> events = ReadMacroEvents(scratch().userFolder(), kGuid);
    if (events) {
        const MacroEvents records[] = {*events};
        (void)EncodeMacroBlock(records);
    }
    scratch().write(std::string(kMacroListFileName), std::span(kOneMacroList, sizeof kOneMacroList - 1));
    MacroLibrary library(scratch().userFolder());
    if (library.Load() && library.count() == 1) {
        const std::vector<Json::Value> loaded = library.LoadEvents(0);
        (void)library.SaveEvents(0, loaded);
        if (library.LoadEvents(0) != loaded)
            __builtin_trap(); // a save must keep the events it was given
    }
}

void fuzzRecoil(std::span<const std::uint8_t> bytes)
{
    const int gun = bytes.empty() ? 0 : bytes.front() % kRecoilGuns;
    scratch().write(ShootFilePath(scratch().userFolder(), gun).filename().string(), bytes);
    RecoilPatterns patterns(scratch().userFolder(), scratch().defaultFolder());
    (void)patterns.ShowGun(gun);
    patterns.EnsureFiles();
    const std::array<RecoilBullet, kRecoilBullets> shown = patterns.ShowGun(gun);
    (void)patterns.SaveBullet(gun, 0, shown[0]);
    if (patterns.ShowGun(gun) != shown)
        __builtin_trap(); // saving a bullet as shown changes nothing
    (void)patterns.ImportGun((gun + 1) % kRecoilGuns, ShootFilePath(scratch().userFolder(), gun));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    scratch().clear();
    const auto [kind, bytes] = fuzz::splitKind(data, size, kKindCount);
    switch (kind) {
    case kList: fuzzList(bytes); break;
    case kMacro: fuzzMacro(bytes); break;
    default: fuzzRecoil(bytes); break;
    }
    return 0;
}
