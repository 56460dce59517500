#include "accessory_device.h"

#include <array>

#include "devicelink/device_catalogue.h"
#include "macros/macro_list.h"
#include "profiles/json_file.h"
#include "profiles/profile_paths.h"

namespace vantorix {

namespace lr = light_record;

namespace {

// The record's bytes for a lighting setting; direction and the device's own
// bytes stay as the device last reported them.
void putLighting(const LightSetting& setting, LightRecord& record)
{
    record[lr::kModeAt] = setting.selectItem;
    record[lr::kBrightnessAt] = setting.light;
    record[lr::kSpeedAt] = setting.speed;
    record[lr::kMulticolourAt] = setting.multiColor;
    record[lr::kRedAt] = setting.red;
    record[lr::kGreenAt] = setting.green;
    record[lr::kBlueAt] = setting.blue;
}

// The lighting the device reported, over the setting the host had. The
// direction is not taken back: the record's byte is the device's own idea of it.
LightSetting takeLighting(LightSetting setting, const LightRecord& record)
{
    setting.selectItem = record[lr::kModeAt];
    setting.light = record[lr::kBrightnessAt];
    setting.speed = record[lr::kSpeedAt];
    setting.multiColor = record[lr::kMulticolourAt] != 0 ? 1 : 0;
    setting.red = record[lr::kRedAt];
    setting.green = record[lr::kGreenAt];
    setting.blue = record[lr::kBlueAt];
    return setting;
}

// The highest profile slot whose record offset fits the command's 16 bits.
constexpr int kLastWritableSlot = 0xFFFF / lr::kWriteStride;

} // namespace

AccessoryDevice::AccessoryDevice(DeviceServices services, DeviceKind kind, AccessoryWave wave)
    : CQuillonUSBDevice(services, kind), m_steps(wave)
{
    // The pairs and flow effects light what the marquee holds; an empty one
    // would leave them dark for good.
    reactive().setMarquee(0, 1);
}

int AccessoryDevice::modelIndex() const
{
    const DeviceOptionRow* row = DeviceCatalogue::optionRow(optionRow());
    return row ? row->lightIndex : 0;
}

void AccessoryDevice::LoadProfileFiles()
{
    CQuillonUSBDevice::LoadProfileFiles();
    LoadNameLists();
    // An effect index past the built-ins names one of this model's user effects.
    profile().setLightConfigIndex(static_cast<Json::ArrayIndex>(modelIndex()));
    profile().setBuiltinEffectCount(static_cast<int>(m_names.builtinEffects.size()));
}

int AccessoryDevice::LoadProfile()
{
    LoadProfileFiles();
    ApplyLightSetting();
    return profile().profilePath().empty() ? 0 : 1;
}

void AccessoryDevice::RestoreDefaults()
{
    LoadDefaultProfileObject();
    ApplyLightSetting();
    SaveProfile();
    RefreshPage();
}

void AccessoryDevice::SetLightSetting(const LightSetting& setting)
{
    CQuillonUSBDevice::SetLightSetting(setting);
    profile().setLightSetting(setting);
}

int AccessoryDevice::ApplyLightSetting()
{
    const LightSetting setting = profile().lightSetting();
    const bool modeChanged = setting.selectItem != m_cache[lr::kModeAt];
    CQuillonUSBDevice::SetLightSetting(setting);
    putLighting(setting, m_cache);
    // Files are read before the lighting thread is held up.
    std::vector<LightListEntry> ledRecords = profile().lightList();
    std::vector<LedEffectStep> userSteps = profile().effectSteps();
    {
        std::lock_guard lock(lightingLock());
        if (modeChanged) {
            // A new effect starts its marquee from the first position.
            reactive().ResetReactive();
            reactive().setMarquee(0, 1);
        }
        SetLedRecords(std::move(ledRecords));
        RestartLedAnimators(m_services.lightingClock.now());
        // The lighting thread plays the steps under this lock.
        m_player.restart(std::move(userSteps));
    }
    return 1;
}

std::vector<std::uint8_t> AccessoryDevice::modeCodes()
{
    // A record may be written or read before any page was shown.
    if (m_names.builtinEffects.empty())
        LoadNameLists();
    std::vector<std::uint8_t> codes;
    codes.reserve(m_names.builtinEffects.size());
    for (const BuiltinEffect& effect : m_names.builtinEffects)
        codes.push_back(static_cast<std::uint8_t>(effect.value));
    return codes;
}

int AccessoryDevice::WriteDeviceSettings(int profileSlot, int, int, int, int)
{
    if (profileSlot < 0 || profileSlot > kLastWritableSlot)
        return CommandResult::NoReply;
    const std::vector<std::uint8_t> codes = modeCodes();
    const LightRecord wire = EncodeLightRecord(m_cache, codes);
    CommandChannel& link = channel();
    // A closed channel refuses the write itself, so the caller hears 0.
    if (link.isOpen()) {
        if (const int begun = link.BeginConfig(); begun != CommandResult::Ok)
            return begun;
    }
    const int written = link.WriteSettings(wire, static_cast<std::uint16_t>(lr::WriteOffset(profileSlot)));
    if (written != CommandResult::Ok)
        return written;
    return link.EndConfig();
}

void AccessoryDevice::ReadBackSettings()
{
    m_previousCache = m_cache;
    CommandChannel& link = channel();
    link.setSynchronisedLighting(false);
    if (!link.isOpen())
        return;
    std::array<std::uint8_t, 1> active{};
    if (link.ReadSettings(active, 0) != CommandResult::Ok)
        return;
    std::array<std::uint8_t, lr::kReadSize> read{};
    if (link.ReadSettings(read, static_cast<std::uint16_t>(lr::ReadOffset(active[0]))) != CommandResult::Ok)
        return;
    const std::vector<std::uint8_t> codes = modeCodes();
    const LightRecord record = DecodeLightRecord(read, codes);

    // The device changed its lighting itself: the host follows, keeps it in
    // the profile and shows it, so the next write does not undo it.
    profile().setLightSetting(takeLighting(lightSetting(), record));
    ApplyLightSetting();
    m_cache = record;
    SaveProfile();
    RefreshPage();
    const int profile = active[0];
    notify([this, profile](DeviceObserver& o) { o.deviceMessage(*this, DeviceMessage::SettingsReadBack, profile); });
}

void AccessoryDevice::LoadNameLists()
{
    m_names.macroNames.clear();
    if (const std::optional<MacroList> macros = vantorix::ReadMacroList(dataFolder() / kLightOnlyMacroListFileName)) {
        for (const MacroListEntry& macro : *macros)
            m_names.macroNames.push_back(macro.name);
    }
    const auto model = static_cast<Json::ArrayIndex>(modelIndex());
    const Json::Value defaults = readjsonFile(defaultDataFolder() / kDefaultLightFileName);
    m_names.builtinEffects = builtinEffects(defaults, model);
    m_names.areaNames = areaLightNames(defaults, model);
    m_names.userEffectNames = userEffectNames(readjsonFile(lightConfigFilePath(dataFolder(), lightConfigName())), model);
}

void AccessoryDevice::RefreshPage()
{
    LoadNameLists();
    CQuillonUSBDevice::RefreshPage();
}

void AccessoryDevice::loadShowAndLight()
{
    LoadProfile();
    RefreshPage();
    StartLightingThread();
}

void AccessoryDevice::RunLightingStep(LightingStep step, std::chrono::milliseconds now)
{
    const LightSetting& setting = lightSetting();
    switch (step) {
    case LightingStep::KindFirst: m_steps.StepWave(effectSetting(), leds()); break;
    case LightingStep::KindSecond: m_steps.StepPairs(effectSetting(), setting.selectItem, reactive(), leds()); break;
    case LightingStep::KindThird: m_steps.StepColumns(effectSetting(), setting.selectItem, reactive(), leds()); break;
    case LightingStep::PerLed: m_player.pass(setting.speed, now, leds()); break;
    default: CQuillonUSBDevice::RunLightingStep(step, now); break;
    }
}

} // namespace vantorix
