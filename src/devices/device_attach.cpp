/*
 * Turns interface slots that appear and disappear into device attaches, detaches and moves between
 * cable and receiver. OnInterfaceArrived and OnInterfaceRemoved are the entry points; while asleep
 * they only queue the change in m_heldSlotChanges, and setAsleep replays the queue in order on
 * waking. ownerIdentity resolves a slot to the identity its device object is found under,
 * following an event slot to its command slot and a receiver slot to its linked row. Command slots
 * open or switch the device's command channel and start the first read, while event slots only
 * attach or detach the device's event interface. Slot data is copied out under m_slotMutex before
 * it is used.
 */
#include "device_manager.h"

#include <utility>

#include "devices/device_manager_detail.h"
#include "platform/debug_line.h"

namespace vantorix {

using namespace device_manager_detail;

// An event slot takes the identity of the command slot with the same vendor, product, kind and
// interface number, or of that slot's linked row when it is a linked receiver; a receiver command
// slot takes its linked row's identity; anything else is its own owner.
DeviceIdentity DeviceManager::ownerIdentity(int slot) const
{
    std::lock_guard lock(m_slotMutex);
    const DeviceIdentity& s = m_slots[slot];
    if (s.role == kRoleEvent) {
        // The interface number tells apart the two keyboard generations that
        // share vendor, product and kind.
        for (const DeviceIdentity& command : m_slots) {
            if (command.vendorId == s.vendorId && command.productId == s.productId && command.kind == s.kind
                && command.interfaceNumber == s.interfaceNumber && command.role == kRoleCommand) {
                if (IsReceiverKind(command.kind) && command.linked)
                    return m_slots[command.linkedRow];
                return command;
            }
        }
        // No matching command slot: the event slot falls back to itself.
        return s;
    }
    // The link must point back to this slot; a one-sided link leaves the receiver slot as its own
    // owner.
    if (IsReceiverKind(s.kind) && s.linked && m_slots[s.linkedRow].linkedRow == slot)
        return m_slots[s.linkedRow];
    return s;
}

// True only when this slot is linked and its linked row is present, has a path and links back to
// this slot, so the device is reachable both ways.
bool DeviceManager::otherConnectionPresent(int slot) const
{
    std::lock_guard lock(m_slotMutex);
    const DeviceIdentity& s = m_slots[slot];
    if (!s.linked)
        return false;
    const DeviceIdentity& other = m_slots[s.linkedRow];
    return other.present && !other.path.empty() && other.linkedRow == slot;
}

// Linear search by full identity equality; null when no device was created for that identity.
CQuillonUSBDevice* DeviceManager::findDevice(const DeviceIdentity& identity) const
{
    for (const auto& device : m_devices)
        if (device->identity() == identity)
            return device.get();
    return nullptr;
}

// Index of the list item holding this device, or -1 when none does.
int DeviceManager::itemOf(const CQuillonUSBDevice* device) const
{
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
        if (m_items[i].device == device)
            return i;
    return -1;
}

// Repeated calls with the same state do nothing. Going to sleep only notes followers; waking
// re-arms first reads on open channels, then replays held changes in arrival order, so an
// interface that came and went during sleep is attached and then removed.
void DeviceManager::setAsleep(bool asleep)
{
    if (asleep == m_asleep)
        return;
    m_asleep = asleep;
    if (asleep) {
        noteFollowers();
        return;
    }
    readAgainAfterWaking();
    // Taking the list whole empties it, so each held change is replayed exactly once.
    const std::vector<HeldSlotChange> held = std::exchange(m_heldSlotChanges, {});
    for (const HeldSlotChange& change : held) {
        if (change.arrived)
            OnInterfaceArrived(change.slot);
        else
            OnInterfaceRemoved(change.slot);
    }
}

void DeviceManager::readAgainAfterWaking()
{
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        // Only items with an open channel are read again; closed ones wait for their next attach.
        if (!m_items[i].device->channel().isOpen())
            continue;
        // What was under way belongs to the time before the sleep.
        cancelItemTimers(i);
        armFirstRead(i);
    }
}

void DeviceManager::OnInterfaceArrived(int slot)
{
    if (m_asleep) {
        m_heldSlotChanges.push_back({slot, true});
        return;
    }
    // OnInterfaceRemoved clears this bit again.
    m_slotsTakenIn.set(static_cast<std::size_t>(slot));
    const DeviceIdentity claimed = interfaceSlots()[slot];
    if (const KindLines* lines = linesFor(claimed.kind))
        debugLine(lines->added);

    // Any interface of a device, event or command, creates the device from its command row on
    // first arrival, so whichever comes first has a device to attach to.
    const DeviceIdentity owner = ownerIdentity(slot);
    if (!findDevice(owner)) {
        const int row = FindMatchRow(owner.vendorId, owner.productId, owner.kind, kRoleCommand);
        // With no matching row no device exists, and the attach steps below find nothing and
        // return.
        if (row >= 0)
            CreateDevice(row, 0);
    }
    if (claimed.role == kRoleCommand)
        attachCommandSlot(slot);
    else
        attachEventSlot(slot);
    if (m_listObserver)
        m_listObserver->activationRequested();
}

void DeviceManager::attachCommandSlot(int slot)
{
    const DeviceIdentity s = interfaceSlots()[slot];
    // The device already works over its linked connection; only wired-linkable kinds switch over,
    // others keep the connection they have.
    if (otherConnectionPresent(slot)) {
        // Already attached through the other connection; the cable takes over.
        if (isWiredLinkableKind(s.kind))
            SwitchConnection(slot);
        return;
    }
    const DeviceIdentity owner = ownerIdentity(slot);
    CQuillonUSBDevice* device = findDevice(owner);
    if (!device)
        return;
    const bool viaReceiver = IsReceiverKind(s.kind);
    CommandChannel& channel = device->channel();
    // An already open channel is kept; the item is still looked up and its first read armed again.
    if (!channel.isOpen()) {
        if (const int item = itemOf(device); item >= 0)
            settleDataFolder(item);
        if (!channel.Attach(s.path, AttachSelection(s.kind)))
            return; // left detached; the slot stays claimed until the interface goes
        // The link side and identity are recorded only after a successful attach.
        device->setOnReceiver(viaReceiver);
        device->setIdentity(owner);
    }
    const int item = itemOf(device);
    if (item < 0)
        return;
    // Receiver items are not shown here; onDeviceReadyTimer shows them once the wireless link is
    // confirmed. The last argument is true only when no item is shown yet.
    if (!viaReceiver)
        ShowDeviceItem(item, true, shownCount() == 0);
    armFirstRead(item);
}

void DeviceManager::attachEventSlot(int slot)
{
    const DeviceIdentity s = interfaceSlots()[slot];
    CQuillonUSBDevice* device = findDevice(ownerIdentity(slot));
    if (!device)
        return;
    // The slot's kind decides whether the event interface is attached as the receiver link or the
    // cable link.
    device->AttachEventInterface(IsReceiverKind(s.kind) ? Link::Receiver : Link::Cable, s.path);
}

void DeviceManager::OnInterfaceRemoved(int slot)
{
    if (m_asleep) {
        m_heldSlotChanges.push_back({slot, false});
        return;
    }
    m_slotsTakenIn.reset(static_cast<std::size_t>(slot));
    const DeviceIdentity s = interfaceSlots()[slot];
    const KindLines* lines = linesFor(s.kind);
    if (lines)
        debugLine(lines->removed);
    CQuillonUSBDevice* device = findDevice(ownerIdentity(slot));
    // An event interface going only detaches that interface; the command channel and the item
    // stay.
    if (s.role == kRoleEvent) {
        if (device)
            device->DetachEventInterface(IsReceiverKind(s.kind) ? Link::Receiver : Link::Cable);
        return;
    }
    if (lines && lines->lost)
        debugLine(lines->lost);
    noteFollowers();
    const bool otherPresent = otherConnectionPresent(slot);
    // The linked connection is still there: control moves to it instead of the device going away.
    if (otherPresent && isWiredLinkableKind(s.kind)) {
        SwitchConnection(slot); // the cable went: the receiver takes over
        return;
    }
    if (!device)
        return;
    // A receiver that goes while the device works on its cable takes nothing
    // with it.
    if (otherPresent && device->onReceiver() != IsReceiverKind(s.kind))
        return;
    // The device is gone: channel detached, item timers cancelled (which also drops results of
    // queued work) and the item hidden.
    device->channel().Detach();
    const int item = itemOf(device);
    if (item >= 0) {
        cancelItemTimers(item);
        HideDeviceItem(item);
    }
}

// The slot is taken as the cable side: a device on the receiver moves to the slot's own path, a
// device on the cable moves to the linked row's path.
void DeviceManager::SwitchConnection(int slot)
{
    DeviceIdentity s;
    DeviceIdentity other;
    {
        // Both rows are copied under the lock, which is released before any channel work.
        std::lock_guard lock(m_slotMutex);
        s = m_slots[slot];
        other = m_slots[s.linkedRow];
    }
    // The device may be registered under either connection's identity.
    CQuillonUSBDevice* device = findDevice(s);
    if (!device)
        device = findDevice(other);
    if (!device)
        return;
    CommandChannel& channel = device->channel();
    const bool wasOnReceiver = device->onReceiver();
    const std::string& path = wasOnReceiver ? s.path : other.path;
    // A failed attach leaves onReceiver and the item as they were.
    if (!channel.Attach(path, wasOnReceiver ? kSelectWired : kSelectReceiver))
        return;
    device->setOnReceiver(!wasOnReceiver);
    const int item = itemOf(device);
    if (item < 0)
        return;
    // Now on the receiver: a wireless-capable device tries to link first, any other only watches
    // the link after a first delay.
    if (!wasOnReceiver) {
        if (device->wirelessCapable())
            tryWirelessLink(item, kLinkTries);
        else
            armItemTimer(item, ItemTimer::LinkWatch, kLinkWatchFirstDelay);
        return;
    }
    // Now on the cable: first read, item shown, and the battery read at once for wireless-capable
    // devices.
    armFirstRead(item);
    SetItemVisible(item, true);
    if (device->wirelessCapable())
        readPowerStatus(item);
}

// The link tries after a move to the receiver run on a timer, one try per
// pause, instead of sleeping between them.
void DeviceManager::tryWirelessLink(int item, int triesLeft)
{
    // The link query runs on the device's work queue; the result comes back through the dispatcher
    // as 1 or 0.
    runOnDevice(
        item, "link", [](CQuillonUSBDevice& device) { return device.channel().QueryWirelessLink() ? 1 : 0; },
        [this, item, triesLeft](int linked) {
            if (!linked) {
                debugLine("获取2.4G模式失败");
                // Starting with 3 tries, failures retry with 2 and then 1 after linkTryPause each,
                // and the third failure falls through like a success.
                if (triesLeft > 1) {
                    cancelItemTimer(item, ItemTimer::LinkTry);
                    m_items[item].timers[ItemTimer::LinkTry] = m_timers.startTimer(
                        m_options.linkTryPause, TimerRepeat::Once, [this, item, triesLeft] {
                            // The fired timer removes its own entry first, so cancelItemTimer
                            // never cancels a spent id.
                            m_items[item].timers.erase(ItemTimer::LinkTry);
                            tryWirelessLink(item, triesLeft - 1);
                        });
                    return;
                }
            }
            debugLine("获取2");
            // Linked or out of tries, the battery is read and the link watch armed either way.
            readPowerStatus(item);
            armItemTimer(item, ItemTimer::LinkWatch, kLinkWatchFirstDelay);
        });
}

} // namespace vantorix
