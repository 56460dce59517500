/*
 * Keeps the device objects and their list items in step and drives which item the window shows and
 * selects. Start fills the identity slots, creates three devices from fixed catalogue rows, and
 * starts synchronised lighting and a discovery thread that either waits for hot-plug notices or
 * polls. Stop ends discovery, then synchronised lighting, then the item timers and device workers.
 * CreateDevice builds a device from its catalogue rows and appends it and its item at the same
 * index of m_devices and m_items, which the item's pointer and the frame listener depend on.
 * ShowDeviceItem recomputes the hint, pages and synchronisation ticks after each change of
 * visibility or selection.
 */
#include "device_manager.h"

#include <utility>

#include "devices/device_data_folder.h"
#include "devices/device_manager_detail.h"
#include "devices/worker_stop_log.h"
#include "platform/debug_line.h"
#include "simulator/simulated_product.h"

namespace vantorix {

using namespace device_manager_detail;

// The synchronised lighting object is built here but started only in Start. It dereferences the
// options' lighting clock, which therefore must be set.
DeviceManager::DeviceManager(HidBackend& backend, Dispatcher& dispatcher, TimerService& timers,
                             DeviceManagerOptions options)
    : m_backend(backend), m_dispatcher(dispatcher), m_timers(timers), m_options(std::move(options)),
      m_syncLighting(std::make_unique<SynchronisedLighting>(*m_options.lightingClock))
{
}

DeviceManager::~DeviceManager()
{
    // Stop returns at once if Start never ran or Stop already ran.
    Stop();
}

void DeviceManager::Start()
{
    // m_started guards both Start and Stop, so repeated calls to either do nothing.
    if (m_started)
        return;
    m_started = true;
    m_firstPassPending = true;
    {
        std::lock_guard lock(m_slotMutex);
        const auto rows = DeviceCatalogue::matchRows();
        // Slot i takes match row i, with the slot mutex held for the whole copy.
        for (int i = 0; i < kSlotCount; ++i)
            m_slots[i] = DeviceIdentity::fromRow(rows[i]);
    }
    CreateDevice(kInitialMouseRow, 0);
    CreateDevice(kInitialKeyboardRow, 0);
    CreateDevice(kSecondKeyboardRow, 0);
    ShowDeviceItem(0, false, false); // nothing shown yet: the hint and page 0
    m_syncLighting->Start();
    std::string why;
    // When no watcher can be made, why holds the reason and the discovery loop receives null, so
    // it looks for devices every discoveryInterval instead.
    m_changes = m_backend.watchChanges(&why);
    if (m_changes)
        debugLine("hot-plug: devices are announced as they come and go");
    else
        debugLinef("hot-plug: %s; looking for devices every %lld ms", why.c_str(),
                   static_cast<long long>(m_options.discoveryInterval.count()));
    m_discovery.start([this, changes = m_changes](const StopEvent& stop) { discoveryLoop(stop, changes.get()); },
                      "discovery");
}

void DeviceManager::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    // The stop request and the wake let a discovery thread blocked on change notices see the
    // request before stop() waits up to kDiscoveryStopBound.
    m_discovery.requestStop();
    if (m_changes)
        m_changes->wake();
    LogManagerWorkerStop(m_discovery.stop(kDiscoveryStopBound));
    // It drives the devices' LEDs: it ends before they stop.
    m_syncLighting->Stop();
    // Item timers are cancelled before any device's workers are stopped.
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
        cancelItemTimers(i);
    for (auto& device : m_devices)
        device->StopWorkers();
    // Clearing the first-pass flag and announcing lets readiness waiters run even if discovery
    // never finished a pass.
    m_firstPassPending = false;
    announceReadiness();
}

void DeviceManager::whenReadinessChanges(std::function<void()> notice)
{
    m_readinessNotices.push_back(std::move(notice));
}

void DeviceManager::announceReadiness()
{
    // A notice may ask for the next one.
    for (const std::function<void()>& notice : std::exchange(m_readinessNotices, {}))
        notice();
}

int DeviceManager::shownCount() const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [](const auto& i) { return i.shown; }));
}

CQuillonUSBDevice* DeviceManager::CurrentDevice() const
{
    // The first item that is shown and selected wins; with none, the result is null.
    for (const DeviceListItem& item : m_items)
        if (item.shown && item.selected)
            return item.device;
    return nullptr;
}

void DeviceManager::ShowDeviceItem(int index, bool shown, bool select)
{
    // An out-of-range index changes no item: only the hint is recomputed and the list change
    // emitted.
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        // Nothing to show: only the hint and the first pages.
        m_hintVisible = shownCount() == 0;
        emitListChanged();
        return;
    }
    DeviceListItem& item = m_items[index];
    item.shown = shown;
    // Selecting clears every other selection, moves both pages to this item's, and shows the power
    // container.
    if (select) {
        for (DeviceListItem& other : m_items)
            other.selected = false;
        m_devicePage = item.pageIndex;
        m_powerPage = item.powerItemIndex;
        m_powerContainerVisible = true;
    }
    // With select false, this item's own selection is cleared too, so hiding the current item
    // leaves nothing selected until a replacement is chosen.
    item.selected = select;

    const int shownItems = shownCount();
    const int synchronised = static_cast<int>(
        std::count_if(m_items.begin(), m_items.end(), [](const auto& i) { return i.shown && i.synchroChecked; }));
    m_hintVisible = shownItems == 0;
    if (shownItems == 0) {
        m_devicePage = 0;
        m_powerPage = 0;
    }
    for (const auto& device : m_devices)
        device->setSeveralDevicesShown(shownItems > 1);
    // Synchronisation needs at least two shown, ticked items. Example: two shown items ticked and
    // one of them then hidden gives a count of 1, so every tick is cleared, including those of
    // hidden items.
    if (synchronised <= 1)
        for (DeviceListItem& other : m_items)
            other.synchroChecked = false;

    for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
        emitItemChanged(i);
    emitListChanged();
}

void DeviceManager::HideDeviceItem(int index)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    int replacement = -1;
    // A replacement is chosen only when the hidden item was the current one: the first other shown
    // item in list order. The observer is told before anything changes.
    if (m_items[index].shown && m_items[index].selected) {
        if (m_listObserver)
            m_listObserver->currentDeviceLost(index);
        for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
            if (i != index && m_items[i].shown) {
                replacement = i;
                break;
            }
        }
    }
    ShowDeviceItem(index, false, false);
    if (replacement >= 0)
        ShowDeviceItem(replacement, true, true);
}

void DeviceManager::SetItemVisible(int index, bool visible)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    if (!visible) {
        debugLine("2.4gcesvdfherhue 1");
        HideDeviceItem(index);
        return;
    }
    if (!m_items[index].shown)
        ShowDeviceItem(index, true, shownCount() == 0);
}

void DeviceManager::SelectItem(int index)
{
    // Hidden or out-of-range items cannot be selected.
    if (index >= 0 && index < static_cast<int>(m_items.size()) && m_items[index].shown)
        ShowDeviceItem(index, true, true);
}

void DeviceManager::SetSynchroChecked(int index, bool checked)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    m_items[index].synchroChecked = checked;
    // Only the flag is set here. The next ShowDeviceItem clears it again if fewer than two shown
    // items are ticked.
    emitItemChanged(index);
}

void DeviceManager::noteFollowers()
{
    // Every device following on an open channel gets a note of its effect and tick. Devices not
    // following keep any earlier note.
    for (DeviceListItem& entry : m_items) {
        const CommandChannel& channel = entry.device->channel();
        if (channel.isOpen() && channel.synchronisedLighting())
            entry.followOnReturn = FollowNote{entry.device->lightSettingSnapshot().selectItem, entry.synchroChecked};
    }
}

void DeviceManager::resumeFollowers()
{
    // Following is offered only while several devices are shown; until then
    // the notes wait.
    if (shownCount() < 2)
        return;
    bool resumed = false;
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        DeviceListItem& entry = m_items[i];
        if (!entry.followOnReturn || !entry.ready || !entry.shown)
            continue;
        // The note is used up even when the effect no longer matches, so a device the user moved
        // off is not resumed later.
        const FollowNote noted = *std::exchange(entry.followOnReturn, std::nullopt);
        // A device the user has given another effect meanwhile stays on it.
        if (entry.device->lightSettingSnapshot().selectItem != noted.mode)
            continue;
        entry.device->channel().setSynchronisedLighting(true);
        // A tick set in the meantime stays; the noted tick can only add one.
        entry.synchroChecked = entry.synchroChecked || noted.synchroChecked;
        emitItemChanged(i);
        resumed = true;
    }
    // The lighting thread is woken once after all resumptions, not once per device.
    if (resumed)
        m_syncLighting->wake();
}

void DeviceManager::SuppressStatusPolling(bool suppressed)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        CQuillonUSBDevice& device = *m_items[i].device;
        // Only kinds that move between cable and receiver have their status polling changed.
        if (!movesBetweenCableAndReceiver(device.kind()))
            continue;
        const bool wasSuppressed = device.statusPollSuppressed();
        device.setStatusPollSuppressed(suppressed);
        // Its status was not read while hidden: the window shows it fresh.
        if (wasSuppressed && !suppressed && m_items[i].ready && device.channel().isOpen())
            armItemTimer(static_cast<int>(i), ItemTimer::PowerStatus, kPowerFirstDelay);
    }
}

bool DeviceManager::deviceWorkIdle() const
{
    // Also true when there are no devices.
    return std::all_of(m_devices.begin(), m_devices.end(), [](const DevicePtr& d) { return d->work().idle(); });
}

int DeviceManager::lightingThreadCount() const
{
    const auto devices = std::count_if(m_devices.begin(), m_devices.end(),
                                       [](const DevicePtr& d) { return d->lightingThreadRunning(); });
    // Counts one thread per device whose lighting thread runs, plus the shared synchronised
    // lighting thread if it runs. Example: two devices lighting and synchronisation running give
    // 3.
    return static_cast<int>(devices) + (m_syncLighting->running() ? 1 : 0);
}

std::vector<CQuillonUSBDevice*> DeviceManager::devices() const
{
    std::vector<CQuillonUSBDevice*> all;
    for (const auto& device : m_devices)
        all.push_back(device.get());
    return all;
}

bool DeviceManager::CreateDevice(int matchRow, int variant)
{
    const InterfaceMatchRow* row = DeviceCatalogue::matchRow(matchRow);
    if (!row)
        return false;
    // A linked mouse receiver takes its vendor and product from its linked row. It therefore finds
    // the same option row and model as the mouse behind it.
    const InterfaceMatchRow* source = row;
    if (row->kind == DeviceKind::MouseReceiver && row->linked)
        source = DeviceCatalogue::matchRow(row->linkedRow);
    const DeviceKind kind = DeviceObjectKind(row->kind);
    const int optionIndex = FindOptionRow(source->vendorId, source->productId, kind, variant);
    const DeviceOptionRow* option = DeviceCatalogue::optionRow(optionIndex);
    const DeviceXmlRow* page = DeviceCatalogue::xmlRow(optionIndex);
    // A missing option, page or kind row fails before any device is built.
    if (!option || !page)
        return false;
    const DeviceKindEntry* kindEntry = FindDeviceKind(kind);
    if (!kindEntry)
        return false;
    DevicePtr device = kindEntry->create({m_backend, m_dispatcher, m_options.timings, *m_options.lightingClock}, *page);

    // This index is where both vectors will hold the new entries after the pushes below; the item
    // and the frame listener both refer to it.
    const int itemIndex = static_cast<int>(m_items.size());
    device->setObserver(this);
    // Told on whichever thread changed the LEDs; the frame timer runs here.
    device->setFrameChangeListener([this, itemIndex, alive = std::weak_ptr<void>(m_alive), dispatcher = &m_dispatcher] {
        dispatcher->post([this, itemIndex, alive] {
            if (!alive.expired())
                onFrameChange(itemIndex);
        });
    });
    device->setPageLayoutFile(std::string(page->pageLayoutFile));
    // A device without a page has no keys and no LEDs to show.
    const bool hasPage = !page->pageLayoutFile.empty();
    device->setKeyCount(hasPage ? page->keyCount : 0);
    device->setLedCount(hasPage ? page->ledCount : 0);
    device->setWirelessCapable(page->wirelessCapable != 0);
    device->setOptionRow(optionIndex);
    device->setItemIndex(itemIndex);
    // The kind name is the folder name of the device's files, unless another
    // model of the kind owns that folder. Which one does is settled when a
    // device attaches; until then an untaken folder is shown.
    const std::string model(sim::ProductNameOf(source->vendorId, source->productId, source->interfaceNumber));
    device->setDataFolder(EnsureDeviceDataFolder(
        m_options.userDataFolder, DeviceFolderName(m_options.userDataFolder, option->kindName, model, FolderClaim::Look)));
    device->setDefaultDataFolder(m_options.defaultDataFolder);
    device->setKindName(std::string(option->kindName));
    device->setIdentity(DeviceIdentity::fromRow(*row));
    device->SetLightIndex(option->lightIndex);
    device->setLightConfigName(std::string(page->lightingConfigName));
    // The page shows the selected profile before the device is attached.
    device->LoadProfile();

    DeviceListItem item;
    item.device = device.get();
    item.kind = kind;
    item.variant = variant;
    item.icon = DeviceIconFor(kind, variant);
    item.nameText = std::string(option->kindName);
    item.model = model;
    item.pageIndex = itemIndex;
    item.powerItemIndex = itemIndex;
    // The power layout is shown only for a wireless-capable device.
    item.power.layoutVisible = device->wirelessCapable();

    m_devices.push_back(std::move(device));
    m_items.push_back(std::move(item));
    // Synchronised lighting is handed the full device list again after each addition.
    m_syncLighting->setDevices(devices());
    if (m_listObserver)
        m_listObserver->deviceCreated(itemIndex);
    return true;
}

void DeviceManager::settleDataFolder(int item)
{
    DeviceListItem& entry = m_items[item];
    // Runs once per item, so later attaches keep the folder chosen at the first one.
    if (entry.folderSettled)
        return;
    entry.folderSettled = true;
    CQuillonUSBDevice& device = *entry.device;
    const std::filesystem::path folder = EnsureDeviceDataFolder(
        m_options.userDataFolder,
        DeviceFolderName(m_options.userDataFolder, device.kindName(), entry.model, FolderClaim::Take));
    // When Take yields the folder the device has used since creation, the profile already loaded
    // stands.
    if (folder == device.dataFolder())
        return;
    // Another model of the kind took the folder first: this one loads the
    // selected profile of its own folder (seeded from the defaults).
    device.setDataFolder(folder);
    // The profile name is cleared before loading, so no name from the earlier folder is carried
    // into this one.
    device.SetProfileName({});
    device.LoadProfile();
}

} // namespace vantorix
