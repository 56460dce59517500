/*
 * Makes a simulated product's device object as the device manager does, attaches its command
 * channel to the given interface and runs the manager's read paths on it; or runs the event
 * interface's reading thread until it stops. Every device gets short timings and a manual clock,
 * so replies that never come cost little, and its files go to the scratch folder.
 */
#include "device_session.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "devicelink/command_channel.h"
#include "devicelink/device_catalogue.h"
#include "devices/device_kinds.h"
#include "devices/event_interfaces.h"
#include "devices/quillon_usb_device.h"
#include "lighting/lighting_clock.h"
#include "platform/manual_clock.h"
#include "scratch_folder.h"

namespace vantorix::fuzz {

namespace {

using namespace std::chrono_literals;

// Replies that never come must not slow the run: every wait is short.
CommandTimings shortTimings()
{
    CommandTimings t;
    t.wiredWrite = t.wiredRead = t.receiverWrite = t.receiverRead = 5ms;
    t.onceWiredRead = t.quietWrite = t.quietRead = 5ms;
    // No pause before EndConfig or the screen's first piece, so each run spends no time on either.
    t.endConfigPause = t.screenFirstPiecePause = 0ms;
    return t;
}

// The device object of the owner's row, as the device manager makes it.
DevicePtr makeDevice(const InterfaceMatchRow& row, HidBackend& backend, ManualClock& clock, LightingClock& lighting)
{
    const DeviceKind kind = DeviceObjectKind(row.kind);
    const int optionIndex = FindOptionRow(row.vendorId, row.productId, kind, 0);
    const DeviceOptionRow* option = DeviceCatalogue::optionRow(optionIndex);
    const DeviceXmlRow* page = DeviceCatalogue::xmlRow(optionIndex);
    const DeviceKindEntry* entry = FindDeviceKind(kind);
    if (!option || !page || !entry)
        __builtin_trap(); // the catalogue lost a product the simulator has

    DevicePtr device = entry->create({backend, clock, shortTimings(), lighting}, *page);
    // A product without a page layout file is given zero keys and zero LEDs.
    const bool hasPage = !page->pageLayoutFile.empty();
    device->setKeyCount(hasPage ? page->keyCount : 0);
    device->setLedCount(hasPage ? page->ledCount : 0);
    device->setWirelessCapable(page->wirelessCapable != 0);
    device->setOptionRow(optionIndex);
    const std::filesystem::path folder = scratch().userFolder() / std::string(option->kindName);
    std::filesystem::create_directories(folder);
    device->setDataFolder(folder);
    device->setDefaultDataFolder(scratch().defaultFolder());
    device->setKindName(std::string(option->kindName));
    device->setIdentity(DeviceIdentity::fromRow(row));
    device->SetLightIndex(option->lightIndex);
    device->setLightConfigName(std::string(page->lightingConfigName));
    return device;
}

} // namespace

void runDeviceReads(const SimulatedProduct& product, HidBackend& backend, const std::string& commandPath)
{
    ManualClock clock;
    TimerLightingClock lighting{clock};
    const InterfaceMatchRow& row = *DeviceCatalogue::matchRow(product.matchRow);
    // The object comes from the owner row while the attach below uses the matched row's kind: for
    // "kb-rx" (match row 4, owner row 0) the wired keyboard's object is attached to the receiver's
    // interface.
    DevicePtr device = makeDevice(*DeviceCatalogue::matchRow(product.ownerRow), backend, clock, lighting);
    device->LoadProfile();
    if (!device->channel().Attach(commandPath, AttachSelection(row.kind)))
        __builtin_trap(); // the simulated interface is always there
    device->setOnReceiver(IsReceiverKind(row.kind));

    // The calls follow the manager's order: ready after an attach, read-back after an announced
    // change, then a status poll.
    device->OnDeviceReady();
    device->ReadBackSettings();
    device->ReadPowerStatus();
    (void)device->IsWirelessLinked();
}

void runEventReads(HidBackend& backend, const std::string& eventPath)
{
    EventInterfaces events(backend, [](std::uint16_t) {}, 1s, "events done");
    if (!events.attach(Link::Cable, eventPath))
        __builtin_trap();
    // Spins until the reading thread has ended, which the header ties to the interface reporting
    // the device gone; only then is the cable link detached.
    while (events.liveThreadCount() > 0)
        std::this_thread::yield();
    events.detach(Link::Cable);
}

} // namespace vantorix::fuzz
