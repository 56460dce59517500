// The device fault matrix: every device operation the program performs, each
// request it sends in turn made to fail in every way the simulated device can
// fail. Per cell: no crash, no wait beyond the time-outs, the device's profile
// files byte for byte as they were, and the failure reaching the user's side
// (the result a page turns into its "write failed" message, or for a read,
// nothing new shown).
//
// A new operation gets a row in Operations(); a new command code is a
// warning in commandName() (-Wswitch; an error in the warnings-as-errors
// build) until it has a name, and then EveryCommandHasAnOperation fails
// until some row sends it.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "devicelink/device_catalogue.h"
#include "devicelink/device_info.h"
#include "devicelink/key_block.h"
#include "devices/device_kinds.h"
#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_mouse_device.h"
#include "devices/quillon_mousepad_device.h"
#include "platform/manual_clock.h"
#include "simulator/simulated_backend.h"
#include "test_locations.h"

using namespace std::chrono_literals;
using namespace vantorix;
using sim::SimFault;

namespace {

const std::filesystem::path kDefaultData = VANTORIX_DEFAULT_DATA_SOURCE;

// Every time-out of the channel, short so the matrix runs quickly; the
// simulator answers at once, so only a fault ever waits for one.
constexpr auto kTimeout = 100ms;
// A fault costs at most two reads (a refused reply, then the read for the
// right one); everything else in a cell takes far less than this margin.
constexpr auto kWaitBound = 2 * kTimeout + 3s;

CommandTimings matrixTimings()
{
    CommandTimings timings;
    timings.wiredWrite = timings.receiverWrite = timings.quietWrite = kTimeout;
    timings.wiredRead = timings.receiverRead = timings.onceWiredRead = timings.quietRead = kTimeout;
    timings.endConfigPause = 0ms;
    timings.screenFirstPiecePause = 0ms;
    return timings;
}

// The protocol's commands by name. No default: a new code is flagged by
// -Wswitch until it is named here and given a row.
const char* commandName(CommandCode code)
{
    switch (code) {
    case CommandCode::BeginConfig: return "BeginConfig";
    case CommandCode::EndConfig: return "EndConfig";
    case CommandCode::ReadDeviceInfo: return "ReadDeviceInfo";
    case CommandCode::ReadSettings: return "ReadSettings";
    case CommandCode::WriteSettings: return "WriteSettings";
    case CommandCode::ReadKeyMap: return "ReadKeyMap";
    case CommandCode::WriteKeyMap: return "WriteKeyMap";
    case CommandCode::WriteKeyColours: return "WriteKeyColours";
    case CommandCode::StreamLighting: return "StreamLighting";
    case CommandCode::WriteMacros: return "WriteMacros";
    case CommandCode::WriteRecoil: return "WriteRecoil";
    case CommandCode::ReadStatus: return "ReadStatus";
    case CommandCode::ReadKeyLedMap: return "ReadKeyLedMap";
    case CommandCode::EnterSoftwareLighting: return "EnterSoftwareLighting";
    case CommandCode::WriteScreenData: return "WriteScreenData";
    case CommandCode::PrepareScreenUpload: return "PrepareScreenUpload";
    case CommandCode::QueryWirelessLink: return "QueryWirelessLink";
    }
    return nullptr;
}

// --- The columns: the faults -------------------------------------------------

struct FaultColumn {
    SimFault fault;
    const char* name;
};

constexpr FaultColumn kFaults[] = {
    {SimFault::NoReply, "NoReply"},
    {SimFault::WrongCommandCode, "WrongCommandCode"},
    {SimFault::StatusFailed, "Status0xFF"},
    {SimFault::StatusRejected, "Status0xFE"},
    {SimFault::ReceiverUnlinked, "ReceiverUnlinked"},
    {SimFault::UnplugMidTransfer, "UnplugMidTransfer"},
    {SimFault::ShortReply, "ShortReply"},
    {SimFault::WrongReportId, "WrongReportId"},
};

// --- The devices an operation runs on ----------------------------------------

enum class Model { Keyboard, LegacyKeyboard, Mouse, Pad };

// How an operation reaches its device: on the cable, through the receiver,
// or on the cable with the receiver only for the unlinked receiver (the
// receiver route then runs the same requests).
enum class Paths { Cable, Receiver, CableAndReceiver };

struct Route {
    const char* product;
    int slot; // the device's row in the catalogue
    int select;
};

Route routeOf(Model model, bool viaReceiver)
{
    switch (model) {
    case Model::Keyboard: return viaReceiver ? Route{"kb-rx", 4, kSelectReceiver} : Route{"kb-b", 2, kSelectWired};
    case Model::LegacyKeyboard: return {"kb-a", 0, kSelectWired};
    case Model::Mouse: return viaReceiver ? Route{"ms-rx", 8, kSelectReceiver} : Route{"ms", 6, kSelectWired};
    case Model::Pad: return {"pad", 10, kSelectKeep};
    }
    return {};
}

struct Observer : DeviceObserver {
    int statuses = 0;
    int messages = 0;
    int refreshes = 0;
    void powerStatusChanged(CQuillonUSBDevice&, const PowerStatusBytes&) override { ++statuses; }
    void deviceMessage(CQuillonUSBDevice&, DeviceMessage, int) override { ++messages; }
    void refreshRequested(CQuillonUSBDevice&) override { ++refreshes; }
};

// What the user's side makes of an operation: done, or a failure it tells
// (a write's result turns into the page's message) or shows nothing for (a
// read keeps what the page showed).
enum class Outcome { Done, Failed };

Outcome outcomeOf(int result)
{
    return result == CommandResult::Ok ? Outcome::Done : Outcome::Failed;
}

class MatrixDevices;
using Run = std::function<Outcome(MatrixDevices&)>;

// A request the fault hits: the first with this code, or the one after
// `skip` others (the second piece of a transfer, for an unplugging then
// comes in its middle).
struct Target {
    CommandCode code;
    int skip = 0;
};

// One row: an operation and the requests it sends.
struct Operation {
    const char* name;
    Model model;
    Paths paths;
    std::vector<Target> targets;
    Run run;
    // Faults the operation cannot notice, by the protocol's design; their
    // cells check only that nothing hangs or crashes.
    std::vector<SimFault> unseen{};
    // What the user did before: runs before the fault is set.
    std::function<void(MatrixDevices&)> prepare{};
};

// --- The fixture's devices -----------------------------------------------------

class MatrixDevices {
public:
    MatrixDevices(Model model, bool viaReceiver, const std::filesystem::path& root)
        : m_route(routeOf(model, viaReceiver)), m_root(root)
    {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(dataFolder());
        switch (model) {
        case Model::Keyboard:
        case Model::LegacyKeyboard: makeKeyboard(viaReceiver); break;
        case Model::Mouse: makeMouse(viaReceiver); break;
        case Model::Pad: makePad(); break;
        }
        clock.runPending();
        observer = {};
        device().setObserver(&observer);
    }
    ~MatrixDevices()
    {
        m_keyboard.reset();
        m_mouse.reset();
        m_pad.reset();
        std::filesystem::remove_all(m_root);
    }

    std::filesystem::path dataFolder() const { return m_root / "data"; }
    const Route& route() const { return m_route; }
    CQuillonKeyboardDevice& keyboard() { return *m_keyboard; }
    CQuillonMouseDevice& mouse() { return *m_mouse; }
    CQuillonMousePadDevice& pad() { return *m_pad; }
    CQuillonUSBDevice& device()
    {
        if (m_keyboard)
            return *m_keyboard;
        if (m_mouse)
            return *m_mouse;
        return *m_pad;
    }

    // Observer calls the device posted, delivered.
    void deliver() { clock.runPending(); }
    // The operation's own set-up, its notices not counted.
    void prepare(const Operation& operation)
    {
        if (operation.prepare)
            operation.prepare(*this);
        deliver();
        observer = {};
    }

    ManualClock clock;
    TimerLightingClock lightingClock{clock};
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("all");
    Observer observer;

private:
    DeviceServices services() { return DeviceServices{*sim, clock, matrixTimings(), lightingClock}; }

    template <typename Device>
    void attach(Device& device, bool viaReceiver)
    {
        device.setIdentity(DeviceIdentity::fromRow(*DeviceCatalogue::matchRow(m_route.slot)));
        ASSERT_TRUE(device.channel().Attach(*sim->commandPath(m_route.product), m_route.select));
        device.setOnReceiver(viaReceiver);
        device.setWirelessCapable(viaReceiver);
        device.setDataFolder(dataFolder());
        device.setDefaultDataFolder(kDefaultData);
        device.setLightConfigName("orbex_light");
    }

    // One macro of two events, used by the first key, so macro writes have
    // something to send.
    void writeMacro()
    {
        std::ofstream(dataFolder() / "macro.config", std::ios::binary)
            << R"({"MacroInfo":[{"Guid":"m0","MacroName":"macro 0"}]})";
        std::ofstream(dataFolder() / "m0.mac", std::ios::binary)
            << R"({"Events":[{"Action":"down","Button":1,"Delay":"10","Type":1},)"
            << R"({"Action":"up","Button":1,"Delay":"20","Type":1}]})";
    }

    void makeKeyboard(bool viaReceiver)
    {
        // A keyboard with a screen, so uploads have somewhere to go.
        sim::FirmwareModel& firmware = *sim->firmware(m_route.product);
        firmware.setDeviceInfoByte(device_info::kScreenWidthAt, 80);
        firmware.setDeviceInfoByte(device_info::kScreenHeightAt, 40);
        firmware.setDeviceInfoByte(device_info::kScreenFramesAt, 16);
        writeMacro();
        m_keyboard = MakeDevice<CQuillonKeyboardDevice>(services());
        m_keyboard->setKindName("keyboard");
        m_keyboard->setKeyCount(170);
        m_keyboard->setLedCount(170);
        m_keyboard->SetLightIndex(0);
        attach(*m_keyboard, viaReceiver);
        ASSERT_TRUE(m_keyboard->ReadKeyTables());
        m_keyboard->LoadProfile();
        std::vector<KeyAssignmentEntry> keys = m_keyboard->keyList();
        ASSERT_FALSE(keys.empty());
        keys[0].assignment = {key_block::kMacroKind, 0, 0};
        m_keyboard->SetKeyList(keys);
        m_keyboard->screen().LoadFrames(m_keyboard->frameStore());
    }

    void makeMouse(bool viaReceiver)
    {
        writeMacro();
        m_mouse = MakeDevice<CQuillonMouseDevice>(services());
        m_mouse->setKindName("mouse");
        m_mouse->SetLightIndex(1);
        m_mouse->setLedCount(15);
        m_mouse->setKeyCount(11);
        attach(*m_mouse, viaReceiver);
        ASSERT_EQ(m_mouse->ReadCapabilities(), CommandResult::Ok);
        ASSERT_EQ(m_mouse->LoadProfile(), CommandResult::Ok);
        m_mouse->LoadNameLists();
        std::vector<KeyAssignmentEntry> keys = m_mouse->keyList();
        ASSERT_FALSE(keys.empty());
        keys[0].assignment = {key_block::kMacroKind, 0, 0};
        m_mouse->setKeyList(keys);
    }

    void makePad()
    {
        m_pad = MakeDevice<CQuillonMousePadDevice>(services());
        m_pad->setKindName("MousePad");
        m_pad->setOptionRow(2);
        m_pad->setLedCount(15);
        attach(*m_pad, false);
        m_pad->LoadProfile();
    }

    Route m_route;
    std::filesystem::path m_root;
    std::unique_ptr<CQuillonKeyboardDevice, DeviceDeleter> m_keyboard;
    std::unique_ptr<CQuillonMouseDevice, DeviceDeleter> m_mouse;
    std::unique_ptr<CQuillonMousePadDevice, DeviceDeleter> m_pad;
};

// --- The rows: every operation -------------------------------------------------

// The page's rule for a macro write: 0 written, a positive count told apart
// (too large, not a fault), -1 failed.
Outcome macroOutcome(int result)
{
    return result == 0 ? Outcome::Done : Outcome::Failed;
}

// A read the page shows: failed when the device published nothing.
Outcome statusOutcome(MatrixDevices& d)
{
    d.deliver();
    return d.observer.statuses > 0 ? Outcome::Done : Outcome::Failed;
}

LightSetting withMode(LightSetting setting, int mode)
{
    setting.selectItem = mode;
    return setting;
}

// Legacy replies carry data where the status would be, and a legacy
// settings read takes one reply without matching it: such replies cannot be
// told from data.
const std::vector<SimFault> kLegacyUnseen{SimFault::StatusFailed, SimFault::StatusRejected};
// A live frame takes one reply without matching it (the frames must not
// wait behind a second read); the device showed the frame either way.
const std::vector<SimFault> kLiveFrameUnseen{SimFault::WrongCommandCode};

const std::vector<Operation>& Operations()
{
    using C = CommandCode;
    static const std::vector<Operation> rows{
        // Attach and make ready: the keyboard's tables.
        {"KeyboardReady", Model::Keyboard, Paths::CableAndReceiver,
         {{C::ReadDeviceInfo}, {C::ReadKeyMap, 1}, {C::ReadKeyLedMap}},
         [](MatrixDevices& d) { return d.keyboard().ReadKeyTables() ? Outcome::Done : Outcome::Failed; }},
        {"LegacyKeyboardReady", Model::LegacyKeyboard, Paths::Cable, {{C::ReadDeviceInfo, 1}},
         [](MatrixDevices& d) { return d.keyboard().ReadKeyTables() ? Outcome::Done : Outcome::Failed; },
         kLegacyUnseen},
        {"MouseReady", Model::Mouse, Paths::CableAndReceiver,
         {{C::BeginConfig}, {C::ReadDeviceInfo}, {C::ReadKeyMap}, {C::EndConfig}},
         [](MatrixDevices& d) { return outcomeOf(d.mouse().ReadCapabilities()); }},
        // Read-back of the settings the device changed by itself.
        {"KeyboardReadBack", Model::Keyboard, Paths::CableAndReceiver, {{C::ReadSettings}, {C::ReadSettings, 1}},
         [](MatrixDevices& d) { return outcomeOf(d.keyboard().ReadSettingsRecord()); }},
        {"LegacyKeyboardReadBack", Model::LegacyKeyboard, Paths::Cable, {{C::ReadSettings, 1}},
         [](MatrixDevices& d) { return outcomeOf(d.keyboard().ReadSettingsRecord()); },
         {SimFault::StatusFailed, SimFault::StatusRejected, SimFault::WrongCommandCode}},
        {"MouseReadBack", Model::Mouse, Paths::CableAndReceiver, {{C::ReadSettings}, {C::ReadSettings, 1}},
         [](MatrixDevices& d) { return outcomeOf(d.mouse().ReadSettingsBack()); }},
        {"PadReadBack", Model::Pad, Paths::Cable, {{C::ReadSettings}, {C::ReadSettings, 1}},
         [](MatrixDevices& d) {
             const LightSetting before = d.pad().lightSetting();
             d.pad().ReadBackSettings();
             d.deliver();
             // Nothing read, nothing taken: the page keeps what it showed.
             return d.observer.refreshes == 0 && d.pad().lightSetting().selectItem == before.selectItem
                 ? Outcome::Failed
                 : Outcome::Done;
         }},
        // Settings writes.
        {"KeyboardSettingsWrite", Model::Keyboard, Paths::CableAndReceiver,
         {{C::BeginConfig}, {C::WriteSettings}, {C::EndConfig}},
         [](MatrixDevices& d) { return outcomeOf(d.keyboard().WriteDeviceSettings(0, 0, 1, 0, 0)); }},
        {"MouseSettingsWrite", Model::Mouse, Paths::CableAndReceiver,
         {{C::BeginConfig}, {C::WriteSettings}, {C::EndConfig}},
         [](MatrixDevices& d) { return outcomeOf(d.mouse().WriteDeviceSettings(0, 0, 1, 1920, 1080)); }},
        {"MouseSettingsWriteLinkQuery", Model::Mouse, Paths::Receiver, {{C::QueryWirelessLink, 1}},
         [](MatrixDevices& d) { return outcomeOf(d.mouse().WriteDeviceSettings(0, 0, 1, 1920, 1080)); }},
        {"PadSettingsWrite", Model::Pad, Paths::Cable, {{C::BeginConfig}, {C::WriteSettings}, {C::EndConfig}},
         [](MatrixDevices& d) { return outcomeOf(d.pad().WriteDeviceSettings(0, 0, 1, 0, 0)); }},
        // Key tables.
        {"KeyboardKeyWrite", Model::Keyboard, Paths::CableAndReceiver,
         {{C::ReadDeviceInfo}, {C::BeginConfig}, {C::WriteKeyMap, 1}, {C::EndConfig}},
         [](MatrixDevices& d) { return outcomeOf(d.keyboard().WriteKeys(0)); }},
        {"MouseKeyWrite", Model::Mouse, Paths::CableAndReceiver, {{C::BeginConfig}, {C::WriteKeyMap}, {C::EndConfig}},
         [](MatrixDevices& d) { return outcomeOf(d.mouse().WriteKeys(0)); }},
        // Macros.
        {"KeyboardMacroWrite", Model::Keyboard, Paths::CableAndReceiver,
         {{C::BeginConfig}, {C::WriteMacros}, {C::EndConfig}},
         [](MatrixDevices& d) { return macroOutcome(d.keyboard().WriteMacroBlock(d.keyboard().ListUsedMacros())); }},
        {"MouseMacroWrite", Model::Mouse, Paths::CableAndReceiver, {{C::BeginConfig}, {C::WriteMacros}, {C::EndConfig}},
         [](MatrixDevices& d) { return macroOutcome(d.mouse().WriteMacroBlock(d.mouse().ListUsedMacros())); }},
        // Recoil patterns.
        {"MouseRecoilWrite", Model::Mouse, Paths::CableAndReceiver,
         {{C::ReadDeviceInfo}, {C::BeginConfig}, {C::WriteRecoil}, {C::EndConfig}},
         [](MatrixDevices& d) { return outcomeOf(d.mouse().UploadRecoil()); }},
        // Custom colours: a key clicked in the custom colour mode.
        // (A key clicked saves the user's colour in the profile first, as
        // every edit is; the group is then written as here.)
        {"KeyboardCustomColours", Model::Keyboard, Paths::CableAndReceiver, {{C::WriteKeyColours}},
         [](MatrixDevices& d) { return outcomeOf(d.keyboard().WriteCustomGroup()); }, {},
         [](MatrixDevices& d) {
             CQuillonKeyboardDevice& keyboard = d.keyboard();
             keyboard.SetLightSetting(withMode(keyboard.lightSetting(), CQuillonKeyboardDevice::kCustomColourMode));
             keyboard.UseCustomGroup(2);
         }},
        // The keyboard's screen.
        {"KeyboardScreenUploadOne", Model::Keyboard, Paths::Cable,
         {{C::BeginConfig}, {C::WriteScreenData, 1}, {C::EndConfig}, {C::WriteSettings}},
         [](MatrixDevices& d) { return outcomeOf(d.keyboard().UploadFrame()); }},
        {"KeyboardScreenUploadAll", Model::Keyboard, Paths::Cable, {{C::PrepareScreenUpload}},
         [](MatrixDevices& d) { return outcomeOf(d.keyboard().UploadAllFrames()); }},
        // Status (battery, link).
        {"KeyboardStatus", Model::Keyboard, Paths::Receiver, {{C::QueryWirelessLink}, {C::ReadStatus}},
         [](MatrixDevices& d) {
             d.keyboard().ReadPowerStatus();
             return statusOutcome(d);
         }},
        {"MouseStatus", Model::Mouse, Paths::CableAndReceiver, {{C::ReadStatus}},
         [](MatrixDevices& d) {
             d.mouse().ReadPowerStatus();
             return statusOutcome(d);
         }},
        {"PadStatus", Model::Pad, Paths::Cable, {{C::ReadStatus}},
         [](MatrixDevices& d) {
             d.pad().ReadPowerStatus();
             d.deliver();
             return d.observer.statuses > 0 || d.observer.messages > 0 ? Outcome::Done : Outcome::Failed;
         }},
        // Live frames (host-driven lighting).
        {"KeyboardLiveFrame", Model::Keyboard, Paths::Cable, {{C::StreamLighting, 1}},
         [](MatrixDevices& d) { return outcomeOf(d.keyboard().PushLedFrame()); }, kLiveFrameUnseen,
         [](MatrixDevices& d) {
             CQuillonKeyboardDevice& keyboard = d.keyboard();
             keyboard.SetLightSetting(withMode(keyboard.lightSetting(), CQuillonKeyboardDevice::kHostModeFirst));
         }},
        {"MouseLiveFrame", Model::Mouse, Paths::Cable, {{C::StreamLighting}},
         [](MatrixDevices& d) { return outcomeOf(d.mouse().PushLedFrame()); }, kLiveFrameUnseen},
        // Host-driven lighting is entered with 0x1C, but nothing in the
        // program sends it today: the row drives the channel itself, so the
        // command's failures are known once a caller comes.
        {"ChannelEnterHostLighting", Model::Keyboard, Paths::CableAndReceiver, {{C::EnterSoftwareLighting}},
         [](MatrixDevices& d) { return outcomeOf(d.keyboard().channel().EnterSoftwareLighting()); }},
    };
    return rows;
}

// --- The cells -------------------------------------------------------------------

struct Cell {
    const Operation* operation;
    Target target;
    FaultColumn fault;
    bool viaReceiver;
};

std::vector<Cell> allCells()
{
    std::vector<Cell> cells;
    for (const Operation& operation : Operations()) {
        for (const Target& target : operation.targets) {
            for (const FaultColumn& fault : kFaults) {
                const bool unlinked = fault.fault == SimFault::ReceiverUnlinked;
                if (operation.paths == Paths::Cable && unlinked)
                    continue; // no receiver on this path
                const bool viaReceiver = operation.paths == Paths::Receiver || unlinked;
                cells.push_back({&operation, target, fault, viaReceiver});
            }
        }
    }
    return cells;
}

void PrintTo(const Cell& cell, std::ostream* out)
{
    *out << cell.operation->name << " / " << commandName(cell.target.code) << " #" << cell.target.skip + 1 << " / "
         << cell.fault.name << (cell.viaReceiver ? " (receiver)" : "");
}

std::string cellName(const ::testing::TestParamInfo<Cell>& info)
{
    const Cell& cell = info.param;
    std::string name = std::string(cell.operation->name) + "_" + commandName(cell.target.code);
    if (cell.target.skip > 0)
        name += "Piece" + std::to_string(cell.target.skip + 1);
    return name + "_" + cell.fault.name;
}

// Every file in the device's data folder, with its bytes.
std::map<std::filesystem::path, std::string> filesIn(const std::filesystem::path& folder)
{
    std::map<std::filesystem::path, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

class DeviceFaultMatrix : public ::testing::TestWithParam<Cell> {
protected:
    DeviceFaultMatrix()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name(); // "Test/Cell": one folder, not two
        std::replace(name.begin(), name.end(), '/', '-');
        m_root = std::filesystem::temp_directory_path() /
                 ("vantorix-fault-matrix-" + std::to_string(::getpid()) + "-" + name);
    }

    // The profile files are byte for byte as they were.
    static void expectFilesIntact(const std::map<std::filesystem::path, std::string>& before,
                                  const std::map<std::filesystem::path, std::string>& after)
    {
        for (const auto& [path, bytes] : before) {
            const auto now = after.find(path);
            if (now == after.end())
                ADD_FAILURE() << path << " is gone";
            else
                EXPECT_TRUE(now->second == bytes) << path << " changed";
        }
        for (const auto& [path, bytes] : after)
            EXPECT_TRUE(before.contains(path)) << path << " appeared";
    }

    // The user hears of the failure: the operation's result is a failure,
    // never a success the device did not give.
    static void expectUserTold(Outcome outcome) { EXPECT_EQ(outcome, Outcome::Failed) << "reported as done"; }

    std::filesystem::path m_root;
};

TEST_P(DeviceFaultMatrix, FailsSafelyAndTellsTheUser)
{
    const Cell& cell = GetParam();
    MatrixDevices devices(cell.operation->model, cell.viaReceiver, m_root);
    ASSERT_FALSE(HasFatalFailure()) << "the device did not become ready";
    devices.prepare(*cell.operation);
    const auto before = filesIn(devices.dataFolder());
    ASSERT_TRUE(devices.sim->injectFault(devices.route().product, {.kind = cell.fault.fault,
                                                                    .command = cell.target.code,
                                                                    .skip = cell.target.skip,
                                                                    .count = 1}));

    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = cell.operation->run(devices);
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_LT(waited, kWaitBound) << "waited beyond the time-outs";
    const auto& unseen = cell.operation->unseen;
    if (std::find(unseen.begin(), unseen.end(), cell.fault.fault) != unseen.end())
        return;
    expectUserTold(outcome);
    expectFilesIntact(before, filesIn(devices.dataFolder()));
}

INSTANTIATE_TEST_SUITE_P(EveryOperationAndFault, DeviceFaultMatrix, ::testing::ValuesIn(allCells()), cellName);

// Without a fault every row's operation succeeds: a cell fails because of
// its fault, not because the row cannot run.
TEST(DeviceFaultMatrixRows, EveryOperationSucceedsWithoutAFault)
{
    for (const Operation& operation : Operations()) {
        const bool viaReceiver = operation.paths == Paths::Receiver;
        MatrixDevices devices(operation.model, viaReceiver,
                              std::filesystem::temp_directory_path() /
                                  ("vantorix-fault-matrix-rows-" + std::string(operation.name)));
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << operation.name;
        devices.prepare(operation);
        EXPECT_EQ(operation.run(devices), Outcome::Done) << operation.name;
    }
}

// Every command of the protocol is sent by some row, so the matrix covers
// it; a code without a row is a new operation without one.
TEST(DeviceFaultMatrixRows, EveryCommandHasAnOperation)
{
    for (int value = 0; value <= 0xFF; ++value) {
        const auto code = static_cast<CommandCode>(value);
        if (!commandName(code))
            continue;
        bool covered = false;
        for (const Operation& operation : Operations())
            for (const Target& target : operation.targets)
                covered = covered || target.code == code;
        EXPECT_TRUE(covered) << commandName(code) << " has no row";
    }
}

// Each row's targets are requests the operation really sends: a fault
// aimed at a request that never comes would pass for nothing.
TEST(DeviceFaultMatrixRows, EveryTargetIsSent)
{
    for (const Operation& operation : Operations()) {
        const bool viaReceiver = operation.paths == Paths::Receiver;
        MatrixDevices devices(operation.model, viaReceiver,
                              std::filesystem::temp_directory_path() /
                                  ("vantorix-fault-matrix-targets-" + std::string(operation.name)));
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << operation.name;
        devices.prepare(operation);
        devices.sim->clearReceived();
        operation.run(devices);
        const std::vector<CommandReport> sent = devices.sim->receivedCommands(devices.route().product);
        for (const Target& target : operation.targets) {
            const auto count = std::count_if(sent.begin(), sent.end(), [&](const CommandReport& report) {
                return report[command_report::kCommandAt] == static_cast<std::uint8_t>(target.code);
            });
            EXPECT_GT(count, target.skip) << operation.name << " " << commandName(target.code);
        }
    }
}

} // namespace
