/*
 * Drives a mouse, by cable or through its receiver. Every channel exchange goes through
 * runCommands, which stops at the first command that fails or finds the channel closed or the
 * mouse out of reach. ReadCapabilities fills the information block and the default key map, which
 * set the DPI range and map logical buttons to key slots. The key block, DPI stages and settings
 * record are all built from that mapping and range. The profile is copied into a model (key list,
 * DPI stages, system words, lighting) that the page edits and that the write methods turn into the
 * settings record, key block, macro image and recoil block. The lighting thread plays the mouse's
 * own steps here, and plays the user lighting once per pass in modes from kBuiltinEffectCount on.
 */
#include "quillon_mouse_device.h"

#include <algorithm>
#include <random>

#include "lighting/lighting_tables.h"
#include "macros/macro_file.h"
#include "macros/recoil_pattern.h"
#include "macros/macro_list.h"
#include "profiles/json_file.h"
#include "profiles/json_get.h"
#include "profiles/profile_paths.h"
#include "profiles/stale_macro_keys.h"

namespace vantorix {

namespace mr = mouse_record;

namespace {

// Mode index to step: the wave, columns and ripple are the mouse's own;
// from mode 10 on the host plays the user lighting on every pass.
constexpr std::array<LightingStep, CQuillonMouseDevice::kBuiltinEffectCount> kMouseModeSteps{
    LightingStep::KindFirst,  LightingStep::Spectrum,   LightingStep::Breathing,
    LightingStep::Static,     LightingStep::Blink,      LightingStep::KindSecond,
    LightingStep::KindThird,  LightingStep::BreathingFourColours, LightingStep::BlinkFourColours,
    LightingStep::Off,
};

// Passes of the user lighting played on one wake-up at most: a long stall (a
// suspended machine) is not replayed in full.
constexpr int kMaxPlayerPasses = 1000;

// Each element of the document's Events array becomes one event, in array order; a list whose size
// reads as zero gives no events.
MacroEvents eventsOf(const Json::Value& document)
{
    MacroEvents events;
    const Json::Value& list = jsonMember(document, "Events");
    for (Json::ArrayIndex i = 0; i < jsonSize(list); ++i)
        events.push_back(MacroEventOf(list[i]));
    return events;
}

// The aggregate follows MouseDpiStage's member order, so the two structs must list the same fields
// in the same order.
MouseDpiStage wireStage(const DpiStage& stage)
{
    return {stage.active, stage.xy, stage.dpiX, stage.dpiY, stage.red, stage.green, stage.blue};
}

} // namespace

// Every button starts absent until ReadCapabilities maps the slots, so buttonPresent is false
// before the key map is read.
CQuillonMouseDevice::CQuillonMouseDevice(DeviceServices services, int initialValue)
    : CQuillonUSBDevice(services, DeviceKind::Mouse),
      m_initialValue(initialValue)
{
    m_buttonSlots.fill(kAbsentButton);
    reactive().ResetReactive();
    reactive().setMarquee(0, 1);
    // The engine sits behind a shared_ptr, so every copy of m_random draws from one sequence
    // instead of each copy carrying its own engine state.
    auto engine = std::make_shared<std::minstd_rand>(std::random_device{}());
    // Draws run from 0 to kWheelSize - 1.
    m_random = [engine] { return static_cast<std::uint8_t>((*engine)() % kWheelSize); };
}

// --- Channel access ---------------------------------------------------------

int CQuillonMouseDevice::runCommands(std::initializer_list<std::function<int()>> commands)
{
    // Commands run in list order, and openness is checked before each one, so a channel that
    // closes partway stops the rest. An empty list returns Ok.
    for (const auto& command : commands) {
        if (!channel().isOpen())
            return CommandResult::NoReply;
        // Through the receiver every command first asks whether the mouse is
        // still in reach; on the cable this costs no exchange.
        if (!channel().QueryWirelessLink())
            return CommandResult::Unreachable;
        // The first result other than Ok is returned as it is, and the commands after it are not
        // run.
        const int result = command();
        if (result != CommandResult::Ok)
            return result;
    }
    return CommandResult::Ok;
}

// The block is read into a local, so m_info and the DPI scale change only when the read succeeds.
int CQuillonMouseDevice::readInfo()
{
    std::array<std::uint8_t, device_info::kSize> info{};
    const int result =
        runCommands({[&] { return ReadInfoBlock(info) ? CommandResult::Ok : CommandResult::NoReply; }});
    if (result != CommandResult::Ok)
        return result;
    m_info = info;
    m_dpiScale = DpiScaleOf(m_info);
    return result;
}

// Capacity in bytes is the unit count from the information block times kMemoryUnit; a block
// reporting 3 units gives 3 * kMemoryUnit bytes.
std::size_t CQuillonMouseDevice::macroCapacity() const
{
    return std::size_t{m_info[device_info::kMacroUnitsAt]} * device_info::kMemoryUnit;
}

// Runs in order: begin configuration, read the information block, set the data length, read the
// key map, end configuration. m_defaultKeyMap and m_keySlots change only after the whole sequence
// succeeds, but m_info and the DPI scale are already replaced once the information read succeeds.
int CQuillonMouseDevice::ReadCapabilities()
{
    CommandChannel& ch = channel();
    std::array<std::uint8_t, device_info::kSize> info{};
    int result = runCommands({[&] { return ch.BeginConfig(); }, [&] { return ch.ReadDeviceInfo(info); }});
    if (result != CommandResult::Ok)
        return result;
    m_info = info;
    m_dpiScale = DpiScaleOf(m_info);
    // The data length is the slot count times the entry size; 8 slots ask for 8 * kEntrySize bytes
    // of key map.
    const std::size_t slots = m_info[device_info::kKeySlotsAt];
    // More than 170 slots would not fit the key map commands.
    if (!ch.SetDataLength(slots * key_block::kEntrySize))
        return CommandResult::NoReply;
    std::array<std::uint8_t, key_block::kMaxSize> keyMap{};
    result = runCommands({[&] { return ch.ReadKeyMap(keyMap); }, [&] { return ch.EndConfig(); }});
    if (result != CommandResult::Ok)
        return result;
    m_defaultKeyMap = keyMap;
    m_keySlots = slots;
    mapButtons();
    return CommandResult::Ok;
}

// Slots are cleared first, so a button the new map lacks does not keep an old slot. Only the first
// m_keySlots entries of the default map are searched, and results past m_buttonSlots' size are
// dropped.
void CQuillonMouseDevice::mapButtons()
{
    m_buttonSlots.fill(kAbsentButton);
    const std::vector<std::uint8_t> map = MapLogicalKeys(
        kFactoryButtons, std::span(m_defaultKeyMap).first(m_keySlots * key_block::kEntrySize), kAbsentButton);
    std::copy_n(map.begin(), std::min(map.size(), m_buttonSlots.size()), m_buttonSlots.begin());
}

bool CQuillonMouseDevice::buttonPresent(std::size_t button) const
{
    return button < m_buttonSlots.size() && m_buttonSlots[button] != kAbsentButton;
}

// --- Life cycle -------------------------------------------------------------

void CQuillonMouseDevice::OnDeviceReady()
{
    // Capabilities come first because takeProfile holds the profile's DPI stages against the range
    // read here. The lighting thread starts last, after the profile's lighting is applied.
    ReadCapabilities();
    LoadProfile();
    RefreshPage();
    StartLightingThread();
}

void CQuillonMouseDevice::ReadPowerStatus()
{
    ReadPowerStatusOverLink();
}

bool CQuillonMouseDevice::IsWirelessLinked()
{
    return IsLinkedThroughReceiver();
}

// --- Profile ----------------------------------------------------------------

void CQuillonMouseDevice::LoadProfileFiles()
{
    // The user effects are listed from the model's element of the lighting
    // config and come after the ten built-in modes; the effect played must
    // be looked up the same way, or mode 10 would play another effect than
    // the one the list shows there.
    m_profile.setBuiltinEffectCount(kBuiltinEffectCount);
    // A negative light index is read as model 0. LoadNameLists uses the same rule, so the effect
    // played and the name listed agree.
    m_profile.setLightConfigIndex(static_cast<Json::ArrayIndex>(std::max(GetLightIndex(), 0)));
    CQuillonUSBDevice::LoadProfileFiles();
}

void CQuillonMouseDevice::takeProfile()
{
    // ApplyLightSetting reads the profile itself. setDpiStages holds each stage against the
    // current DPI range and writes the held stages back into the profile.
    m_keyList = m_profile.keyList();
    ApplyLightSetting();
    setDpiStages(m_profile.dpiStages());
    m_systemWords = m_profile.systemWords();
}

int CQuillonMouseDevice::LoadProfile()
{
    LoadProfileFiles();
    takeProfile();
    // Always 1; file problems are not reported here.
    return 1;
}

void CQuillonMouseDevice::RestoreDefaults()
{
    // The default profile replaces the loaded one before the model is taken, saved and shown.
    LoadDefaultProfileObject();
    takeProfile();
    SaveProfile();
    RefreshPage();
}

void CQuillonMouseDevice::RefreshPage()
{
    // Name lists are reloaded first so the page shows the current macro and effect names.
    LoadNameLists();
    CQuillonUSBDevice::RefreshPage();
}

void CQuillonMouseDevice::LoadNameLists()
{
    // An empty optional means the macro list could not be read, while an empty vector means there
    // are no macros. ListUsedMacros and DropStaleMacroKeys treat these two cases differently.
    m_macroNames.reset();
    m_macroGuids.clear();
    if (const std::optional<MacroList> macros = ReadMacroList()) {
        m_macroNames.emplace();
        for (const MacroListEntry& entry : *macros) {
            m_macroNames->push_back(entry.name);
            // Guids are kept parallel to the names, at the same index.
            m_macroGuids.push_back(entry.guid);
        }
    }
    const Json::Value defaultLight = readjsonFile(defaultDataFolder() / std::string(kDefaultLightFileName));
    const auto model = static_cast<Json::ArrayIndex>(std::max(GetLightIndex(), 0));
    m_builtinEffects = vantorix::builtinEffects(defaultLight, model);
    m_areaNames = areaLightNames(defaultLight, model);
    // User effect names come from the profile's lighting config; built-in effects and area names
    // come from the default lighting file for the same model.
    m_userEffectNames = vantorix::userEffectNames(m_profile.lightConfig(), model);
}

std::vector<std::uint8_t> CQuillonMouseDevice::modeCodes() const
{
    // One code per built-in effect, in list order, so a mode index selects its code. The result is
    // empty until the name lists are loaded.
    std::vector<std::uint8_t> codes;
    for (const BuiltinEffect& effect : m_builtinEffects)
        codes.push_back(static_cast<std::uint8_t>(effect.value));
    return codes;
}

std::string CQuillonMouseDevice::currentEffectName() const
{
    const int mode = lightSetting().selectItem;
    // Modes below kBuiltinEffectCount index the built-in list. Higher modes index the user effects
    // with the count taken off, so mode 12 names user effect 2. An index out of range gives an
    // empty string.
    if (mode < kBuiltinEffectCount)
        return mode < static_cast<int>(m_builtinEffects.size()) ? m_builtinEffects[mode].name : std::string();
    const auto user = static_cast<std::size_t>(mode - kBuiltinEffectCount);
    return user < m_userEffectNames.size() ? m_userEffectNames[user] : std::string();
}

// --- Page model -------------------------------------------------------------

void CQuillonMouseDevice::setKeyList(std::vector<KeyAssignmentEntry> keys)
{
    m_keyList = std::move(keys);
    m_profile.setKeyList(m_keyList);
}

void CQuillonMouseDevice::setSelectedKeyAssignment(const KeyAssignment& assignment)
{
    const int key = selectedKey();
    // A selected key outside the key list, or none selected (negative), changes nothing.
    if (key < 0 || key >= static_cast<int>(m_keyList.size()))
        return;
    m_keyList[key].assignment = assignment;
    m_profile.setKeyList(m_keyList);
}

void CQuillonMouseDevice::setSecondKeyList(std::vector<KeyAssignmentEntry> keys)
{
    m_secondKeyList = std::move(keys);
    m_profile.setSecondKeyList(m_secondKeyList);
}

DpiStage CQuillonMouseDevice::heldStage(DpiStage stage) const
{
    // Before the information block is read the range is not known; the
    // stages are held when it is.
    if (m_dpiScale.step == 0 && m_dpiScale.highestPosition == 0)
        return stage;
    stage.dpiX = static_cast<std::uint16_t>(HeldPosition(m_dpiScale, stage.dpiX));
    stage.dpiY = static_cast<std::uint16_t>(HeldPosition(m_dpiScale, stage.dpiY));
    return stage;
}

void CQuillonMouseDevice::setDpiStages(std::vector<DpiStage> stages)
{
    for (DpiStage& stage : stages)
        stage = heldStage(stage);
    m_dpiStages = std::move(stages);
    m_profile.setDpiStages(m_dpiStages);
}

std::vector<DpiStage> CQuillonMouseDevice::dpiStagesWith(int stage) const
{
    std::vector<DpiStage> stages = m_dpiStages;
    // The copy grows so that index `stage` exists; with 2 stages and stage 4 it holds 5, the new
    // ones default-constructed. A negative stage leaves the size as it is.
    if (stage >= 0 && static_cast<std::size_t>(stage) >= stages.size())
        stages.resize(static_cast<std::size_t>(stage) + 1);
    return stages;
}

int CQuillonMouseDevice::activeStage()
{
    // A stored stage outside 0 to kStageCount - 1 is clamped to the nearest end.
    return std::clamp(m_profile.activeStage(), 0, static_cast<int>(kStageCount) - 1);
}

void CQuillonMouseDevice::setActiveStage(int stage)
{
    m_profile.setActiveStage(std::clamp(stage, 0, static_cast<int>(kStageCount) - 1));
}

void CQuillonMouseDevice::setSystemWords(const SystemWords& words)
{
    m_systemWords = words;
    m_profile.setSystemWords(words);
}

void CQuillonMouseDevice::changeStage(int stage, const std::function<void(DpiStage&)>& change)
{
    // A stage outside 0 to kStageCount - 1 is ignored. The change is made on a copy, then every
    // stage is held and stored together.
    if (stage < 0 || stage >= static_cast<int>(kStageCount))
        return;
    std::vector<DpiStage> stages = dpiStagesWith(stage);
    change(stages[stage]);
    setDpiStages(std::move(stages));
}

void CQuillonMouseDevice::setStagePosition(int stage, std::uint16_t position)
{
    changeStage(stage, [&](DpiStage& s) { s.dpiX = position; });
}

void CQuillonMouseDevice::setStageEnabled(int stage, bool enabled)
{
    changeStage(stage, [&](DpiStage& s) { s.active = enabled ? 1 : 0; });
}

void CQuillonMouseDevice::setStageColour(int stage, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    changeStage(stage, [&](DpiStage& s) {
        s.red = red;
        s.green = green;
        s.blue = blue;
    });
}

void CQuillonMouseDevice::setSystemHalf(std::size_t word, SystemHalf half, int value)
{
    // Each system word holds two 16-bit halves: word 0 pointer speed (high) and double-click time
    // (low), word 1 page scrolling (high) and pointer precision (low), word 2 polling rate (high)
    // and scroll lines (low). The other half is kept, and the value is clamped, so 70000 is stored
    // as 0xFFFF and -3 as 0.
    SystemWords words = m_systemWords;
    const auto v = static_cast<std::uint32_t>(std::clamp(value, 0, 0xFFFF));
    words[word] = half == SystemHalf::Low ? packHalves(v, highHalf(words[word])) : packHalves(lowHalf(words[word]), v);
    setSystemWords(words);
}

int CQuillonMouseDevice::pollingRate() const
{
    const int index = static_cast<int>(highHalf(m_systemWords[2]));
    // An index at or beyond kPollingRateCount reads as rate 0.
    return index < kPollingRateCount ? index : 0;
}

void CQuillonMouseDevice::setPollingRate(int index)
{
    // An index out of range is stored as 0.
    setSystemHalf(2, SystemHalf::High, index < 0 || index >= kPollingRateCount ? 0 : index);
}

void CQuillonMouseDevice::setPointerSpeed(int speed)
{
    setSystemHalf(0, SystemHalf::High, speed);
}

void CQuillonMouseDevice::setDoubleClickTime(int milliseconds)
{
    setSystemHalf(0, SystemHalf::Low, milliseconds);
}

void CQuillonMouseDevice::setPointerPrecision(bool on)
{
    setSystemHalf(1, SystemHalf::Low, on ? 1 : 0);
}

void CQuillonMouseDevice::setScrolling(bool page, int lines)
{
    setSystemHalf(1, SystemHalf::High, page ? 1 : 0);
    // Two separate stores; each updates the profile's system words on its own.
    setSystemHalf(2, SystemHalf::Low, lines);
}

// --- Lighting ---------------------------------------------------------------

void CQuillonMouseDevice::storeCache(const LightSetting& setting)
{
    // The direction (fx) is not cached; ReadSettingsBack does not restore it either.
    m_cache.modeIndex = setting.selectItem;
    m_cache.brightness = setting.light;
    m_cache.speed = setting.speed;
    m_cache.multicolour = setting.multiColor;
    m_cache.red = setting.red;
    m_cache.green = setting.green;
    m_cache.blue = setting.blue;
}

int CQuillonMouseDevice::ApplyLightSetting()
{
    // The profile is read before lightingLock is taken. Everything the lighting thread uses then
    // changes under the lock in one step.
    const LightSetting setting = m_profile.lightSetting();
    const std::vector<LightListEntry> records = m_profile.lightList();
    std::vector<LedEffectStep> effectSteps = m_profile.effectSteps();
    const auto now = m_services.lightingClock.now();
    std::lock_guard lock(lightingLock());
    // This comparison must come before storeCache, which overwrites the cached mode. Reactive
    // state is reset only when the mode actually changes.
    if (setting.selectItem != m_cache.modeIndex) {
        reactive().ResetReactive();
        reactive().setMarquee(0, 1);
    }
    // The base setter is called, not this class's, so the setting is not written back into the
    // profile it came from.
    CQuillonUSBDevice::SetLightSetting(setting);
    storeCache(setting);
    // The per-LED effects start once; the mouse's lighting thread never runs
    // them afterwards.
    SetLedRecords(records);
    RestartLedAnimators(now);
    // Returns 1 in every case.
    m_player.restart(std::move(effectSteps));
    return 1;
}

void CQuillonMouseDevice::SetLightSetting(const LightSetting& setting)
{
    CQuillonUSBDevice::SetLightSetting(setting);
    // Unlike the base setter, this one also stores the setting in the profile, so a later
    // ApplyLightSetting keeps it.
    m_profile.setLightSetting(setting);
}

std::span<const LightingStep> CQuillonMouseDevice::modeSteps() const
{
    return kMouseModeSteps;
}

void CQuillonMouseDevice::RunLightingStep(LightingStep step, std::chrono::milliseconds now)
{
    // Wave, columns and ripple are played by the mouse's step runner; columns also gets the mode
    // index. Every other step goes to the base class.
    switch (step) {
    case LightingStep::KindFirst: m_steps.StepWave(effectSetting(), leds()); break;
    case LightingStep::KindSecond:
        m_steps.StepColumns(effectSetting(), lightSetting().selectItem, reactive(), leds());
        break;
    case LightingStep::KindThird: m_steps.StepRipple(effectSetting(), leds()); break;
    case LightingStep::PerLed: break; // the user lighting runs per pass (RunEveryPass)
    default: CQuillonUSBDevice::RunLightingStep(step, now); break;
    }
}

void CQuillonMouseDevice::RunEveryPass(int passes, std::chrono::milliseconds now)
{
    const LightSetting& setting = lightSetting();
    // Only user modes (kBuiltinEffectCount and above) play passes.
    if (setting.selectItem < kBuiltinEffectCount)
        return;
    // After a stall of 5000 passes, only 1000 are played.
    for (int pass = 0; pass < std::min(passes, kMaxPlayerPasses); ++pass)
        m_player.pass(setting.speed, now, leds());
}

// --- Notifications ------------------------------------------------------------

void CQuillonMouseDevice::HandleEventCode(std::uint16_t code)
{
    // Settings changes go to the base handler.
    if (code == kEventSettingsChanged) {
        CQuillonUSBDevice::HandleEventCode(code);
        return;
    }
    if (code == kEventKeyFlash) {
        // Only the cable's notification interface flashes; while the mouse
        // is on its receiver the flash is not shown.
        if (onReceiver())
            return;
        std::lock_guard lock(lightingLock());
        // The ripple is started only in ripple mode, under the lighting lock the lighting thread
        // also takes.
        if (lightSetting().selectItem == kRippleMode)
            m_steps.StartRipple(m_random);
        return;
    }
    // Codes below kEventSettingsChanged, other than the key flash handled above, are ignored, and
    // so is any code while the channel is closed.
    if (code < kEventSettingsChanged || !channel().isOpen())
        return;
    // The high byte is the kind. In the low byte, the low nibble is the active profile and the
    // high nibble the stage, so a profile-and-stage code with low byte 0x21 names profile 1, stage
    // 2.
    const auto kind = static_cast<std::uint8_t>(code >> 8);
    const auto low = static_cast<std::uint8_t>(code & 0xFF);
    if (kind != kEventProfile && kind != kEventProfileAndStage)
        return;
    {
        std::lock_guard lock(lightingLock());
        m_cache.activeProfile = low & 0x0F;
        if (kind == kEventProfileAndStage)
            m_cache.activeStage = low >> 4;
    }
    // The stage chosen with the mouse's own button is the profile's from now
    // on, or the next write would put the old one back. The model changes on
    // the device's queue, as the page's own changes do.
    if (kind == kEventProfileAndStage)
        work().post(
            [this, stage = low >> 4] {
                // Taken under modelLock when the post runs. Nothing changes if the reported stage
                // is already the profile's.
                std::lock_guard model(modelLock());
                if (stage == activeStage())
                    return;
                setActiveStage(stage);
                SaveProfile();
                postRefresh();
            },
            "reported-stage");
    // The page is refreshed for every profile or profile-and-stage code, whether or not the stage
    // changed.
    postRefresh();
}

// --- Settings record ----------------------------------------------------------

int CQuillonMouseDevice::WriteDeviceSettings(int profileSlot, int byte0, int flag, int screenWidth,
                                             int screenHeight)
{
    // The lighting comes from a snapshot, so a concurrent change is not read half-written.
    const LightSetting light = lightSettingSnapshot();
    MouseSettings settings;
    // byte0 becomes the active-profile byte, and flag becomes the caller flag. Both are cut to 8
    // bits.
    settings.activeProfile = static_cast<std::uint8_t>(byte0);
    settings.modeIndex = light.selectItem;
    settings.brightness = light.light;
    settings.speed = light.speed;
    settings.direction = light.fx;
    settings.multicolour = light.multiColor;
    settings.red = light.red;
    settings.green = light.green;
    settings.blue = light.blue;
    settings.pollingRate = static_cast<std::uint8_t>(pollingRate());
    settings.activeStage = static_cast<std::uint8_t>(activeStage());
    // At most kStageCount stages are sent, each held against the DPI range. Missing stages keep
    // MouseSettings' defaults.
    for (std::size_t i = 0; i < std::min(m_dpiStages.size(), kStageCount); ++i)
        settings.stages[i] = wireStage(heldStage(m_dpiStages[i]));
    settings.callerFlag = static_cast<std::uint8_t>(flag);
    settings.screenWidth = static_cast<std::uint16_t>(std::clamp(screenWidth, 0, 0xFFFF));
    settings.screenHeight = static_cast<std::uint16_t>(std::clamp(screenHeight, 0, 0xFFFF));
    const std::vector<CorrectionEntry> corrections = m_profile.corrections();
    // The first correction entry with a nonzero select supplies the correction values; with none,
    // the defaults stay.
    const auto chosen = std::find_if(corrections.begin(), corrections.end(),
                                     [](const CorrectionEntry& entry) { return entry.select != 0; });
    if (chosen != corrections.end()) {
        settings.correctMinSq = chosen->minSq;
        settings.correctPixThresh = chosen->pixThresh;
    }
    const MouseSettingsRecord record = EncodeMouseSettings(settings, modeCodes());
    // The record's address is the slot times kSlotStride; a negative slot writes slot 0.
    const auto base = static_cast<std::uint16_t>(std::max(profileSlot, 0) * mr::kSlotStride);
    CommandChannel& ch = channel();
    return runCommands({[&] { return ch.BeginConfig(); }, [&] { return ch.WriteSettings(record, base); },
                        [&] { return ch.EndConfig(); }});
}

int CQuillonMouseDevice::ReadSettingsBack()
{
    {
        std::lock_guard lock(lightingLock());
        // The cache before this read is kept, under the same lock the lighting thread takes.
        m_previousCache = m_cache;
    }
    // Synchronised lighting is switched off even when the channel turns out to be closed.
    channel().setSynchronisedLighting(false);
    if (!channel().isOpen())
        return 0;
    std::array<std::uint8_t, 1> active{};
    std::array<std::uint8_t, mr::kReadSize> record{};
    CommandChannel& ch = channel();
    // The first read takes one byte at offset 0, the active slot. The second read then takes the
    // record at that slot times kSlotStride. Either failure returns 0 and changes nothing else.
    if (runCommands({[&] { return ch.ReadSettings(active, 0); }}) != CommandResult::Ok)
        return 0;
    const auto base = static_cast<std::uint16_t>(active[0] * mr::kSlotStride);
    if (runCommands({[&] { return ch.ReadSettings(record, base); }}) != CommandResult::Ok)
        return 0;

    const std::vector<std::uint8_t> codes = modeCodes();
    const MouseSettingsReadBack read = DecodeMouseSettings(record, codes);
    LightSetting setting = lightSettingSnapshot();
    // A code the list does not hold leaves the host's mode as it is.
    const bool known = std::find(codes.begin(), codes.end(), record[mr::kModeAt]) != codes.end();
    MouseSettingsReadBack cache;
    {
        std::lock_guard lock(lightingLock());
        m_cache.activeProfile = read.activeProfile;
        if (known)
            m_cache.modeIndex = read.modeIndex;
        m_cache.brightness = read.brightness;
        m_cache.speed = read.speed;
        m_cache.multicolour = read.multicolour;
        m_cache.red = read.red;
        m_cache.green = read.green;
        m_cache.blue = read.blue;
        m_cache.activeStage = read.activeStage;
        cache = m_cache;
    }
    // The setting is rebuilt from the cache, not from `read`, so an unknown mode keeps the host's
    // index. The direction keeps the snapshot's value.
    setting.selectItem = cache.modeIndex;
    setting.light = cache.brightness;
    setting.speed = cache.speed;
    setting.multiColor = cache.multicolour;
    setting.red = cache.red;
    setting.green = cache.green;
    setting.blue = cache.blue;
    m_profile.setActiveStage(cache.activeStage);
    // This class's setter is used, so the profile gets the setting too before it is saved.
    SetLightSetting(setting);
    SaveProfile();
    RefreshPage();
    return 1;
}

// --- Keys and macros ----------------------------------------------------------

std::vector<PlacedKey> CQuillonMouseDevice::placedKeys(const std::vector<KeyAssignmentEntry>& keys) const
{
    std::vector<PlacedKey> placed;
    // Only the first kLogicalButtonCount entries are placed. A button the mouse lacks keeps
    // PlacedKey's default slot.
    for (std::size_t button = 0; button < std::min(keys.size(), kLogicalButtonCount); ++button) {
        const KeyAssignmentEntry& entry = keys[button];
        PlacedKey key;
        if (buttonPresent(button))
            key.slot = m_buttonSlots[button];
        key.assignment = {entry.assignment.kind, entry.assignment.first, entry.assignment.second};
        key.factory = {entry.defaultAssignment.kind, entry.defaultAssignment.first, entry.defaultAssignment.second};
        placed.push_back(key);
    }
    return placed;
}

std::vector<int> CQuillonMouseDevice::ListUsedMacros() const
{
    // The count stays unknown when the macro list could not be read.
    std::optional<std::size_t> count;
    if (m_macroNames)
        count = m_macroNames->size();
    const std::vector<std::uint8_t> used = vantorix::ListUsedMacros(placedKeys(m_keyList), count);
    return {used.begin(), used.end()};
}

void CQuillonMouseDevice::DropStaleMacroKeys()
{
    // The list is reloaded so the check uses the macros on disk, not the ones last shown.
    LoadNameLists();
    // Without a readable list nobody can tell which macros exist.
    if (!m_macroNames)
        return;
    // Nothing is stored or saved when no key pointed at a missing macro.
    if (!ResetKeysOfMissingMacros(m_keyList, m_macroNames->size()))
        return;
    m_profile.setKeyList(m_keyList);
    SaveProfile();
    // The base refresh is called because the name lists were just reloaded.
    CQuillonUSBDevice::RefreshPage();
}

int CQuillonMouseDevice::WriteKeyBlock(int bank, const std::vector<KeyAssignmentEntry>& keys)
{
    // A failed information read returns 0, not the channel's own failure.
    if (readInfo() != CommandResult::Ok)
        return 0;
    std::optional<std::size_t> macroCount;
    if (const std::optional<MacroList> macros = ReadMacroList())
        macroCount = macros->size();
    // The block is built from the default key map cut to m_keySlots entries, a count that only
    // ReadCapabilities sets. The macro count is read fresh and stays unknown if the list is
    // unreadable.
    const std::vector<std::uint8_t> block = BuildKeyBlock(
        std::span(m_defaultKeyMap).first(m_keySlots * key_block::kEntrySize), placedKeys(keys), macroCount);
    CommandChannel& ch = channel();
    return runCommands({[&] { return ch.BeginConfig(); }, [&] { return ch.WriteKeyMap(block, bank); },
                        [&] { return ch.EndConfig(); }});
}

int CQuillonMouseDevice::WriteKeys(int bank)
{
    return WriteKeyBlock(bank, m_keyList);
}

std::optional<std::size_t> CQuillonMouseDevice::ReadMacroCapacity()
{
    // The information block is read again, so the capacity follows the mouse's current report.
    if (readInfo() != CommandResult::Ok)
        return std::nullopt;
    return macroCapacity();
}

int CQuillonMouseDevice::WriteMacroBlock(const std::vector<int>& macros)
{
    constexpr int kFailed = -1;
    const std::optional<std::size_t> capacity = ReadMacroCapacity();
    // An unknown capacity gives -1; otherwise the result is WriteMacroImage's.
    return capacity ? WriteMacroImage(macros, *capacity) : kFailed;
}

int CQuillonMouseDevice::UploadRecoil()
{
    const int info = readInfo();
    if (info != CommandResult::Ok)
        return info;
    std::array<MacroEvents, macro_block::kRecoilPatterns> patterns;
    // One pattern file per gun index, read from the data folder.
    for (int gun = 0; gun < kRecoilPatternCount; ++gun)
        patterns[gun] = eventsOf(readjsonFile(ShootFilePath(dataFolder(), gun)));
    const std::optional<std::vector<std::uint8_t>> block = EncodeRecoilBlock(patterns);
    // A set of patterns the block cannot hold is reported as NoReply without anything being sent.
    if (!block)
        return CommandResult::NoReply;
    CommandChannel& ch = channel();
    return runCommands({[&] { return ch.BeginConfig(); }, [&] { return ch.WriteRecoil(*block); },
                        [&] { return ch.EndConfig(); }});
}

} // namespace vantorix
