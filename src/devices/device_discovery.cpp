/*
 * Finds HID interfaces on a background thread: each pass enumerates paths, claims free slots that
 * match a found interface, then checks that every present slot can still be opened. Slots are
 * changed under m_slotMutex, and the matching OnInterfaceArrived or OnInterfaceRemoved is handed
 * to the dispatcher through HandOff. Between passes the thread sleeps for the discovery interval,
 * or waits on the change monitor when there is one.
 */
#include "device_manager.h"

#include "devices/device_manager_detail.h"
#include "devicelink/interface_match.h"
#include "platform/debug_line.h"
#include "platform/hand_off.h"

namespace vantorix {

using namespace device_manager_detail;

// Ends on stop or on a failed enumeration; handed-off work not yet run is cancelled on the way
// out.
void DeviceManager::discoveryLoop(const StopEvent& stop, HidChangeMonitor* changes)
{
    HidDevice probe(m_backend);
    HandOff handOff(m_dispatcher);
    bool firstPass = true;
    for (;;) {
        if (stop.isSet())
            break;
        ++m_discoveryPasses;
        bool anyFree;
        {
            std::lock_guard lock(m_slotMutex);
            anyFree = std::any_of(m_slots.begin(), m_slots.end(), isFree);
        }
        PassResult pass = PassResult::Done;
        // Enumeration is skipped while no slot is free; present slots are checked on every turn.
        if (anyFree) {
            pass = discoveryPass(probe, handOff, stop, firstPass);
            if (pass == PassResult::Failed)
                break;
            firstPass = false;
        }
        checkPresentSlots(handOff, stop);
        // With no change monitor, discovery falls back to a timed poll.
        if (!changes) {
            if (stop.waitFor(m_options.discoveryInterval))
                break;
            continue;
        }
        // Announced changes wake the thread; only an interface that was
        // refused or busy is looked at again after a while.
        changes->wait(pass == PassResult::RetryWanted ? std::optional(m_options.discoveryInterval) : std::nullopt);
    }
    debugLine("抓取设备线程设定退出");
    handOff.cancelAll();
}

// A path is a candidate when no slot holds it yet, it is a candidate interface and a free slot has
// the same interface; those checks are made under one lock.
DeviceManager::PassResult DeviceManager::discoveryPass(HidDevice& probe, HandOff& handOff, const StopEvent& stop,
                                                       bool firstPass)
{
    if (!probe.EnumeratePaths())
        return PassResult::Failed;
    PassResult result = PassResult::Done;
    while (auto path = probe.NextPath()) {
        DeviceIdentity found = IdentityFromPath(*path);

        bool candidate = false;
        {
            std::lock_guard lock(m_slotMutex);
            const bool alreadyClaimed = std::any_of(m_slots.begin(), m_slots.end(),
                                                    [&](const DeviceIdentity& s) { return s.path == *path; });
            const bool slotFree = std::any_of(m_slots.begin(), m_slots.end(), [&](const DeviceIdentity& s) {
                return isFree(s) && SameInterface(found, s);
            });
            candidate = !alreadyClaimed && IsCandidateInterface(found) && slotFree;
        }
        if (!candidate)
            continue;
        // A candidate that cannot be opened for reading makes the pass ask for a timed retry.
        if (!ProbeInterface(probe, found, HidAccess::Read)) {
            result = PassResult::RetryWanted; // refused or busy: tried again on the next pass
            continue;
        }

        const int row = FindInterfaceRow(found);
        if (row < 0)
            continue;
        int claimed = -1;
        {
            std::lock_guard lock(m_slotMutex);
            for (int s = 0; s < kSlotCount; ++s) {
                DeviceIdentity& slot = m_slots[s];
                // Claiming also needs usage page and usage to match; when no slot matches, the
                // path stays unclaimed.
                if (isFree(slot) && SameInterface(found, slot) && slot.usagePage == found.usagePage
                    && slot.usage == found.usage) {
                    slot.present = 1;
                    slot.path = *path;
                    claimed = s;
                    break;
                }
            }
        }
        if (claimed >= 0)
            handOff.run([this, claimed] { OnInterfaceArrived(claimed); }, stop);
    }
    // After the first pass, even an empty one, the dispatcher requests activation, clears
    // m_firstPassPending and announces readiness.
    if (firstPass)
        m_dispatcher.post([this] {
            if (m_listObserver)
                m_listObserver->activationRequested();
            m_firstPassPending = false;
            announceReadiness();
        });
    probe.FreePaths();
    return result;
}

// A present slot whose path no longer opens is freed before its removal is handed off, so a later
// pass may claim it again.
void DeviceManager::checkPresentSlots(HandOff& handOff, const StopEvent& stop)
{
    for (int s = 0; s < kSlotCount; ++s) {
        std::string path;
        {
            std::lock_guard lock(m_slotMutex);
            if (m_slots[s].present == 0)
                continue;
            path = m_slots[s].path;
        }
        HidOpenError error = HidOpenError::None;
        if (m_backend.open(path, HidAccess::None, HidSharing::ReadWrite, &error))
            continue;
        {
            std::lock_guard lock(m_slotMutex);
            m_slots[s].present = 0;
            m_slots[s].path.clear();
        }
        handOff.run([this, s] { OnInterfaceRemoved(s); }, stop);
    }
}

// A copy taken under the lock gives callers a consistent snapshot without holding it.
std::array<DeviceIdentity, DeviceManager::kSlotCount> DeviceManager::interfaceSlots() const
{
    std::lock_guard lock(m_slotMutex);
    return m_slots;
}

} // namespace vantorix
