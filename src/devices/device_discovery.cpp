#include "device_manager.h"

#include "devices/device_manager_detail.h"
#include "devicelink/interface_match.h"
#include "platform/debug_line.h"
#include "platform/hand_off.h"

namespace vantorix {

using namespace device_manager_detail;

void DeviceManager::discoveryLoop(const StopEvent& stop)
{
    HidDevice probe(m_backend);
    HandOff handOff(m_dispatcher);
    bool firstPass = true;
    for (;;) {
        if (stop.isSet()) {
            debugLine("抓取设备线程设定退出");
            break;
        }
        bool anyFree;
        {
            std::lock_guard lock(m_slotMutex);
            anyFree = std::any_of(m_slots.begin(), m_slots.end(), isFree);
        }
        if (anyFree) {
            if (!discoveryPass(probe, handOff, stop, firstPass)) {
                debugLine("抓取设备线程设定退出");
                break; // enumeration failed: nothing can be found any more
            }
            firstPass = false;
        }
        checkPresentSlots(handOff, stop);
        if (stop.waitFor(m_options.discoveryInterval)) {
            debugLine("抓取设备线程设定退出");
            break;
        }
    }
    handOff.cancelAll();
}

bool DeviceManager::discoveryPass(HidDevice& probe, HandOff& handOff, const StopEvent& stop, bool firstPass)
{
    if (!probe.EnumeratePaths())
        return false;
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
        if (!ProbeInterface(probe, found, HidAccess::Read))
            continue; // refused or busy: tried again on the next pass

        const int row = FindInterfaceRow(found);
        if (row < 0)
            continue;
        int claimed = -1;
        {
            std::lock_guard lock(m_slotMutex);
            for (int s = 0; s < kSlotCount; ++s) {
                DeviceIdentity& slot = m_slots[s];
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
    if (firstPass)
        m_dispatcher.post([this] {
            if (m_listObserver)
                m_listObserver->activationRequested();
        });
    probe.FreePaths();
    return true;
}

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

std::array<DeviceIdentity, DeviceManager::kSlotCount> DeviceManager::interfaceSlots() const
{
    std::lock_guard lock(m_slotMutex);
    return m_slots;
}

} // namespace vantorix
