/*
 * Common base for the Quillon USB kinds. Each object owns a command channel, an event listener
 * that turns device notifications into observer calls, a work queue, and a lighting thread that
 * sleeps on a wake event and runs the mode's steps on the LEDs. Setters that change the lighting
 * state take m_lightingLock and wake that thread. The same lock guards the synchronised lighting's
 * colour writes, so the two never interleave. Profile files are loaded and saved through
 * profileData(), and WriteProfileToDevice sends settings, macros and keys in that order after a
 * macro-capacity check. Shutdown runs StopWorkers, and DeviceDeleter frees the object only once no
 * worker is still alive.
 */
#include "quillon_usb_device.h"

#include <ctime>

#include "devicelink/config_sequence.h"
#include "devicelink/macro_block.h"
#include "devices/worker_stop_log.h"
#include "macros/macro_file.h"
#include "macros/macro_list.h"
#include "platform/debug_line.h"
#include "platform/folders.h"
#include "profiles/basic_profiledata.h"
#include "profiles/profile_list_file.h"
#include "profiles/profile_paths.h"

namespace vantorix {
namespace {

constexpr std::uint16_t kEventSettingsChanged = 0x0401; // the device changed its settings itself
constexpr std::chrono::milliseconds kEventStopBound{500};
// The slow kinds are given twice as long for their event threads to stop.
constexpr std::chrono::milliseconds kLightOnlyEventStopBound{1000};
constexpr std::chrono::milliseconds kLightingStopBound{1000};
constexpr std::chrono::milliseconds kClosedChannelIdle{100};
// While the synchronised lighting drives the LEDs this thread has nothing to
// do; it looks again this often.
constexpr std::chrono::milliseconds kSynchronisedIdle{50};

// The slower kinds (the mouse pad and the headset) also name their threads apart.
bool isSlow(DeviceKind kind)
{
    return FindDeviceKind(kind)->pace == KindPace::Slow;
}

// Steps that fell due while the thread slept are caught up, but a long stall
// (a suspended machine) is not replayed in full.
constexpr int kMaxCatchUpRuns = 8;
// Caps the passes handed to RunEveryPass on one wake; kMaxCatchUpRuns caps the step runs.
constexpr int kMaxPassesPerWake = 1000;
// While any per-LED animator animates, the loop sleeps no longer than this, whatever the
// schedule's delay.
constexpr std::chrono::milliseconds kAnimatedWake{5};
// A still effect (static colour, off) is shown once and then left alone until
// something wakes the thread: a setting, the synchronised lighting letting
// go, stop. It looks again this rarely in case a change came by another way.
constexpr std::chrono::milliseconds kStillRecheck{30000};

bool isStillStep(LightingStep step)
{
    return step == LightingStep::Static || step == LightingStep::Off;
}

} // namespace

// Uses localtime_r, which writes into the caller's struct instead of shared static storage, so
// threads calling this do not overwrite each other's result.
LocalTime CurrentLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return LocalTimeOf(local);
}

// The event listener calls HandleEventCode on its own thread. Slow kinds get a longer stop bound,
// a different label string and a 500 ms read-back delay instead of 50 ms. m_kindEntry is a copy of
// the kind's table entry.
CQuillonUSBDevice::CQuillonUSBDevice(DeviceServices services, DeviceKind kind)
    : m_services(services),
      m_channel(services.backend, services.timings),
      m_events(services.backend, [this](std::uint16_t code) { HandleEventCode(code); },
               isSlow(kind) ? kLightOnlyEventStopBound : kEventStopBound,
               isSlow(kind) ? "MS设备同步线程设定退出" : "MS 设备同步线程设定退出"),
      m_defaultDataFolder(DefaultDataFolder()),
      m_kind(kind),
      m_kindEntry(*FindDeviceKind(kind)),
      m_readBackDelayMs(isSlow(kind) ? 500 : 50)
{
    // Starting or ending the synchronised lighting wakes the lighting thread, so it does not wait
    // out its current sleep before noticing.
    m_channel.setSynchronisedLightingListener([this] { wakeLightingThread(); });
}

CQuillonUSBDevice::~CQuillonUSBDevice()
{
    // DeviceDeleter stopped the threads already; this only closes what is left.
    StopWorkers();
    m_channel.Detach();
}

// Called by DeviceDeleter and again by the destructor. The order matters: queued jobs may still
// use the lighting and the event interfaces, so the queue stops before them.
void CQuillonUSBDevice::StopWorkers()
{
    // Its jobs use the channel and the workers below: it stops first.
    if (m_work.stop() == Worker::StopResult::TimedOut)
        debugLine("device work queue: a job overran its stop bound");
    StopLightingThread();
    m_events.detach(Link::Cable);
    m_events.detach(Link::Receiver);
}

// Counts the lighting threads still inside their loop, the live event threads, and the work-queue
// thread.
int CQuillonUSBDevice::liveWorkerCount() const
{
    return m_liveLightingThreads.load() + m_events.liveThreadCount() + (m_work.threadAlive() ? 1 : 0);
}

// When any worker is still alive after the stop bounds, the object is not deleted and stays
// allocated. A thread that overran its bound therefore never touches freed memory.
void DeviceDeleter::operator()(CQuillonUSBDevice* device) const
{
    if (!device)
        return;
    device->StopWorkers();
    if (device->liveWorkerCount() > 0) {
        // Freeing it would pull the object from under the detached thread.
        debugLine("device object kept: a worker thread overran its stop bound and still uses it");
        return;
    }
    delete device;
}

void CQuillonUSBDevice::setKeyCount(int count)
{
    // A negative count becomes 0. A count of 0 makes WriteProfileToDevice skip both the macro
    // check and the macro and key writes.
    m_keyCount = std::max(count, 0);
}

void CQuillonUSBDevice::setLedCount(int count)
{
    std::lock_guard lock(m_lightingLock);
    m_leds.setCount(count);
    // The records and effect parameters are sized to the count the LED set keeps after setCount.
    // This keeps them index-aligned with the LEDs, and each entry starts at its default.
    m_ledRecords.assign(m_leds.count(), LightListEntry{});
    m_ledEffects.assign(m_leds.count(), LedEffectParams{});
}

// Colours every LED alike under the lighting lock. The lighting loop checks the synchronised flag
// under the same lock before running steps.
void CQuillonUSBDevice::ShowSynchronisedColour(std::uint32_t colour)
{
    std::lock_guard lock(m_lightingLock);
    m_leds.fill(unpackLedColour(colour));
}

// Extra records are dropped and missing ones are default-filled, so there is one per LED. The
// effect parameters are rebuilt from them, with nonzero multiColor and valid read as true.
void CQuillonUSBDevice::SetLedRecords(std::vector<LightListEntry> records)
{
    std::lock_guard lock(m_lightingLock);
    records.resize(m_leds.count());
    m_ledRecords = std::move(records);
    m_ledEffects.clear();
    for (const LightListEntry& entry : m_ledRecords)
        m_ledEffects.push_back({entry.regMode, entry.brightness, entry.speed, entry.direction, entry.multiColor != 0,
                                {entry.red, entry.green, entry.blue}, entry.valid != 0});
    // Woken so the new per-LED effects are shown without waiting out a still effect's long
    // recheck.
    wakeLightingThread();
}

std::vector<LightListEntry> CQuillonUSBDevice::ledRecords() const
{
    std::lock_guard lock(m_lightingLock);
    return m_ledRecords;
}

void CQuillonUSBDevice::RestartLedAnimators(std::chrono::milliseconds now)
{
    std::lock_guard lock(m_lightingLock);
    m_ledAnimators.restart(m_ledEffects, now, m_leds);
}

void CQuillonUSBDevice::RunLedAnimatorPasses(int passes, std::chrono::milliseconds now)
{
    std::lock_guard lock(m_lightingLock);
    for (int pass = 0; pass < passes; ++pass)
        m_ledAnimators.runPass(m_ledEffects, now, m_leds);
}

// Only kinds whose table entry says EveryPass run the per-LED animators from the loop; other kinds
// do nothing here.
void CQuillonUSBDevice::RunEveryPass(int passes, std::chrono::milliseconds now)
{
    if (m_kindEntry.ledAnimators == PerLedAnimators::EveryPass)
        RunLedAnimatorPasses(passes, now);
}

void CQuillonUSBDevice::setIdentity(const DeviceIdentity& identity)
{
    m_identity = identity;
    m_kind = identity.kind;
    m_role = identity.role;
}

void CQuillonUSBDevice::setStatusPollSuppressed(bool suppressed)
{
    // Suppression holds only for wireless-capable devices; for the others the flag stays false
    // whatever is asked.
    m_statusPollSuppressed.store(suppressed && m_wirelessCapable);
}

void CQuillonUSBDevice::setSeveralDevicesShown(bool several)
{
    // Only the false case acts: with a single device shown, synchronised lighting is turned off.
    // Passing true changes nothing.
    if (!several)
        m_channel.setSynchronisedLighting(false);
}

PowerStatusBytes CQuillonUSBDevice::lastPowerStatus() const
{
    std::lock_guard lock(m_statusMutex);
    return m_powerStatus;
}

// Packs the current light setting into the effect engine's form, with a nonzero multiColor read as
// true.
EffectSetting CQuillonUSBDevice::effectSetting() const
{
    return {m_lightSetting.light, m_lightSetting.speed, m_lightSetting.fx, m_lightSetting.multiColor != 0,
            {m_lightSetting.red, m_lightSetting.green, m_lightSetting.blue}};
}

void CQuillonUSBDevice::EffectBreathing() { m_effects.EffectBreathing(effectSetting(), m_leds); }
void CQuillonUSBDevice::EffectBreathingFourColours() { m_effects.EffectBreathingFourColours(effectSetting(), m_leds); }
void CQuillonUSBDevice::EffectStatic() { m_effects.EffectStatic(effectSetting(), m_leds); }
void CQuillonUSBDevice::EffectSpectrum() { m_effects.EffectSpectrum(effectSetting(), m_leds); }
// Outside the loop, the blink effects take their time from lightingNow(). RunLightingStep instead
// passes the loop's own now.
void CQuillonUSBDevice::EffectBlink() { m_effects.EffectBlink(effectSetting(), lightingNow(), m_leds); }
void CQuillonUSBDevice::EffectBlinkFourColours()
{
    m_effects.EffectBlinkFourColours(effectSetting(), lightingNow(), m_leds);
}
void CQuillonUSBDevice::EffectOff() { m_effects.EffectOff(m_leds); }

LedFrame CQuillonUSBDevice::BuildFrame(std::size_t* length) const
{
    LedFrame frame{};
    // The frame has a fixed size, and buildLedFrame reports how many of its bytes are used.
    // Callers that pass length get that count.
    const std::size_t bytes = buildLedFrame(m_leds, frame);
    if (length)
        *length = bytes;
    return frame;
}

bool CQuillonUSBDevice::LedFrameChanged() const
{
    const LedFrame frame = BuildFrame();
    std::lock_guard lock(m_frameMutex);
    // Reports a change when no frame has been sent yet, or when the last push failed and reset the
    // record.
    return !m_lastSentFrame || *m_lastSentFrame != frame;
}

int CQuillonUSBDevice::PushLedFrame()
{
    // Hardware-driven lighting sends nothing and counts as success.
    if (!softwareLighting())
        return CommandResult::Ok;
    std::size_t length = 0;
    const LedFrame frame = BuildFrame(&length);
    // A device on the receiver gets no stream: the frame is built but not sent, Ok is returned,
    // and the last-sent record is left untouched.
    if (onReceiver())
        return CommandResult::Ok;
    const int result = m_channel.StreamLighting(std::span(frame).first(length));
    std::lock_guard lock(m_frameMutex);
    if (result == CommandResult::Ok)
        m_lastSentFrame = frame;
    else
        m_lastSentFrame.reset();
    return result;
}

void CQuillonUSBDevice::RefreshPage()
{
    // RefreshPage and UpdateTip signal through notifyNow; postRefresh sends the same request
    // through notify.
    notifyNow([this](DeviceObserver& o) { o.refreshRequested(*this); });
}

void CQuillonUSBDevice::SetLedMap(std::vector<std::uint8_t> map)
{
    std::lock_guard lock(m_lightingLock);
    m_ledMap = std::move(map);
}

void CQuillonUSBDevice::UpdateTip(FunctionPage page)
{
    m_functionPage = page;
    notifyNow([this](DeviceObserver& o) { o.refreshRequested(*this); });
}

void CQuillonUSBDevice::SetLightSetting(const LightSetting& setting)
{
    {
        std::lock_guard lock(m_lightingLock);
        m_lightSetting = setting;
    }
    // Waking here lets the new mode's delay and still-effect check apply at once. Otherwise a
    // thread asleep for up to kStillRecheck would keep the old state.
    wakeLightingThread();
    // A new mode may start or stop the frames (a keyboard's host-driven modes).
    m_leds.noteChange();
}

bool CQuillonUSBDevice::AttachEventInterface(Link link, const std::string& path)
{
    return m_events.attach(link, path);
}

void CQuillonUSBDevice::DetachEventInterface(Link link)
{
    m_events.detach(link);
}

void CQuillonUSBDevice::HandleEventCode(std::uint16_t code)
{
    // Only the settings-changed code is handled here; subclasses override this for others.
    if (code != kEventSettingsChanged)
        return;
    debugLine("接收到自动添加设备的同步信息要求");
    // Observers are asked to read the settings back after 50 ms, or 500 ms for slow kinds.
    const int delay = m_readBackDelayMs;
    notify([this, delay](DeviceObserver& o) { o.readBackRequested(*this, delay); });
}

bool CQuillonUSBDevice::ReadStatusBytes(bool checkLink)
{
    if (!m_channel.isOpen())
        return false;
    // With checkLink, a device whose wireless link is down reads as a failure before the status is
    // requested.
    if (checkLink && !m_channel.QueryWirelessLink())
        return false;
    PowerStatusBytes status{};
    if (m_channel.ReadStatus(status, 0) != CommandResult::Ok)
        return false;
    // The on-receiver byte is overwritten with the channel's own knowledge before the status is
    // stored and published.
    status[kStatusOnReceiver] = m_channel.usesReceiver() ? 1 : 0;
    publishPowerStatus(status);
    return true;
}

void CQuillonUSBDevice::ReadPowerStatusOverLink()
{
    if (!m_channel.isOpen() || statusPollSuppressed())
        return;
    ReadStatusBytes(true);
}

bool CQuillonUSBDevice::IsLinkedThroughReceiver()
{
    // The wireless query is sent only when the channel is open and the device is on the receiver.
    return m_channel.isOpen() && onReceiver() && m_channel.QueryWirelessLink();
}

void CQuillonUSBDevice::ReadPowerStatusAndReport()
{
    // Reads without the link check, then reports the status's extra byte to the observers.
    if (!m_channel.isOpen() || !ReadStatusBytes(false))
        return;
    const int extra = lastPowerStatus()[kStatusExtra];
    notify([this, extra](DeviceObserver& o) { o.deviceMessage(*this, DeviceMessage::PowerStatusRead, extra); });
}

void CQuillonUSBDevice::publishPowerStatus(const PowerStatusBytes& status)
{
    {
        std::lock_guard lock(m_statusMutex);
        m_powerStatus = status;
    }
    // The bytes are stored under the mutex before the flag is set. A reader that sees the flag
    // therefore finds them filled in.
    m_hasPowerStatus.store(true);
    notify([this, status](DeviceObserver& o) { o.powerStatusChanged(*this, status); });
}

void CQuillonUSBDevice::RunLightingStep(LightingStep step, std::chrono::milliseconds now)
{
    switch (step) {
    case LightingStep::Spectrum: EffectSpectrum(); break;
    case LightingStep::Breathing: EffectBreathing(); break;
    case LightingStep::BreathingFourColours: EffectBreathingFourColours(); break;
    case LightingStep::Static: EffectStatic(); break;
    case LightingStep::Blink: m_effects.EffectBlink(effectSetting(), now, m_leds); break;
    case LightingStep::BlinkFourColours: m_effects.EffectBlinkFourColours(effectSetting(), now, m_leds); break;
    case LightingStep::Off: EffectOff(); break;
    // Steps the base does not know are left to the kinds' overrides, which call this for the
    // shared ones.
    default: break; // the kinds' own steps
    }
}

void CQuillonUSBDevice::StartLightingThread()
{
    // Any running thread is stopped first, so at most one loop runs. The wake is reset so an
    // earlier wake does not cut the new thread's first sleep short.
    StopLightingThread();
    m_lightingWake.reset();
    m_lightingThread.start([this](const StopEvent& stop) {
        // The counter covers only the time inside the loop, and liveWorkerCount reads it to decide
        // whether deletion may proceed.
        ++m_liveLightingThreads;
        lightingLoop(stop);
        --m_liveLightingThreads;
    }, "light:" + m_kindName);
}

void CQuillonUSBDevice::StopLightingThread()
{
    // A thread that is not running gets no stop request, no wake and no log; stop is still called
    // with the bound.
    if (!m_lightingThread.running()) {
        m_lightingThread.stop(kLightingStopBound);
        return;
    }
    m_lightingThread.requestStop();
    // The wake ends the loop's current sleep at once, so stopping does not wait out a delay of up
    // to 30 s.
    m_lightingWake.set();
    LogDeviceWorkerStop(m_lightingThread.stop(kLightingStopBound));
}

void CQuillonUSBDevice::wakeLightingThread()
{
    m_lightingWake.set();
}

void CQuillonUSBDevice::lightingLoop(const StopEvent& stop)
{
    LightingClock& clock = m_services.lightingClock;
    LightingSchedule schedule(modeSteps());
    auto last = clock.now();
    // Sleeps on the wake event (set by stop and by setting changes) instead of
    // ticking; the whole passes that went by are counted on waking and the
    // rest of a pass carried over, so steps keep the pace of a thread that
    // ticks once per nominal pass.
    auto sleepFor = [&](std::chrono::milliseconds span) {
        clock.sleepUntil(m_lightingWake, clock.now() + span);
        m_lightingWake.reset();
    };
    // A still effect has been shown since the thread last woke.
    bool stillShown = false;
    while (!stop.isSet()) {
        // While closed, the loop idles, and last restarts on each wake so the closed time is not
        // caught up later.
        if (!m_channel.isOpen()) {
            sleepFor(kClosedChannelIdle);
            last = clock.now();
            stillShown = false;
            continue;
        }
        // The synchronised lighting owns the LEDs; its idle time is likewise not counted as
        // passes.
        if (m_channel.synchronisedLighting()) {
            sleepFor(kSynchronisedIdle);
            last = clock.now();
            stillShown = false;
            continue;
        }
        std::uint8_t mode;
        std::uint8_t speed;
        bool animating;
        {
            // The mode, speed and animator state are copied under the lock, because the setters
            // change them from other threads.
            std::lock_guard lock(m_lightingLock);
            mode = m_lightSetting.selectItem;
            speed = m_lightSetting.speed;
            animating = LedAnimators::animates(m_ledEffects);
        }
        // Still means no per-LED animator is animating and the mode's step is Static or Off.
        const bool still = !animating && isStillStep(schedule.stepFor(mode));
        if (still && stillShown) {
            // Shown once, a still effect stays as it is: the thread sleeps
            // until a change that matters wakes it (a setting, the
            // synchronised lighting letting go, stop). The step then runs
            // on its usual timing, counted from the wake.
            sleepFor(kStillRecheck);
            last = clock.now();
            stillShown = false;
            continue;
        }
        auto delay = schedule.nextStepDelay(mode, speed);
        // Animated LEDs change on every tick; waking once per live frame is
        // enough, the passes in between are caught up on waking.
        if (animating)
            delay = std::min(delay, kAnimatedWake);
        sleepFor(delay);
        // A stop that woke the sleep ends the loop before any step runs.
        if (stop.isSet())
            break;
        const auto now = clock.now();
        const int ticks = LightingSchedule::passesIn(now - last);
        // An early wake before one whole pass has gone by runs nothing. last is unchanged, so that
        // part of a pass still counts next time.
        if (ticks <= 0)
            continue;
        // Only whole passes move last forward, so the remainder carries over. For example, 2.6
        // passes gone gives 2 ticks and leaves 0.6 pass for the next wake.
        last += ticks * LightingSchedule::kPass;
        const LightingSchedule::Due due = schedule.advance(ticks, mode, speed);
        std::lock_guard lock(m_lightingLock);
        // The synchronised lighting may have taken the LEDs during the sleep;
        // its colours are written under this lock, so none is overwritten.
        if (m_channel.synchronisedLighting())
            continue;
        // After a stall the work is bounded. For example, 5000 passes due gives at most 8 step
        // runs and 1000 animator passes.
        for (int run = 0; run < std::min(due.runs, kMaxCatchUpRuns); ++run)
            RunLightingStep(due.step, now);
        RunEveryPass(std::min(ticks, kMaxPassesPerWake), now);
        // Set only when a still step actually ran this wake. If none fell due, the next round
        // keeps the scheduled delay instead of the long sleep.
        stillShown = still && due.runs > 0;
    }
    debugLine(lightingThreadExitLine());
}

std::filesystem::path CQuillonUSBDevice::defaultProfileFile() const
{
    // The kind's name locates the factory profile inside the default data folder.
    return fileInFolder(m_defaultDataFolder, m_kindName, kProfileExtension);
}

void CQuillonUSBDevice::LoadProfileFiles()
{
    CBasicProfiledata* profile = profileData();
    if (!profile)
        return;
    // The profile name is looked up only when none is set and a data folder exists; no selection
    // leaves it empty.
    if (m_profileName.empty() && !m_dataFolder.empty())
        m_profileName = SelectedProfileId(m_dataFolder, defaultProfileFile()).value_or(std::string());
    profile->setDeviceIndex(0);
    profile->setDefaultPath(defaultProfileFile());
    // Without a usable identifier the path stays empty: the factory settings
    // are shown and nothing is saved over a file the profile does not own.
    profile->setProfilePath(m_dataFolder.empty() ? std::filesystem::path() : profileFilePath(m_dataFolder, m_profileName));
    profile->setLightConfigPath(lightConfigFilePath(m_dataFolder, m_lightConfigName));
    // Without a profile path, the factory file is loaded instead.
    profile->LoadDeviceObject(profile->profilePath().empty() ? defaultProfileFile() : profile->profilePath());
    profile->LoadLightConfig(profile->lightConfigPath());
}

void CQuillonUSBDevice::SaveProfile()
{
    CBasicProfiledata* profile = profileData();
    // Nothing is written when there is no profile or its path is empty. The flag is true only when
    // SaveCurrent succeeded.
    m_profileSaveKept = profile && !profile->profilePath().empty() && profile->SaveCurrent();
}

bool CQuillonUSBDevice::LoadDefaultProfileObject()
{
    CBasicProfiledata* profile = profileData();
    if (!profile)
        return false;
    profile->LoadDeviceObject(defaultProfileFile());
    return true;
}

ProfileWriteResult CQuillonUSBDevice::WriteProfileToDevice(ScreenSize screen)
{
    ProfileWriteResult result;
    // Stale macro keys are dropped first, so ListUsedMacros below names only macros that still
    // exist.
    DropStaleMacroKeys();
    RefreshPage();
    // Checked before anything is sent: keys written without their macros
    // would play what the device's macro memory holds now.
    if (m_keyCount > 0)
        if (const int overflow = MacroOverflow(ListUsedMacros()); overflow > 0) {
            result.macros = overflow;
            result.refused = true;
            return result;
        }
    // Settings go before the macros. The macros go before the keys, so no key is written before
    // the macros it names.
    result.settings = WriteDeviceSettings(0, 0, 1, screen.width, screen.height);
    if (m_keyCount > 0) {
        result.macros = WriteMacroBlock(ListUsedMacros());
        result.keys = WriteKeys(0);
    }
    return result;
}

ProfileWriteResult CQuillonUSBDevice::RestoreDefaultsAndWrite(ScreenSize screen)
{
    RestoreDefaults();
    return WriteProfileToDevice(screen);
}

// A refused write restores the previous profile name, reloads it and refreshes the page. Any other
// result keeps the new profile, even when a write failed, and the codes are returned in result.
ProfileWriteResult CQuillonUSBDevice::SwitchProfile(std::string identifier, ScreenSize screen)
{
    std::string previous = GetProfileName();
    SetProfileName(std::move(identifier));
    LoadProfile();
    const ProfileWriteResult result = WriteProfileToDevice(screen);
    if (result.refused) {
        SetProfileName(std::move(previous));
        LoadProfile();
        DropStaleMacroKeys();
        RefreshPage();
    }
    return result;
}

bool CQuillonUSBDevice::ReadInfoBlock(std::array<std::uint8_t, device_info::kSize>& info)
{
    if (!m_channel.isOpen())
        return false;
    // Some kinds, chosen by kind and interface number, read the information block with the legacy
    // command.
    const int result = UsesLegacyReads(m_identity.kind, m_identity.interfaceNumber)
        ? m_channel.ReadDeviceInfoLegacy(info)
        : m_channel.ReadDeviceInfo(info);
    return result == CommandResult::Ok;
}

std::optional<MacroList> CQuillonUSBDevice::ReadMacroList() const
{
    return vantorix::ReadMacroList(m_dataFolder / kMacroListFileName);
}

// An empty request, or no macro list file, gives an empty result, so the overflow check gives 0
// and the write sends nothing. An index outside the list gives nullopt. A macro whose events
// cannot be read still takes a place, as an empty record.
std::optional<std::vector<MacroEvents>> CQuillonUSBDevice::macroRecords(const std::vector<int>& macros) const
{
    std::vector<MacroEvents> records;
    if (macros.empty())
        return records;
    const std::optional<MacroList> list = ReadMacroList();
    if (!list)
        return records;
    for (int index : macros) {
        // ListUsedMacros gives only indices below the list's size.
        if (index < 0 || static_cast<std::size_t>(index) >= list->size())
            return std::nullopt;
        records.push_back(ReadMacroEvents(m_dataFolder, (*list)[index].guid).value_or(MacroEvents{}));
    }
    return records;
}

int CQuillonUSBDevice::MacroOverflow(const std::vector<int>& macros)
{
    const std::optional<std::vector<MacroEvents>> records = macroRecords(macros);
    if (!records || records->empty())
        return 0;
    const std::optional<std::size_t> capacity = ReadMacroCapacity();
    // When the capacity cannot be read, the overflow counts as 0 and the write goes ahead.
    return capacity ? MacroBlockOverflow(MacroBlockSize(*records), *capacity) : 0;
}

// Returns -1 for a bad index, a failed encoding, a closed channel or a failed transfer. It returns
// 0 when there is nothing to send or the block was sent, and the overflow when the block exceeds
// the capacity.
int CQuillonUSBDevice::WriteMacroImage(const std::vector<int>& macros, std::size_t capacity)
{
    const std::optional<std::vector<MacroEvents>> found = macroRecords(macros);
    if (!found)
        return -1;
    const std::vector<MacroEvents>& records = *found;
    if (records.empty())
        return 0;
    if (const int overflow = MacroBlockOverflow(MacroBlockSize(records), capacity); overflow > 0)
        return overflow;
    const std::optional<std::vector<std::uint8_t>> block = EncodeMacroBlock(records);
    if (!block || !m_channel.isOpen())
        return -1;
    const int written = RunConfigSequence(m_channel, [&] { return m_channel.WriteMacros(*block); });
    return written == CommandResult::Ok ? 0 : -1;
}

// Goes through notify, where RefreshPage uses notifyNow.
void CQuillonUSBDevice::postRefresh()
{
    notify([this](DeviceObserver& o) { o.refreshRequested(*this); });
}

} // namespace vantorix
