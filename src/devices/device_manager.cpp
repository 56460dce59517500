#include "device_manager.h"

#include "devicelink/interface_match.h"
#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_mouse_device.h"
#include "devices/quillon_mousepad_device.h"
#include "devices/quillon_za6533_device.h"
#include "devices/worker_stop_log.h"
#include "platform/debug_line.h"
#include "platform/hand_off.h"

namespace vantorix {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kAttachReadDelay{500};
constexpr milliseconds kLinkRetryDelay{3000};
constexpr milliseconds kFrameDelayCable{5};
constexpr milliseconds kFrameDelayReceiver{500};
constexpr milliseconds kFrameRetryDelay{200}; // after a frame the device did not take
constexpr milliseconds kFrameIdleDelay{250};  // slowest look at a frame that does not change
constexpr milliseconds kFrameKeepAlive{1000}; // an unchanged frame is sent again this often
constexpr milliseconds kPowerFirstDelay{50};
constexpr milliseconds kPowerRepeatDelay{5000};
constexpr milliseconds kLinkWatchFirstDelay{2000};
constexpr milliseconds kLinkWatchRepeatDelay{3000};
constexpr milliseconds kDiscoveryStopBound{1000};

// Match rows of the devices that exist before anything is plugged in.
constexpr int kInitialMouseRow = 6;
constexpr int kInitialKeyboardRow = 0;
constexpr int kSecondKeyboardRow = 2;

bool isReceiverKind(DeviceKind kind)
{
    return kind == DeviceKind::MouseReceiver || kind == DeviceKind::KeyboardReceiver;
}

bool isWiredLinkableKind(DeviceKind kind)
{
    return kind == DeviceKind::Keyboard || kind == DeviceKind::Mouse;
}

// The kind whose device object stands for an interface kind.
DeviceKind objectKind(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::KeyboardReceiver: return DeviceKind::Keyboard;
    case DeviceKind::MouseReceiver: return DeviceKind::Mouse;
    case DeviceKind::HeadsetAlt: return DeviceKind::Headset;
    default: return kind;
    }
}

struct KindLines {
    DeviceKind kind;
    const char* added;
    const char* removed;
    const char* lost; // role 0 only
};

constexpr KindLines kKindLines[] = {
    {DeviceKind::Keyboard, "添加一个键盘设备", "删除一个键盘设备", "键盘设备丢失"},
    {DeviceKind::KeyboardReceiver, "添加一个键盘设备", "删除一个键盘设备", "键盘设备丢失"},
    {DeviceKind::Mouse, "添加一个鼠标设备", "删除一个鼠标设备", "鼠标设备丢失"},
    {DeviceKind::MouseReceiver, "添加一个鼠标设备", "删除一个鼠标设备", "鼠标设备丢失"},
    {DeviceKind::MousePad, "添加一个鼠标垫设备", "删除一个鼠标垫设备", nullptr},
    {DeviceKind::Headset, "添加一个鼠标垫设备", "删除一个鼠标垫设备", nullptr},
};

const KindLines* linesFor(DeviceKind kind)
{
    for (const KindLines& lines : kKindLines)
        if (lines.kind == kind)
            return &lines;
    return nullptr;
}

bool isFree(const DeviceIdentity& slot)
{
    return slot.present == 0 && slot.path.empty();
}

} // namespace

DeviceManager::DeviceManager(HidBackend& backend, Dispatcher& dispatcher, TimerService& timers,
                             DeviceManagerOptions options)
    : m_backend(backend), m_dispatcher(dispatcher), m_timers(timers), m_options(std::move(options))
{
}

DeviceManager::~DeviceManager()
{
    Stop();
}

void DeviceManager::Start()
{
    if (m_started)
        return;
    m_started = true;
    {
        std::lock_guard lock(m_slotMutex);
        const auto rows = DeviceCatalogue::matchRows();
        for (int i = 0; i < kSlotCount; ++i)
            m_slots[i] = DeviceIdentity::fromRow(rows[i]);
    }
    CreateDevice(kInitialMouseRow, 0);
    CreateDevice(kInitialKeyboardRow, 0);
    CreateDevice(kSecondKeyboardRow, 0);
    ShowDeviceItem(0, false, false); // nothing shown yet: the hint and page 0
    m_discovery.start([this](const StopEvent& stop) { discoveryLoop(stop); });
}

void DeviceManager::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    LogManagerWorkerStop(m_discovery.stop(kDiscoveryStopBound));
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
        cancelItemTimers(i);
    for (auto& device : m_devices) {
        device->StopLightingThread();
        device->DetachEventInterface(Link::Cable);
        device->DetachEventInterface(Link::Receiver);
    }
}

// ---------------------------------------------------------------------------
// Discovery thread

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
        if (!probe.Open(*path, HidAccess::Read, HidSharing::ReadWrite))
            continue; // refused or busy: tried again on the next pass
        found.vendorId = probe.attributes().vendorId;
        found.productId = probe.attributes().productId;
        found.usagePage = probe.usagePage();
        found.usage = probe.usage();
        probe.Close();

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

// ---------------------------------------------------------------------------
// Arrival and removal (UI thread)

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
                if (isReceiverKind(command.kind) && command.linked)
                    return m_slots[command.linkedRow];
                return command;
            }
        }
        return s;
    }
    if (isReceiverKind(s.kind) && s.linked && m_slots[s.linkedRow].linkedRow == slot)
        return m_slots[s.linkedRow];
    return s;
}

bool DeviceManager::otherConnectionPresent(int slot) const
{
    std::lock_guard lock(m_slotMutex);
    const DeviceIdentity& s = m_slots[slot];
    if (!s.linked)
        return false;
    const DeviceIdentity& other = m_slots[s.linkedRow];
    return other.present && !other.path.empty() && other.linkedRow == slot;
}

CQuillonUSBDevice* DeviceManager::findDevice(const DeviceIdentity& identity) const
{
    for (const auto& device : m_devices)
        if (device->identity() == identity)
            return device.get();
    return nullptr;
}

int DeviceManager::itemOf(const CQuillonUSBDevice* device) const
{
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
        if (m_items[i].device == device)
            return i;
    return -1;
}

void DeviceManager::OnInterfaceArrived(int slot)
{
    const DeviceIdentity claimed = interfaceSlots()[slot];
    if (const KindLines* lines = linesFor(claimed.kind))
        debugLine(lines->added);

    const DeviceIdentity owner = ownerIdentity(slot);
    if (!findDevice(owner)) {
        const int row = FindMatchRow(owner.vendorId, owner.productId, owner.kind, kRoleCommand);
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
    const bool viaReceiver = isReceiverKind(s.kind);
    CommandChannel& channel = device->channel();
    if (!channel.isOpen()) {
        std::lock_guard lock(channel.ioLock());
        HidDevice& target = viaReceiver ? channel.receiverInterface() : channel.wiredInterface();
        if (!target.Open(s.path, HidAccess::ReadWrite, HidSharing::ReadWrite))
            return; // left detached; the slot stays claimed until the interface goes
        channel.setOpen(true);
        if (isWiredLinkableKind(objectKind(s.kind)))
            channel.SelectInterface(viaReceiver ? kSelectReceiver : kSelectWired);
        device->setOnReceiver(viaReceiver);
        device->setIdentity(owner);
    }
    const int item = itemOf(device);
    if (item < 0)
        return;
    if (!viaReceiver)
        ShowDeviceItem(item, true, shownCount() == 0);
    armItemTimer(item, ItemTimer::DeviceReady, kAttachReadDelay);
}

void DeviceManager::attachEventSlot(int slot)
{
    const DeviceIdentity s = interfaceSlots()[slot];
    CQuillonUSBDevice* device = findDevice(ownerIdentity(slot));
    if (!device)
        return;
    device->AttachEventInterface(isReceiverKind(s.kind) ? Link::Receiver : Link::Cable, s.path);
}

void DeviceManager::OnInterfaceRemoved(int slot)
{
    const DeviceIdentity s = interfaceSlots()[slot];
    const KindLines* lines = linesFor(s.kind);
    if (lines)
        debugLine(lines->removed);
    CQuillonUSBDevice* device = findDevice(ownerIdentity(slot));
    if (s.role == kRoleEvent) {
        if (device)
            device->DetachEventInterface(isReceiverKind(s.kind) ? Link::Receiver : Link::Cable);
        return;
    }
    if (lines && lines->lost)
        debugLine(lines->lost);
    const bool otherPresent = otherConnectionPresent(slot);
    if (otherPresent && isWiredLinkableKind(s.kind)) {
        SwitchConnection(slot); // the cable went: the receiver takes over
        return;
    }
    if (!device)
        return;
    // A receiver that goes while the device works on its cable takes nothing
    // with it.
    if (otherPresent && device->onReceiver() != isReceiverKind(s.kind))
        return;
    CommandChannel& channel = device->channel();
    channel.setOpen(false);
    channel.wiredInterface().Close();
    channel.receiverInterface().Close();
    const int item = itemOf(device);
    if (item >= 0) {
        cancelItemTimers(item);
        HideDeviceItem(item);
    }
}

void DeviceManager::SwitchConnection(int slot)
{
    DeviceIdentity s;
    DeviceIdentity other;
    {
        std::lock_guard lock(m_slotMutex);
        s = m_slots[slot];
        other = m_slots[s.linkedRow];
    }
    CQuillonUSBDevice* device = findDevice(s);
    if (!device)
        device = findDevice(other);
    if (!device)
        return;
    CommandChannel& channel = device->channel();
    const bool wasOnReceiver = device->onReceiver();
    const std::string& path = wasOnReceiver ? s.path : other.path;
    bool opened;
    {
        std::lock_guard lock(channel.ioLock());
        channel.setOpen(false);
        HidDevice& target = wasOnReceiver ? channel.wiredInterface() : channel.receiverInterface();
        target.Close();
        opened = target.Open(path, HidAccess::ReadWrite, HidSharing::ReadWrite);
        if (!wasOnReceiver)
            channel.wiredInterface().Close(); // the cable is gone

    }
    if (!opened)
        return;
    channel.setOpen(true);
    device->setOnReceiver(!wasOnReceiver);
    const int item = itemOf(device);
    if (item < 0)
        return;
    if (!wasOnReceiver) {
        channel.SelectInterface(kSelectReceiver);
        if (device->wirelessCapable())
            tryWirelessLink(item, kLinkTries);
        else
            armItemTimer(item, ItemTimer::LinkWatch, kLinkWatchFirstDelay);
        return;
    }
    channel.SelectInterface(kSelectWired);
    armItemTimer(item, ItemTimer::DeviceReady, kAttachReadDelay);
    SetItemVisible(item, true);
    if (device->wirelessCapable())
        device->ReadPowerStatus();
}

// The link tries after a move to the receiver run on a timer, one try per
// pause, instead of sleeping on the UI thread between them.
void DeviceManager::tryWirelessLink(int item, int triesLeft)
{
    CQuillonUSBDevice* device = m_items[item].device;
    const bool linked = device->channel().QueryWirelessLink();
    if (!linked) {
        debugLine("获取2.4G模式失败");
        if (triesLeft > 1) {
            cancelItemTimer(item, ItemTimer::LinkTry);
            m_items[item].timers[ItemTimer::LinkTry] = m_timers.startTimer(
                m_options.linkTryPause, TimerRepeat::Once, [this, item, triesLeft] {
                    m_items[item].timers.erase(ItemTimer::LinkTry);
                    tryWirelessLink(item, triesLeft - 1);
                });
            return;
        }
    }
    debugLine("获取2");
    device->ReadPowerStatus();
    armItemTimer(item, ItemTimer::LinkWatch, kLinkWatchFirstDelay);
}

// ---------------------------------------------------------------------------
// The device list

int DeviceManager::shownCount() const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [](const auto& i) { return i.shown; }));
}

CQuillonUSBDevice* DeviceManager::CurrentDevice() const
{
    for (const DeviceListItem& item : m_items)
        if (item.shown && item.selected)
            return item.device;
    return nullptr;
}

void DeviceManager::ShowDeviceItem(int index, bool shown, bool select)
{
    if (index < 0 || index >= static_cast<int>(m_items.size())) {
        // Nothing to show: only the hint and the first pages.
        m_hintVisible = shownCount() == 0;
        emitListChanged();
        return;
    }
    DeviceListItem& item = m_items[index];
    item.shown = shown;
    if (select) {
        for (DeviceListItem& other : m_items)
            other.selected = false;
        m_devicePage = item.pageIndex;
        m_powerPage = item.powerItemIndex;
        m_powerContainerVisible = true;
    }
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
    if (index >= 0 && index < static_cast<int>(m_items.size()) && m_items[index].shown)
        ShowDeviceItem(index, true, true);
}

void DeviceManager::SetSynchroChecked(int index, bool checked)
{
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    m_items[index].synchroChecked = checked;
    emitItemChanged(index);
}

void DeviceManager::SuppressStatusPolling(bool suppressed)
{
    for (const auto& device : m_devices)
        if (isWiredLinkableKind(device->kind()) || isReceiverKind(device->kind()))
            device->setStatusPollSuppressed(suppressed);
}

std::vector<CQuillonUSBDevice*> DeviceManager::devices() const
{
    std::vector<CQuillonUSBDevice*> all;
    for (const auto& device : m_devices)
        all.push_back(device.get());
    return all;
}

std::unique_ptr<CQuillonUSBDevice> DeviceManager::makeDevice(DeviceKind kind, const DeviceXmlRow& page)
{
    DeviceServices services{m_backend, m_dispatcher, m_options.timings};
    switch (kind) {
    case DeviceKind::Keyboard: return std::make_unique<CQuillonKeyboardDevice>(services);
    case DeviceKind::Mouse: return std::make_unique<CQuillonMouseDevice>(services, page.mouseInitialValue);
    case DeviceKind::MousePad: return std::make_unique<CQuillonMousePadDevice>(services);
    case DeviceKind::Headset: return std::make_unique<CQuillonZA6533Device>(services);
    default: return nullptr;
    }
}

bool DeviceManager::CreateDevice(int matchRow, int variant)
{
    const InterfaceMatchRow* row = DeviceCatalogue::matchRow(matchRow);
    if (!row)
        return false;
    const InterfaceMatchRow* source = row;
    if (row->kind == DeviceKind::MouseReceiver && row->linked)
        source = DeviceCatalogue::matchRow(row->linkedRow);
    const DeviceKind kind = objectKind(row->kind);
    const int optionIndex = FindOptionRow(source->vendorId, source->productId, kind, variant);
    const DeviceOptionRow* option = DeviceCatalogue::optionRow(optionIndex);
    const DeviceXmlRow* page = DeviceCatalogue::xmlRow(optionIndex);
    if (!option || !page)
        return false;
    std::unique_ptr<CQuillonUSBDevice> device = makeDevice(kind, *page);
    if (!device)
        return false;

    const int itemIndex = static_cast<int>(m_items.size());
    device->setObserver(this);
    device->setPageLayoutFile(std::string(page->pageLayoutFile));
    device->setKeyCount(page->keyCount);
    device->setLedCount(page->ledCount);
    device->setWirelessCapable(page->wirelessCapable != 0);
    device->setOptionRow(optionIndex);
    device->setItemIndex(itemIndex);
    device->setDataFolder(m_options.userDataFolder);
    device->setKindName(std::string(option->kindName));
    device->setIdentity(DeviceIdentity::fromRow(*row));
    device->SetLightIndex(option->lightIndex);
    device->setLightConfigName(std::string(page->lightingConfigName));

    DeviceListItem item;
    item.device = device.get();
    item.kind = static_cast<int>(kind);
    item.variant = variant;
    item.icon = DeviceIconFor(item.kind, variant);
    item.nameText = std::string(option->kindName);
    item.pageIndex = itemIndex;
    item.powerItemIndex = itemIndex;
    item.power.layoutVisible = device->wirelessCapable();

    m_devices.push_back(std::move(device));
    m_items.push_back(std::move(item));
    if (m_listObserver)
        m_listObserver->deviceCreated(itemIndex);
    return true;
}

// ---------------------------------------------------------------------------
// Item timers

void DeviceManager::armItemTimer(int item, ItemTimer timer, std::chrono::milliseconds delay)
{
    cancelItemTimer(item, timer);
    m_items[item].timers[timer] = m_timers.startTimer(delay, TimerRepeat::Once, [this, item, timer] {
        m_items[item].timers.erase(timer);
        onItemTimer(item, timer);
    });
}

void DeviceManager::cancelItemTimer(int item, ItemTimer timer)
{
    auto& timers = m_items[item].timers;
    if (auto found = timers.find(timer); found != timers.end()) {
        m_timers.cancelTimer(found->second);
        timers.erase(found);
    }
}

void DeviceManager::cancelItemTimers(int item)
{
    for (const auto& [timer, id] : m_items[item].timers)
        m_timers.cancelTimer(id);
    m_items[item].timers.clear();
}

void DeviceManager::onItemTimer(int item, ItemTimer timer)
{
    CQuillonUSBDevice& device = *m_items[item].device;
    switch (timer) {
    case ItemTimer::PushFrame:
        onPushFrameTimer(item);
        break;
    case ItemTimer::DeviceReady:
        onDeviceReadyTimer(item);
        break;
    case ItemTimer::ReadBack:
        device.ReadBackSettings();
        break;
    case ItemTimer::PowerStatus:
        device.ReadPowerStatus();
        // Batteries drain and phones come and go on the pad; the others'
        // status is read once per attach.
        if (device.wirelessCapable() || device.kind() == DeviceKind::MousePad)
            armItemTimer(item, ItemTimer::PowerStatus, kPowerRepeatDelay);
        break;
    case ItemTimer::LinkWatch:
        onLinkWatchTimer(item);
        break;
    case ItemTimer::LinkTry:
        break;
    }
}

void DeviceManager::onDeviceReadyTimer(int item)
{
    DeviceListItem& entry = m_items[item];
    CQuillonUSBDevice& device = *entry.device;
    const bool open = device.channel().isOpen();
    if (device.onReceiver() && open) {
        if (!device.IsWirelessLinked()) {
            entry.retryCounter = (entry.retryCounter + 1) % kRetryWrap;
            if (entry.shown)
                SetItemVisible(item, false);
            armItemTimer(item, ItemTimer::DeviceReady, kLinkRetryDelay);
            return;
        }
        SetItemVisible(item, true);
    }
    device.OnDeviceReady();
    m_items[item].retryCounter = 0;
    armItemTimer(item, ItemTimer::PushFrame, kFrameDelayCable);
    // Every device's status is read, not only a wireless one's: the pad
    // reports the phone lying on it there.
    if (open)
        armItemTimer(item, ItemTimer::PowerStatus, kPowerFirstDelay);
    if (device.onReceiver() && open)
        armItemTimer(item, ItemTimer::LinkWatch, kLinkWatchFirstDelay);
}

void DeviceManager::onPushFrameTimer(int item)
{
    DeviceListItem& entry = m_items[item];
    CQuillonUSBDevice& device = *entry.device;
    if (!device.channel().isOpen())
        return;
    // Devices without live frames are not woken every few milliseconds; the
    // frame timer starts again when the device is ready next.
    if (!device.wantsLiveFrames())
        return;
    const milliseconds cadence = device.onReceiver() ? kFrameDelayReceiver : kFrameDelayCable;
    const milliseconds now = m_timers.now();
    // An unchanged frame is not sent again until the keep-alive is due; the
    // timer slows down while nothing changes, so a still effect costs nothing.
    if (!device.LedFrameChanged() && now - entry.lastFrameSent < kFrameKeepAlive) {
        entry.frameDelay = std::min(std::max(entry.frameDelay * 2, cadence), kFrameIdleDelay);
        armItemTimer(item, ItemTimer::PushFrame, entry.frameDelay);
        return;
    }
    const int result = device.PushLedFrame();
    entry.lastFrameSent = now;
    entry.frameDelay = cadence;
    // After a frame the device did not take, the next one waits instead of the window.
    armItemTimer(item, ItemTimer::PushFrame, result == CommandResult::Ok ? cadence : std::max(cadence, kFrameRetryDelay));
    if (m_listObserver)
        m_listObserver->ledFrameShown(item);
}

void DeviceManager::onLinkWatchTimer(int item)
{
    DeviceListItem& entry = m_items[item];
    CQuillonUSBDevice& device = *entry.device;
    const bool open = device.channel().isOpen();
    if (device.onReceiver()) {
        const bool linked = device.IsWirelessLinked();
        if (linked && !entry.shown) {
            SetItemVisible(item, true);
            if (device.wirelessCapable())
                device.ReadPowerStatus();
            debugLine("2.4gcesvdfherhue  12312423 123342341");
        } else if (!linked && entry.shown) {
            SetItemVisible(item, false);
            debugLine("2.4gcesvdfherhue");
        }
    } else if (open) {
        debugLine("2.4gcesvdfherhue  12312423");
    }
    if (device.onReceiver() && open)
        armItemTimer(item, ItemTimer::LinkWatch, kLinkWatchRepeatDelay);
}

// ---------------------------------------------------------------------------
// What the devices report

void DeviceManager::powerStatusChanged(CQuillonUSBDevice& device, const PowerStatusBytes& status)
{
    const int item = itemOf(&device);
    if (item < 0)
        return;
    DeviceListItem& entry = m_items[item];
    entry.power = MakePowerDisplay(status, device.wirelessCapable(), device.kind() == DeviceKind::MousePad);
    entry.hasPowerStatus = true;
    if (m_listObserver)
        m_listObserver->powerStatusChanged(device, status);
    emitItemChanged(item);
}

void DeviceManager::itemVisibilityRequested(CQuillonUSBDevice& device, bool shown)
{
    SetItemVisible(itemOf(&device), shown);
}

void DeviceManager::readBackRequested(CQuillonUSBDevice& device, int delayMs)
{
    const int item = itemOf(&device);
    if (item >= 0)
        armItemTimer(item, ItemTimer::ReadBack, milliseconds(delayMs));
}

void DeviceManager::deviceMessage(CQuillonUSBDevice& device, DeviceMessage message, int param)
{
    if (m_listObserver)
        m_listObserver->deviceMessage(device, message, param);
}

void DeviceManager::refreshRequested(CQuillonUSBDevice& device)
{
    if (m_listObserver)
        m_listObserver->refreshRequested(device);
}

void DeviceManager::emitItemChanged(int item)
{
    if (m_listObserver)
        m_listObserver->itemChanged(item);
}

void DeviceManager::emitListChanged()
{
    if (m_listObserver)
        m_listObserver->listChanged();
}

} // namespace vantorix
