// A profile file or a profile list as a user's folder may hold it after any
// crash, edit or copy: every reader must take it or refuse it, and a device
// object saved back must read again as it was.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "profiles/basic_profiledata.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/mouse_profiledata.h"
#include "profiles/profile_list.h"
#include "profiles/profile_list_file.h"
#include "profiles/za6533_profiledata.h"
#include "scratch_folder.h"

namespace {

using namespace vantorix;
using fuzz::scratch;

enum Kind : std::size_t { kPad, kKeyboard, kMouse, kHeadset, kList, kKindCount };

// What a device object reads from its profile, as each kind of device does.
void readEverything(CBasicProfiledata& data)
{
    (void)data.lightSetting();
    (void)data.audioLightSetting();
    (void)data.lightList();
    (void)data.keyList();
    (void)data.effectSteps();
    if (auto* keyboard = dynamic_cast<CKeyboardProfiledata*>(&data)) {
        (void)keyboard->systemWords();
        (void)keyboard->frameInterval();
        const int group = keyboard->customGroupIndex();
        (void)keyboard->keyColours(group, 170);
    } else if (auto* mouse = dynamic_cast<CMouseProfiledata*>(&data)) {
        (void)mouse->dpiStages();
        (void)mouse->activeStage();
        (void)mouse->systemWords();
        (void)mouse->corrections();
    } else if (auto* headset = dynamic_cast<CZa6533Profiledata*>(&data)) {
        (void)headset->customCurveNames();
        (void)headset->customCurve(0);
        (void)headset->customCurveSections();
    }
}

std::unique_ptr<CBasicProfiledata> profileOf(Kind kind)
{
    switch (kind) {
    case kKeyboard: return std::make_unique<CKeyboardProfiledata>();
    case kMouse: return std::make_unique<CMouseProfiledata>();
    case kHeadset: return std::make_unique<CZa6533Profiledata>();
    default: return std::make_unique<CBasicProfiledata>();
    }
}

constexpr const char* kDefaultProfile[] = {"MousePad.Json", "keyboard.Json", "mouse.Json", "HD.Json"};

void fuzzProfile(Kind kind, std::span<const std::uint8_t> bytes)
{
    const auto file = scratch().write("profile.Json", bytes);
    auto data = profileOf(kind);
    data->setDefaultPath(scratch().defaultFolder() / kDefaultProfile[kind]);
    data->setProfilePath(file);
    data->LoadDeviceObject(file);
    readEverything(*data);
    data->SaveCurrent();

    // The file on disk is the reference: what was saved reads back the same.
    const Json::Value saved = data->currentObject();
    auto again = profileOf(kind);
    again->setDefaultPath(data->defaultPath());
    if (!(again->LoadDeviceObject(file) == saved) && !saved.isNull())
        __builtin_trap();
}

void fuzzList(std::span<const std::uint8_t> bytes)
{
    scratch().write(std::string(kProfileListFileName), bytes);
    const auto defaultProfile = scratch().defaultFolder() / kDefaultProfile[kPad];
    (void)SelectedProfileId(scratch().userFolder(), defaultProfile);
    scratch().write(std::string(kProfileListFileName), bytes);
    ProfileList list(scratch().userFolder(), defaultProfile);
    if (!list.Load())
        return;
    (void)list.Reload();
    for (int i = 0; i < list.ProfileCount(); ++i)
        (void)list.ProfileFilePath(i);
    (void)list.Select(list.current());
    (void)list.Copy();
    (void)list.Rename("renamed");
    (void)list.Delete();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    scratch().clear();
    const auto [kind, bytes] = fuzz::splitKind(data, size, kKindCount);
    if (kind == kList)
        fuzzList(bytes);
    else
        fuzzProfile(static_cast<Kind>(kind), bytes);
    return 0;
}
