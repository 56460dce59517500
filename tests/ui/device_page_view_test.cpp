/*
 * Checks that a device's page, built by the device list the first time the device is shown, opens
 * with only the tabs its kind has and keeps its tab buttons and function stack in step with the
 * model's function page. The fixture makes a device list the device manager's list observer and
 * creates devices by catalogue row. It then reads each page back through named controls: which tab
 * buttons are visible, which are checked and which stack index is current. A page built directly
 * over a keyboard model is also checked to leave the model unchanged and to report whether it is
 * bound.
 */
#include <QAbstractButton>
#include <QStackedWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include "devices/device_manager.h"
#include "devices/quillon_keyboard_device.h"
#include "platform/manual_clock.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_page_view.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::ui;

namespace {

// Match rows of the catalogue, one per kind.
constexpr int kKeyboardRow = 0;
constexpr int kMouseRow = 6;
constexpr int kPadRow = 10;
constexpr int kHeadsetRow = 12;

// The device list of a window (with nothing else of it) over a device
// manager on the simulator; devices are created by hand, not discovered.
class DevicePageViewTest : public ::testing::Test {
protected:
    // Installs this fixture's skin as the current one, registers the control types and loads the
    // English texts before any page is built, then makes the list observe the manager so that
    // showing a device builds its page in the list.
    DevicePageViewTest()
    {
        Skin::setCurrent(&skin);
        registerControls(skin.controls());
        skin.texts().load(QStringLiteral("lan_en.xml"));
        manager.setListObserver(&list);
    }
    ~DevicePageViewTest() override
    {
        // Detaches the list before members are destroyed: the list is destroyed before the
        // manager, which would otherwise still point at it.
        manager.setListObserver(nullptr);
        Skin::setCurrent(nullptr);
    }

    // The device and page of a new device of the kind of match row `row`,
    // shown in the list (its page is built then).
    std::pair<CQuillonUSBDevice*, DevicePageView*> create(int row)
    {
        // The row selects the kind; the new device is appended, so its item is the last one.
        EXPECT_TRUE(manager.CreateDevice(row, 0));
        const int item = static_cast<int>(manager.items().size()) - 1;
        // Checking for no page before the item is shown proves that pages are built lazily.
        EXPECT_EQ(list.page(item), nullptr) << "a page is built when its device is first shown";
        // Showing the item is what makes the list build the page through its observer.
        manager.ShowDeviceItem(item, true, false);
        return {manager.items()[item].device, list.page(item)};
    }

    // Tab k's button is named names[k - 1] because FunctionPage values count from 1; a tab counts
    // as shown when its button exists and is not explicitly hidden. isHidden is used rather than
    // isVisible because the root is never shown, so every widget would report invisible.
    static std::vector<FunctionPage> shownTabs(const DevicePageView& page)
    {
        std::vector<FunctionPage> shown;
        const auto& names = DevicePageView::operationTabNames();
        for (int k = 1; k <= kFunctionPageCount; ++k)
            if (QWidget* tab = findControl(&page, QLatin1String(names[k - 1])); tab && !tab->isHidden())
                shown.push_back(static_cast<FunctionPage>(k));
        return shown;
    }

    // Same walk as shownTabs, but collects the tab buttons that are checked; a page is expected to
    // have exactly one.
    static std::vector<FunctionPage> checkedTabs(const DevicePageView& page)
    {
        std::vector<FunctionPage> checked;
        const auto& names = DevicePageView::operationTabNames();
        for (int k = 1; k <= kFunctionPageCount; ++k)
            if (auto* tab = findControl<QAbstractButton>(&page, QLatin1String(names[k - 1])); tab && tab->isChecked())
                checked.push_back(static_cast<FunctionPage>(k));
        return checked;
    }

    // Current index of the page's function stack, or -1 when the page has no such stack, so a
    // missing stack fails the comparison instead of crashing.
    static int functionTab(const DevicePageView& page)
    {
        auto* stack = findControl<QStackedWidget>(&page, QStringLiteral("device_function_switch"));
        return stack ? stack->currentIndex() : -1;
    }

    Skin skin{QString::fromUtf8(VANTORIX_SKIN_DIR)};
    ManualClock clock;
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("none");
    DeviceManager manager{*sim, clock, clock, {}};
    QWidget root;
    // Declared after the manager, so it is built after it and destroyed before it.
    DeviceListView list{skin, manager, &root};
};

} // namespace

TEST_F(DevicePageViewTest, EveryKindOpensOnTheFirstTabItHasAndShowsOnlyItsOwnTabs)
{
    using enum FunctionPage;
    struct Case {
        int row;
        std::vector<FunctionPage> tabs;
    };
    // Tabs are listed in FunctionPage order, and the first one is where each kind opens.
    const Case cases[] = {
        // The Screen tab waits until the keyboard is known to have a
        // screen: nothing has been read from this one.
        {kKeyboardRow, {Lighting, KeyAssignment, Macros, System}},
        {kMouseRow, {Lighting, KeyAssignment, Macros, System, Pointer}},
        {kPadRow, {Lighting}},
        {kHeadsetRow, {Lighting, HeadsetSound, VoiceEffects, VirtualSurround}},
    };
    for (const Case& c : cases) {
        const auto [device, page] = create(c.row);
        ASSERT_NE(page, nullptr) << "row " << c.row;
        EXPECT_EQ(shownTabs(*page), c.tabs) << "row " << c.row;
        // Exactly one tab is checked, the kind's first; the model agrees with it and the stack
        // sits at index 0.
        EXPECT_EQ(checkedTabs(*page), std::vector<FunctionPage>{c.tabs.front()}) << "row " << c.row;
        EXPECT_EQ(device->GetFunctionPage(), c.tabs.front()) << "row " << c.row;
        EXPECT_EQ(functionTab(*page), 0) << "row " << c.row;
    }
}

TEST_F(DevicePageViewTest, ThePageFollowsTheModelThroughItsObserver)
{
    const auto [keyboard, page] = create(kKeyboardRow);
    struct Case {
        FunctionPage page;
        int functionTab;
    };
    // Stack indices are fixed per function, not per visible tab: Screen sits at index 4 even
    // though the keyboard's Screen tab is hidden, and System sits at 3.
    const Case cases[] = {
        {FunctionPage::Macros, 1},
        {FunctionPage::Screen, 4},
        {FunctionPage::System, 3},
        {FunctionPage::Lighting, 0},
    };
    for (const Case& c : cases) {
        keyboard->UpdateTip(c.page); // what the main window does on a tab; nobody touches the page
        EXPECT_EQ(checkedTabs(*page), std::vector<FunctionPage>{c.page});
        EXPECT_EQ(functionTab(*page), c.functionTab);
    }
}

TEST_F(DevicePageViewTest, BuildingAPageLeavesTheModelAsItIs)
{
    // Built by hand outside any manager, with a layout file and counts set before the page exists.
    auto keyboard = MakeDevice<CQuillonKeyboardDevice>(DeviceServices{*sim, clock});
    keyboard->setPageLayoutFile("XML\\DeviceXml\\keyboarddevice.xml");
    keyboard->setKeyCount(170);
    keyboard->setLedCount(170);
    // Macros is chosen before the page is built, so the checks below show that the page adopts the
    // model's choice rather than resetting it to the first tab.
    keyboard->UpdateTip(FunctionPage::Macros);

    DevicePageView page(skin, *keyboard);
    // True here because the model has a page layout; the bare keyboard below has none and gives
    // false.
    EXPECT_TRUE(page.isBound());
    EXPECT_EQ(keyboard->GetFunctionPage(), FunctionPage::Macros);
    EXPECT_EQ(checkedTabs(page), std::vector<FunctionPage>{FunctionPage::Macros});
    EXPECT_EQ(keyboard->keyCount(), 170);
    EXPECT_EQ(keyboard->ledCount(), 170);

    // A device without a page layout has no keys: the model says so, not its view.
    auto bare = MakeDevice<CQuillonKeyboardDevice>(DeviceServices{*sim, clock});
    bare->setKeyCount(3);
    DevicePageView empty(skin, *bare);
    EXPECT_FALSE(empty.isBound());
    EXPECT_EQ(bare->keyCount(), 3);
}

TEST_F(DevicePageViewTest, AMouseFirstSeenThroughItsReceiverGetsTheMousesTabs)
{
    // A receiver row: the device's own kind is MouseReceiver while the object it stands for is a
    // mouse, and the tabs follow the object kind.
    constexpr int kMouseReceiverRow = 8;
    const auto [mouse, page] = create(kMouseReceiverRow);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(mouse->kind(), DeviceKind::MouseReceiver);
    EXPECT_EQ(mouse->objectKind(), DeviceKind::Mouse);
    EXPECT_EQ(shownTabs(*page),
              (std::vector<FunctionPage>{FunctionPage::Lighting, FunctionPage::KeyAssignment, FunctionPage::Macros,
                                         FunctionPage::System, FunctionPage::Pointer}));
}
