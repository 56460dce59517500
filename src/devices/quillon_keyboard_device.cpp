/*
 * Drives one Quillon keyboard over its command channel. It reads the keyboard's key and LED tables
 * to map logical keys to slots and LED positions, keeps the working copies of key list, system
 * words, frame interval and lighting in step with the profile files, and reads back and writes the
 * keyboard's settings record. OnDeviceReady sets the order the rest relies on: key tables first so
 * slots are known, then the profile, the settings read-back and the page. m_recordMutex guards the
 * cached record, system words, frame interval and mode codes shared between the window's thread
 * and the device's queue; the lighting lock guards LED state and the key maps. Custom colour
 * groups, live frames, device events and screen uploads all build on these maps and the cached
 * record.
 */
#include "quillon_keyboard_device.h"

#include <algorithm>

#include "devicelink/config_sequence.h"
#include "devicelink/device_info.h"
#include "macros/macro_list.h"
#include "devicelink/light_mode_codes.h"
#include "platform/debug_line.h"
#include "profiles/json_file.h"
#include "profiles/keyboard_factory_keys.h"
#include "profiles/profile_paths.h"
#include "profiles/stale_macro_keys.h"
#include "screen/frame_slots.h"
#include "screen/screen_record.h"

namespace vantorix {

namespace {

constexpr std::uint16_t kEventSettingsChanged = 0x0401;
constexpr std::uint16_t kEventProfileChanged = 0x0402; // the keyboard changed its profile too
constexpr std::uint8_t kEventSlot = 0x10;             // high byte: the active slot is the low nibble
constexpr std::uint8_t kEventSlotAndValue = 0x11;     // also the slot's value, bits 4-7
constexpr std::size_t kColourTableSize = 512;
constexpr int kColourPageSize = 512;

KeyTriple tripleOf(const KeyAssignment& key)
{
    return {key.kind, key.first, key.second};
}

} // namespace

CQuillonKeyboardDevice::CQuillonKeyboardDevice(DeviceServices services)
    : CQuillonUSBDevice(std::move(services), DeviceKind::Keyboard)
{
    // kNoSlot marks unmatched keys, so frames and colour tables skip every key until ReadKeyTables
    // has run.
    m_keyToSlot.fill(kNoSlot);
    m_keyToLed.fill(kNoSlot);
}

void CQuillonKeyboardDevice::ReadPowerStatus()
{
    ReadPowerStatusOverLink();
}

bool CQuillonKeyboardDevice::IsWirelessLinked()
{
    return IsLinkedThroughReceiver();
}

bool CQuillonKeyboardDevice::wantsLiveFrames() const
{
    // Asked on the window's thread while a lighting client's work may change
    // the mode on the device's queue.
    const std::uint8_t mode = lightSettingSnapshot().selectItem;
    // Frames are wanted only in the two host-run modes, and only while software lighting is on.
    return softwareLighting() && (mode == kHostModeFirst || mode == kHostModeSecond);
}

// --- Tables ------------------------------------------------------------------

bool CQuillonKeyboardDevice::ReadKeyTables()
{
    CommandChannel& link = channel();
    if (!link.isOpen())
        return false;
    // EndConfig runs whenever BeginConfig did, even after a failed read, so config mode is always
    // closed again.
    link.BeginConfig();
    std::array<std::uint8_t, device_info::kSize> info{};
    bool ok = ReadInfoBlock(info);
    const std::size_t slots = info[device_info::kKeySlotsAt];
    // The table holds one entry per slot. With the keyboard's 3 bytes a slot, 120 slots ask for
    // 360 bytes.
    const std::size_t length = slots * key_block::kEntrySize;
    // A key table longer than the commands move leaves every key unmapped.
    ok = ok && link.SetDataLength(length);
    std::vector<std::uint8_t> keyMap(length);
    std::vector<std::uint8_t> ledMap(slots);
    // Each read runs only if every earlier step succeeded.
    ok = ok && link.ReadKeyMap(keyMap) == CommandResult::Ok;
    ok = ok && link.ReadKeyLedMap(ledMap) == CommandResult::Ok;
    link.EndConfig(1);
    if (!ok)
        return false;
    // Nothing is stored unless all reads succeeded; otherwise the previous tables and maps stay in
    // use.
    m_keySlots = slots;
    // Kept as the keyboard's own table, which WriteKeyBlock uses as the base its keys overwrite.
    m_keySlotTable = keyMap;
    rebuildKeyMaps(keyMap, ledMap);
    m_screen.setGeometry(ScreenGeometryOf(info));
    return true;
}

std::vector<KnownKey> CQuillonKeyboardDevice::knownKeys()
{
    // Before the first LoadProfile the key list is the profile's on disk:
    // what the host wrote in an earlier run.
    if (m_keyList.empty())
        LoadProfileFiles();
    const std::vector<KeyAssignmentEntry> keys = m_keyList.empty() ? m_profile.keyList() : m_keyList;
    // Each key as if in its own slot: the triples a key block carries,
    // macro numbers turned into upload places.
    std::vector<PlacedKey> placed;
    // A key past the end of the list keeps its factory triple as its written one.
    for (std::size_t key = 0; key < kLogicalKeys; ++key) {
        const KeyTriple factory = tripleOf(KeyboardFactoryKeys[key]);
        placed.push_back({key, key < keys.size() ? tripleOf(keys[key].assignment) : factory, factory});
    }
    // Each key is placed in the slot numbered by its own index on an all-zero table, so
    // KeySlot(written, key) reads back exactly what a write would put there for that key.
    const std::vector<std::uint8_t> written =
        BuildKeyBlock(std::vector<std::uint8_t>(kLogicalKeys * key_block::kEntrySize, 0), placed, macroCount());
    std::vector<KnownKey> known;
    for (std::size_t key = 0; key < kLogicalKeys; ++key)
        known.push_back({placed[key].factory, KeySlot(written, key)});
    return known;
}

void CQuillonKeyboardDevice::rebuildKeyMaps(std::span<const std::uint8_t> keyMap, std::span<const std::uint8_t> ledMap)
{
    // knownKeys may read profile files, so matching runs before the lighting lock is taken; only
    // the map update holds the lock.
    const std::vector<std::uint8_t> slots = MatchLogicalKeys(knownKeys(), keyMap, kNoSlot);
    std::lock_guard lock(lightingLock());
    for (std::size_t key = 0; key < kLogicalKeys; ++key) {
        m_keyToSlot[key] = slots[key];
        // A key with no slot, or with a slot outside the LED map, gets no LED.
        m_keyToLed[key] = slots[key] < ledMap.size() ? ledMap[slots[key]] : kNoSlot;
    }
}

std::vector<PlacedKey> CQuillonKeyboardDevice::placedKeys(const std::vector<KeyAssignmentEntry>& keys) const
{
    std::vector<PlacedKey> placed;
    // Keys past kLogicalKeys are dropped; a key with no matched slot is placed without one.
    const std::size_t count = std::min(keys.size(), kLogicalKeys);
    for (std::size_t key = 0; key < count; ++key) {
        std::optional<std::size_t> slot;
        if (m_keyToSlot[key] != kNoSlot)
            slot = m_keyToSlot[key];
        placed.push_back({slot, tripleOf(keys[key].assignment), tripleOf(keys[key].defaultAssignment)});
    }
    return placed;
}

// --- Profile -----------------------------------------------------------------

void CQuillonKeyboardDevice::takeProfileModel()
{
    // Copies the loaded profile into the working state. System words and frame interval change
    // under m_recordMutex because settingsToWrite reads them while that lock is held.
    m_keyList = m_profile.keyList();
    {
        std::lock_guard lock(m_recordMutex);
        m_systemWords = m_profile.systemWords();
        m_frameInterval = m_profile.frameInterval();
    }
    ApplyLightSetting();
}

int CQuillonKeyboardDevice::LoadProfile()
{
    LoadProfileFiles();
    takeProfileModel();
    // Always reports 1.
    return 1;
}

void CQuillonKeyboardDevice::RestoreDefaults()
{
    // Profile files are loaded first when no profile path is set yet, so the defaults have a path
    // to be saved to.
    if (m_profile.profilePath().empty())
        LoadProfileFiles();
    LoadDefaultProfileObject();
    takeProfileModel();
    SaveProfile();
    RefreshPage();
}

int CQuillonKeyboardDevice::ApplyLightSetting()
{
    // Calls the base setters directly, so reapplying the profile's own settings does not write
    // them back into m_profile.
    CQuillonUSBDevice::SetLightSetting(m_profile.lightSetting());
    CQuillonUSBDevice::SetAudioLightSetting(m_profile.audioLightSetting());
    // In custom colour mode, the stored group is loaded into the LEDs and sent to the keyboard.
    if (lightSetting().selectItem == kCustomColourMode)
        LoadCustomGroup();
    SetLedRecords(m_profile.lightList());
    // Animators restart from the lighting clock's current time.
    RestartLedAnimators(m_services.lightingClock.now());
    return 1;
}

void CQuillonKeyboardDevice::SetLightSetting(const LightSetting& setting)
{
    // Overrides the base setter so the profile's copy follows every light change.
    CQuillonUSBDevice::SetLightSetting(setting);
    m_profile.setLightSetting(setting);
}

void CQuillonKeyboardDevice::SetAudioLightSetting(const AudioLightSetting& setting)
{
    CQuillonUSBDevice::SetAudioLightSetting(setting);
    m_profile.setAudioLightSetting(setting);
}

void CQuillonKeyboardDevice::SetKeyList(std::vector<KeyAssignmentEntry> keys)
{
    m_keyList = std::move(keys);
    m_profile.setKeyList(m_keyList);
    SaveProfile();
}

void CQuillonKeyboardDevice::SetSystemWords(const SystemWords& words)
{
    {
        std::lock_guard lock(m_recordMutex);
        m_systemWords = words;
    }
    m_profile.setSystemWords(words);
    SaveProfile();
}

void CQuillonKeyboardDevice::ResetRepeat()
{
    SystemWords words = systemWords();
    // Only repeat and repeat delay go back to factory values; every other half of the words is
    // kept.
    words = withKeyboardSetting(words, KeyboardSetting::Repeat, kFactoryRepeat);
    words = withKeyboardSetting(words, KeyboardSetting::RepeatDelay, kFactoryRepeatDelay);
    SetSystemWords(words);
}

void CQuillonKeyboardDevice::LoadNameLists()
{
    const Json::Value names = readjsonFile(defaultDataFolder() / kDefaultLightFileName);
    // A negative light index is clamped to 0.
    const auto lightIndex = static_cast<Json::ArrayIndex>(std::max(GetLightIndex(), 0));
    m_builtinEffects = builtinEffects(names, lightIndex);
    m_lightZones = areaLightNames(names, lightIndex);
    std::vector<std::uint8_t> codes;
    for (int code : modeCodes(m_builtinEffects))
        codes.push_back(static_cast<std::uint8_t>(code));
    {
        // Stored under m_recordMutex because modeCodesSnapshot reads the codes from the device's
        // queue.
        std::lock_guard lock(m_recordMutex);
        m_modeCodes = std::move(codes);
    }
    m_macroNames.clear();
    // An unreadable macro list leaves the names empty.
    for (const MacroListEntry& macro : ReadMacroList().value_or(MacroList{}))
        m_macroNames.push_back(macro.name);
    m_userEffectNames = userEffectNames(m_profile.lightConfig(), static_cast<Json::ArrayIndex>(std::max(GetLightIndex(), 0)));
}

void CQuillonKeyboardDevice::RefreshPage()
{
    // The name lists are reloaded before the base refresh, so the page shows current effect, zone
    // and macro names.
    LoadNameLists();
    CQuillonUSBDevice::RefreshPage();
}

// --- Device ready and read-back ----------------------------------------------

void CQuillonKeyboardDevice::OnDeviceReady()
{
    ReadKeyTables();
    LoadProfile();
    ReadSettingsRecord();
    RefreshPage();
    // Only a keyboard that has screen geometry reads its remaining frame capacity and asks for the
    // screen window.
    if (m_screen.geometry()) {
        m_screen.ReadRemainingCapacity(frameStore());
        notify([this](DeviceObserver& o) { o.deviceMessage(*this, DeviceMessage::ScreenWindowWanted, 0); });
    }
    // Sends the record back using profile slot 0, built on the cache the read-back just filled.
    WriteDeviceSettings(0, 0, 1, 0, 0);
}

void CQuillonKeyboardDevice::ReadBackSettings()
{
    // exchange clears the flag, so a profile change the keyboard reports reloads the profile once;
    // later read-backs skip the reload until another event sets the flag again.
    if (m_deviceChanged.exchange(false))
        LoadProfile();
    ReadSettingsRecord();
    RefreshPage();
}

KeyboardSettingsRecord CQuillonKeyboardDevice::settingsCache() const
{
    std::lock_guard lock(m_recordMutex);
    return m_cache;
}

int CQuillonKeyboardDevice::ReadSettingsRecord()
{
    CommandChannel& link = channel();
    // Synchronised lighting is switched off before anything else, even when the link turns out to
    // be closed.
    link.setSynchronisedLighting(false);
    if (!link.isOpen())
        return CommandResult::NoReply;
    const std::vector<std::uint8_t> codes = modeCodesSnapshot();
    // The legacy read commands are chosen by the device kind and interface number.
    const bool legacy = UsesLegacyReads(identity().kind, identity().interfaceNumber);
    auto read = [&](std::span<std::uint8_t> out) {
        return legacy ? link.ReadSettingsLegacy(out, 0) : link.ReadSettings(out, 0);
    };
    std::array<std::uint8_t, 1> slot{};
    KeyboardSettingsRecord record{};
    // The first read fetches only the active slot byte; the full record is read only if that read
    // succeeded.
    int result = read(slot);
    if (result == CommandResult::Ok)
        result = read(record);
    if (result != CommandResult::Ok)
        return result;

    LightSetting setting = lightSettingSnapshot();
    const KeyboardSettingsReadBack back = DecodeKeyboardSettings(record, codes, setting.selectItem);
    {
        std::lock_guard lock(m_recordMutex);
        m_cache = back.cache;
    }
    // Stored atomically because HandleEventCode also writes it from event handling.
    m_activeSlot.store(slot[0]);
    const KeyboardSettings& fromDevice = back.settings;
    setting.selectItem = fromDevice.modeIndex;
    setting.light = fromDevice.brightness;
    setting.speed = fromDevice.speed;
    setting.fx = fromDevice.direction;
    setting.multiColor = fromDevice.multicolour;
    setting.red = fromDevice.red;
    setting.green = fromDevice.green;
    setting.blue = fromDevice.blue;
    setting.zzccLedMode = fromDevice.secondaryMode;
    setting.customGroup = fromDevice.customGroup;
    // Goes through this class's override, so the profile's light setting follows the device.
    SetLightSetting(setting);
    // In custom colour mode, the group the keyboard names is loaded into the LEDs and written back
    // to it.
    if (setting.selectItem == kCustomColourMode) {
        loadGroupIntoLeds(setting.customGroup);
        WriteCustomGroup();
    }

    // Only the four keyboard-kept halves come from the device; repeat and repeat delay, in word 0,
    // keep their profile values.
    SystemWords words;
    {
        std::lock_guard lock(m_recordMutex);
        words = withKeyboardSetting(m_systemWords, KeyboardSetting::SixKey, fromDevice.sixKey);
        words = withKeyboardSetting(words, KeyboardSetting::PollingRate, fromDevice.pollingRate);
        words = withKeyboardSetting(words, KeyboardSetting::WLock, fromDevice.wLock);
        words = withKeyboardSetting(words, KeyboardSetting::WinLock, fromDevice.winLock);
        m_systemWords = words;
        m_frameInterval = fromDevice.frameInterval;
    }
    // The profile is updated and saved outside the lock.
    m_profile.setSystemWords(words);
    m_profile.setFrameInterval(fromDevice.frameInterval);
    SaveProfile();
    return CommandResult::Ok;
}

std::vector<std::uint8_t> CQuillonKeyboardDevice::modeCodesSnapshot()
{
    {
        std::lock_guard lock(m_recordMutex);
        if (!m_modeCodes.empty())
            return m_modeCodes;
    }
    // Not loaded yet: read the codes alone; the other name lists belong to
    // the window's thread.
    const Json::Value names = readjsonFile(defaultDataFolder() / kDefaultLightFileName);
    std::vector<std::uint8_t> codes;
    for (int code : modeCodes(builtinEffects(names, static_cast<Json::ArrayIndex>(std::max(GetLightIndex(), 0)))))
        codes.push_back(static_cast<std::uint8_t>(code));
    // Another thread may have filled the codes in the meantime; the first stored set wins and is
    // the one returned.
    std::lock_guard lock(m_recordMutex);
    if (m_modeCodes.empty())
        m_modeCodes = codes;
    return m_modeCodes;
}

// Called with m_recordMutex held.
KeyboardSettings CQuillonKeyboardDevice::settingsToWrite(std::uint8_t activeSlot, const LightSetting& light) const
{
    KeyboardSettings settings;
    settings.activeSlot = activeSlot;
    settings.modeIndex = light.selectItem;
    settings.brightness = light.light;
    settings.speed = light.speed;
    settings.direction = light.fx;
    settings.multicolour = light.multiColor;
    settings.red = light.red;
    settings.green = light.green;
    settings.blue = light.blue;
    settings.secondaryMode = light.zzccLedMode;
    settings.customGroup = light.customGroup;
    // Each keyboard-kept setting is one half of a system word, narrowed to a byte.
    auto byteOf = [&](KeyboardSetting setting) {
        return static_cast<std::uint8_t>(keyboardSettingValue(m_systemWords, setting));
    };
    settings.sixKey = byteOf(KeyboardSetting::SixKey);
    settings.pollingRate = byteOf(KeyboardSetting::PollingRate);
    settings.wLock = byteOf(KeyboardSetting::WLock);
    settings.winLock = byteOf(KeyboardSetting::WinLock);
    settings.frameInterval = static_cast<std::uint16_t>(m_frameInterval);
    return settings;
}

int CQuillonKeyboardDevice::WriteDeviceSettings(int profileSlot, int, int, int, int)
{
    CommandChannel& link = channel();
    if (!link.isOpen())
        return CommandResult::NoReply;
    const std::vector<std::uint8_t> codes = modeCodesSnapshot();
    const LightSetting light = lightSettingSnapshot();
    KeyboardSettingsRecord record;
    {
        std::lock_guard lock(m_recordMutex);
        // The slot the keyboard last reported stays its active one: a
        // write from the host does not switch it back.
        record = EncodeKeyboardSettings(m_cache, settingsToWrite(static_cast<std::uint8_t>(m_activeSlot.load()), light),
                                        codes, m_services.localTime());
    }
    const int result = RunConfigSequence(link, [&] {
        // The record goes at profileSlot × kSlotStride, so profile slot 0 writes at offset 0.
        return link.WriteSettings(record, static_cast<std::uint16_t>(profileSlot * keyboard_record::kSlotStride));
    });
    if (result != CommandResult::Ok)
        return result;
    // The cache is replaced only after a successful write, so a failed write leaves the old record
    // as the base for the next one.
    std::lock_guard lock(m_recordMutex);
    m_cache = record;
    return 1;
}

// --- Keys and macros ---------------------------------------------------------

std::optional<std::size_t> CQuillonKeyboardDevice::macroCount() const
{
    const std::optional<MacroList> list = ReadMacroList();
    if (!list)
        return std::nullopt;
    // nullopt when the list cannot be read, so callers can tell an unknown count from zero.
    return list->size();
}

std::vector<int> CQuillonKeyboardDevice::ListUsedMacros() const
{
    const std::vector<std::uint8_t> used = vantorix::ListUsedMacros(placedKeys(m_keyList), macroCount());
    return {used.begin(), used.end()};
}

void CQuillonKeyboardDevice::DropStaleMacroKeys()
{
    LoadNameLists();
    // An unreadable macro list says nothing about which macros exist.
    const std::optional<std::size_t> count = macroCount();
    if (!count)
        return;
    // Returns false when no key pointed at a missing macro; nothing is saved then.
    if (!ResetKeysOfMissingMacros(m_keyList, *count))
        return;
    m_profile.setKeyList(m_keyList);
    SaveProfile();
    // Calls the base refresh, because LoadNameLists has already run above.
    CQuillonUSBDevice::RefreshPage();
}

int CQuillonKeyboardDevice::WriteKeyBlock(int bank, const std::vector<KeyAssignmentEntry>& keys)
{
    CommandChannel& link = channel();
    // Needs the key table that ReadKeyTables stored.
    if (!link.isOpen() || m_keySlotTable.empty())
        return CommandResult::NoReply;
    std::array<std::uint8_t, device_info::kSize> info{};
    if (!ReadInfoBlock(info))
        return CommandResult::NoReply;
    // The keyboard's own table, zero-padded or cut to the slot count the info block reports now,
    // is the base the placed keys overwrite.
    std::vector<std::uint8_t> defaults = m_keySlotTable;
    defaults.resize(static_cast<std::size_t>(info[device_info::kKeySlotsAt]) * key_block::kEntrySize, 0);
    // The data length is set to the block's size before the block is written.
    if (!link.SetDataLength(defaults.size()))
        return CommandResult::NoReply;
    const std::vector<std::uint8_t> block = BuildKeyBlock(defaults, placedKeys(keys), macroCount());
    return RunConfigSequence(link, [&] { return link.WriteKeyMap(block, bank); });
}

int CQuillonKeyboardDevice::WriteKeys(int bank)
{
    return WriteKeyBlock(bank, m_keyList);
}

int CQuillonKeyboardDevice::WriteMacroBlock(const std::vector<int>& macros)
{
    // Returns 0 when there is no open channel or nothing to write, and -1 when the capacity cannot
    // be read.
    if (!channel().isOpen() || macros.empty())
        return 0;
    const std::optional<std::size_t> capacity = ReadMacroCapacity();
    return capacity ? WriteMacroImage(macros, *capacity) : -1;
}

std::optional<std::size_t> CQuillonKeyboardDevice::ReadMacroCapacity()
{
    std::array<std::uint8_t, device_info::kSize> info{};
    if (!ReadInfoBlock(info))
        return std::nullopt;
    // The capacity is the info block's unit count times kMemoryUnit.
    return std::size_t{info[device_info::kMacroUnitsAt]} * device_info::kMemoryUnit;
}

// --- Custom colour groups ----------------------------------------------------

std::vector<std::uint8_t> CQuillonKeyboardDevice::colourTable(Brightness brightness) const
{
    // Three bytes per LED position, in red, green, blue order, so position 5 fills bytes 15 to 17.
    // Positions no key covers stay zero.
    std::vector<std::uint8_t> table(kColourTableSize, 0);
    const int count = std::min<int>(ledCount(), kLogicalKeys);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t position = m_keyToLed[i];
        if (position == kNoSlot || position >= kLogicalKeys)
            continue;
        const LedColour led = leds().led(i);
        auto channelByte = [&](std::uint8_t value) {
            // Applied scales each channel by the LED's brightness; Ignored sends the raw colour.
            return brightness == Brightness::Applied ? scaleByBrightness(value, led.brightness) : value;
        };
        const std::size_t at = static_cast<std::size_t>(position) * 3;
        table[at] = channelByte(led.red);
        table[at + 1] = channelByte(led.green);
        table[at + 2] = channelByte(led.blue);
    }
    return table;
}

int CQuillonKeyboardDevice::writeColourTable(const std::vector<std::uint8_t>& table)
{
    // At most slots × entry size bytes are sent: with 3 bytes a slot, 100 slots send the first 300
    // bytes.
    const std::size_t length = std::min(m_keySlots * key_block::kEntrySize, table.size());
    if (!channel().isOpen() || length == 0)
        return CommandResult::NoReply;
    return channel().WriteKeyColours(std::span(table).first(length), lightSetting().customGroup, kColourPageSize);
}

int CQuillonKeyboardDevice::WriteCustomGroup()
{
    // Outside custom colour mode nothing is sent and 0 is returned.
    if (lightSetting().selectItem != kCustomColourMode)
        return 0;
    std::vector<std::uint8_t> table;
    {
        // The table is built under the lighting lock and sent after the lock is released, so the
        // lighting thread waits only for the copy.
        std::lock_guard lock(lightingLock());
        table = colourTable(Brightness::Applied);
    }
    return writeColourTable(table);
}

void CQuillonKeyboardDevice::loadGroupIntoLeds(int group)
{
    // The colours are fetched before the lock is taken.
    const std::vector<KeyColour> colours = m_profile.keyColours(group, static_cast<std::size_t>(ledCount()));
    std::lock_guard lock(lightingLock());
    for (std::size_t i = 0; i < colours.size(); ++i)
        leds().setLed(static_cast<int>(i), {colours[i].red, colours[i].green, colours[i].blue, colours[i].alpha});
}

void CQuillonKeyboardDevice::storeShownGroup()
{
    // With no shown group, nothing is stored.
    if (!m_shownGroup)
        return;
    std::vector<KeyColour> colours;
    {
        std::lock_guard lock(lightingLock());
        for (int i = 0; i < ledCount(); ++i) {
            const LedColour led = leds().led(i);
            // The LED's brightness goes into the alpha field, which loadGroupIntoLeds puts back as
            // brightness.
            colours.push_back({led.red, led.green, led.blue, led.brightness});
        }
    }
    m_profile.setKeyColours(*m_shownGroup, colours);
    SaveProfile();
}

void CQuillonKeyboardDevice::LoadCustomGroup()
{
    const int group = lightSetting().customGroup;
    loadGroupIntoLeds(group);
    // Marks the group as shown, so later edits are stored into it.
    m_shownGroup = group;
    postRefresh();
    WriteCustomGroup();
}

void CQuillonKeyboardDevice::UseCustomGroup(int group)
{
    // An out-of-range group is ignored. A valid one is only recorded; the LEDs are not reloaded
    // here.
    if (group < 0 || group >= CKeyboardProfiledata::kMaxColourGroups)
        return;
    m_shownGroup = group;
    LightSetting setting = lightSetting();
    setting.customGroup = static_cast<std::uint8_t>(group);
    SetLightSetting(setting);
    m_profile.setCustomGroupIndex(group);
    SaveProfile();
}

void CQuillonKeyboardDevice::ReloadCustomGroup()
{
    loadGroupIntoLeds(lightSetting().customGroup);
    WriteCustomGroup();
}

void CQuillonKeyboardDevice::FillCustomGroup(bool on)
{
    const LightSetting& setting = lightSetting();
    // Turning off fills with a default-constructed LedColour.
    const LedColour colour = on ? LedColour{setting.red, setting.green, setting.blue, 255} : LedColour{};
    {
        std::lock_guard lock(lightingLock());
        for (int i = 0; i < std::min<int>(ledCount(), kLogicalKeys); ++i)
            leds().setLed(i, colour);
    }
    // The colours are sent first, then stored into the shown group.
    WriteCustomGroup();
    storeShownGroup();
}

int CQuillonKeyboardDevice::SetKeyCustomColour(int led)
{
    const LightSetting& setting = lightSetting();
    if (setting.selectItem != kCustomColourMode || led < 0 || led >= ledCount())
        return 0;
    leds().setLed(led, {setting.red, setting.green, setting.blue, 255});
    // With no shown group, the colour stays on the LED only and nothing is sent.
    if (!m_shownGroup)
        return 0;
    storeShownGroup();
    std::vector<std::uint8_t> table;
    {
        std::lock_guard lock(lightingLock());
        // This table uses raw colours, unlike WriteCustomGroup, which applies brightness.
        table = colourTable(Brightness::Ignored);
    }
    return writeColourTable(table);
}

// --- Live frames and events --------------------------------------------------

LedFrame CQuillonKeyboardDevice::BuildFrame(std::size_t* length) const
{
    LedFrame frame{};
    const int count = std::min<int>(ledCount(), kLogicalKeys);
    for (int i = 0; i < count; ++i) {
        // placeLed puts each key's colour at that key's LED position in the frame.
        if (m_keyToLed[i] != kNoSlot)
            placeLed(frame, m_keyToLed[i], leds().led(i));
    }
    if (length)
        *length = std::min(m_keySlots * key_block::kEntrySize, frame.size());
    return frame;
}

int CQuillonKeyboardDevice::PushLedFrame()
{
    // The keyboard runs every other mode itself, and takes no frames through
    // its receiver.
    if (!wantsLiveFrames() || onReceiver())
        return CommandResult::Ok;
    return CQuillonUSBDevice::PushLedFrame();
}

void CQuillonKeyboardDevice::HandleEventCode(std::uint16_t code)
{
    // The profile change is flagged for ReadBackSettings to reload, then handled as a settings
    // change.
    if (code == kEventProfileChanged) {
        m_deviceChanged.store(true);
        CQuillonUSBDevice::HandleEventCode(kEventSettingsChanged);
        return;
    }
    // Every code up to 0x0402 goes to the base class.
    if (code <= kEventProfileChanged) {
        CQuillonUSBDevice::HandleEventCode(code);
        return;
    }
    if (!channel().isOpen())
        return;
    // For example, code 0x1132 has high byte 0x11, so the active slot becomes 2 and the slot value
    // becomes 3.
    const std::uint8_t high = static_cast<std::uint8_t>(code >> 8);
    if (high != kEventSlot && high != kEventSlotAndValue)
        return;
    m_activeSlot.store(code & 0x0F);
    if (high == kEventSlotAndValue) {
        std::lock_guard lock(m_recordMutex);
        m_cache[keyboard_record::kSlotValueAt] = static_cast<std::uint8_t>((code >> 4) & 0x0F);
    }
    // The page is refreshed for both slot events.
    postRefresh();
}

// --- Screen ------------------------------------------------------------------

void CQuillonKeyboardDevice::SetFrameInterval(int milliseconds)
{
    {
        std::lock_guard lock(m_recordMutex);
        m_frameInterval = milliseconds;
    }
    m_profile.setFrameInterval(milliseconds);
    SaveProfile();
}

int CQuillonKeyboardDevice::UploadFrame(const UploadProgress& progress)
{
    // The receiver cannot carry the frames: refused before anything is sent.
    if (channel().usesReceiver() || !m_screen.geometry())
        return -1;
    // The current frame is packed into a single slot.
    const std::vector<std::uint8_t> slot = FrameSlot(m_screen.currentFrame());
    const int sent = SendScreenSlots(channel(), slot, UploadScope::OneFrame, progress);
    if (sent != CommandResult::Ok)
        return sent;
    {
        std::lock_guard lock(m_recordMutex);
        // The selector is the screen mode, with one frame in the first list and the second list
        // left unset.
        PutScreenFields(m_cache, {.selector = static_cast<std::uint8_t>(m_screen.mode()), .firstListFrames = 1,
                                  .secondListFrames = std::nullopt});
    }
    // The updated cache is sent to the keyboard only after the frame went through.
    return WriteDeviceSettings(0, 0, 1, 0, 0);
}

int CQuillonKeyboardDevice::UploadAllFrames(const UploadProgress& progress)
{
    const std::optional<ScreenGeometry> geometry = m_screen.geometry();
    if (channel().usesReceiver() || !geometry)
        return -1;
    // From the files, not from the page: both lists as last saved.
    const FrameStore store = frameStore();
    std::vector<ScreenFrame> frames;
    std::array<std::size_t, kScreenModes> counts{};
    for (int mode = 0; mode < kScreenModes; ++mode) {
        // An unreadable list counts as empty, and an unreadable frame is skipped and not counted.
        for (const std::string& name : store.readList(mode).value_or(std::vector<std::string>{})) {
            std::optional<ScreenFrame> frame = store.readFrame(name, geometry->width, geometry->height);
            if (!frame)
                continue;
            frames.push_back(std::move(*frame));
            ++counts[static_cast<std::size_t>(mode)];
        }
    }
    {
        std::lock_guard lock(m_recordMutex);
        // The selector here is the mode plus one, and each list's frame count is narrowed to a
        // byte.
        PutScreenFields(m_cache, {.selector = static_cast<std::uint8_t>(m_screen.mode() + 1),
                                  .firstListFrames = static_cast<std::uint8_t>(counts[0]),
                                  .secondListFrames = static_cast<std::uint8_t>(counts[1])});
    }
    // Here the settings go first; if they fail, no frames are sent.
    const int written = WriteDeviceSettings(0, 0, 1, 0, 0);
    if (written != CommandResult::Ok)
        return written;
    return SendScreenSlots(channel(), FrameSlots(frames), UploadScope::AllFrames, progress);
}

} // namespace vantorix
