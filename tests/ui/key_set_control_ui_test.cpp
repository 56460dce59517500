/*
 * Tests the key-assignment editor on the device pages of a simulated keyboard ("kb-b") and mouse
 * ("ms"). The fixture writes macro files into a temporary folder for this process, attaches each
 * device's channel, reads its tables or capabilities, and loads its profile and name lists. It
 * then builds one DevicePageView per device. Each test works the editor as a user would through
 * pick, click and press, waits with writesDone until the page's write queue is idle, and then
 * checks the model, the profile file and the simulated firmware. The fixture clears the
 * simulator's received log last, so command counts see only what a test sends.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "devicelink/command_report.h"
#include "devicelink/device_info.h"
#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_mouse_device.h"
#include "platform/manual_clock.h"
#include "profiles/json_file.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/key_set_control_ui.h"
#include "test_locations.h"

using namespace std::chrono_literals;
using namespace vantorix;
using namespace vantorix::ui;

namespace {

constexpr int kKbBSlot = 2; // the keyboard whose commands go to interface 1
// Row in the device catalogue's XML table; prepare also uses it to choose the LED count and light
// index.
constexpr int kMouseXmlRow = 0;
constexpr int kKeyboardXmlRow = 1;
constexpr std::size_t kKeyA = 64; // the keyboard's A key: factory 20 00 04
// Product names as given to SimulatedBackend::create below; commandPath and firmware look the
// devices up by these names.
constexpr char kMouse[] = "ms";
constexpr char kKeyboard[] = "kb-b";
// The desktop reports a key's kernel code plus 8.
constexpr quint32 kNativeA = 30 + 8;
// Right Ctrl is kernel code 97, so the desktop reports 105.
constexpr quint32 kNativeRightCtrl = 97 + 8;

using Bytes = std::vector<std::uint8_t>;

// Truncates any existing file; a failed open or write is not reported.
void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Macros "m0".."m<count-1>" named "macro n", each pressing a button `events` times.
void writeMacros(const std::filesystem::path& folder, int count, int events)
{
    // entries collects the macro.config list, while list holds one events array that every macro
    // file shares.
    std::string entries;
    std::string list;
    // A comma goes only before the second and later items, so two events give `{...},{...}`.
    for (int i = 0; i < events; ++i)
        list += std::string(i ? "," : "") + R"({"Action":"down","Button":1,"Delay":"10","Type":1})";
    for (int i = 0; i < count; ++i) {
        entries += std::string(i ? "," : "") + R"({"Guid":"m)" + std::to_string(i) + R"(","MacroName":"macro )"
            + std::to_string(i) + "\"}";
        // Each .mac file is named after the Guid that macro.config gives it, m0.mac for "m0" and
        // so on.
        writeText(folder / ("m" + std::to_string(i) + ".mac"), R"({"Events":[)" + list + "]}");
    }
    writeText(folder / "macro.config", R"({"MacroInfo":[)" + entries + "]}");
}

// The key pages of a keyboard and a mouse whose channels are open on the
// simulated devices, each with a data folder of its own.
class KeySetControlTest : public ::testing::Test {
protected:
    // Order matters here: the skin and texts must be set before any page is built, and each device
    // needs its channel attached and tables read before LoadProfile and LoadNameLists.
    KeySetControlTest()
    {
        Skin::setCurrent(&skin);
        registerControls(skin.controls());
        skin.texts().load(QStringLiteral("lan_en.xml"));
        // Removes anything left in this folder from an earlier run with the same process id.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "keyboard");
        std::filesystem::create_directories(m_root / "mouse");
        // With no pause after a config write, the write queue finishes within writesDone's bound.
        m_timings.endConfigPause = 0ms;
        // Two macros for the mouse and one for the keyboard, each pressing the button twice; the
        // first test expects exactly two entries in the mouse's macro combo.
        writeMacros(m_root / "mouse", 2, 2);
        writeMacros(m_root / "keyboard", 1, 2);

        m_keyboard = MakeDevice<CQuillonKeyboardDevice>(DeviceServices{*sim, clock, m_timings});
        // 170 keys and a keyboard XML row, so prepare also gives it 170 LEDs and light index 0.
        prepare(*m_keyboard, "keyboard", kKeyboardXmlRow, 170);
        m_keyboard->setIdentity(DeviceIdentity::fromRow(*DeviceCatalogue::matchRow(kKbBSlot)));
        EXPECT_TRUE(m_keyboard->channel().Attach(*sim->commandPath(kKeyboard), kSelectWired));
        EXPECT_TRUE(m_keyboard->ReadKeyTables());
        m_keyboard->LoadProfile();
        m_keyboard->LoadNameLists();

        m_mouse = MakeDevice<CQuillonMouseDevice>(DeviceServices{*sim, clock, m_timings});
        // 11 keys; ReadCapabilities is expected to answer 1 for the simulated mouse.
        prepare(*m_mouse, "mouse", kMouseXmlRow, 11);
        EXPECT_TRUE(m_mouse->channel().Attach(*sim->commandPath(kMouse), kSelectWired));
        EXPECT_EQ(m_mouse->ReadCapabilities(), 1);
        m_mouse->LoadProfile();
        m_mouse->LoadNameLists();

        // The pages are built only after both devices are loaded, because makePage refreshes from
        // the loaded key lists.
        m_keyboardPage = makePage(*m_keyboard);
        m_mousePage = makePage(*m_mouse);
        // Drops the commands sent during setup, so commandsSent counts only what the test body
        // triggers.
        sim->clearReceived();
    }
    // The pages, which are built over the devices, go first, then the devices, then their files.
    // The skin is unset last.
    ~KeySetControlTest() override
    {
        m_keyboardPage.reset();
        m_mousePage.reset();
        m_keyboard.reset();
        m_mouse.reset();
        std::filesystem::remove_all(m_root);
        Skin::setCurrent(nullptr);
    }

    // The device's data folder is `<root>/<kind>`, which is where the fixture wrote its macro
    // files. Only the keyboard row gets 170 LEDs and light index 0; any other row gets 15 LEDs and
    // index 1.
    void prepare(CQuillonUSBDevice& device, const char* kind, int xmlRow, int keys)
    {
        device.setKindName(kind);
        device.setKeyCount(keys);
        device.setLedCount(xmlRow == kKeyboardXmlRow ? 170 : 15);
        device.setDataFolder(m_root / kind);
        device.setDefaultDataFolder(VANTORIX_DEFAULT_DATA_SOURCE);
        device.setLightConfigName("orbex_light");
        device.SetLightIndex(xmlRow == kKeyboardXmlRow ? 0 : 1);
        device.setPageLayoutFile(std::string(DeviceCatalogue::xmlRow(xmlRow)->pageLayoutFile));
    }

    // The device's tip is set to the key-assignment page before refresh. The EXPECT fails the test
    // if the refresh's writes do not settle within five seconds.
    std::unique_ptr<DevicePageView> makePage(CQuillonUSBDevice& device)
    {
        auto page = std::make_unique<DevicePageView>(skin, device);
        page->setAttribute(Qt::WA_StyledBackground);
        page->setStyleSheet(skin.styleSheet() + QStringLiteral(" vantorix--ui--DevicePageView { background: #0f1115; }"));
        page->resize(1000, 640);
        device.UpdateTip(FunctionPage::KeyAssignment);
        page->refresh();
        EXPECT_TRUE(writesDone(*page));
        return page;
    }

    // Looks a control up by object name and records a failure naming it when it is absent. It
    // still returns null, so callers that dereference must check first.
    template <class T = QWidget>
    static T* control(const DevicePageView& page, const char* name)
    {
        T* found = findControl<T>(&page, QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // What the user does: picks item `item` of a combo.
    static void pick(const DevicePageView& page, const char* combo, int item)
    {
        // The ASSERTs end only this helper, not the calling test.
        auto* box = control<QComboBox>(page, combo);
        ASSERT_TRUE(box);
        ASSERT_LT(item, box->count()) << combo;
        // A programmatic setCurrentIndex does not emit activated, so the signal a user's choice
        // would raise is emitted by hand.
        box->setCurrentIndex(item);
        Q_EMIT box->activated(item);
    }
    static void pickFunction(const DevicePageView& page, FunctionType type)
    {
        // The combo's rows differ by device kind (10 on the keyboard, 12 on the mouse), so the row
        // is found from the function type instead of being fixed.
        pick(page, "keyset_function_combo", page.keySetControl()->FindFunctionItem(static_cast<int>(type)));
    }
    static void click(const DevicePageView& page, const char* button) { control<QAbstractButton>(page, button)->click(); }

    // A key pressed in the key field, as the desktop reports it.
    static void press(const DevicePageView& page, quint32 nativeScanCode, Qt::Key key)
    {
        // A press and a release carrying only the native scan code and no Qt modifiers, so any
        // modifier must come from the key itself, as with Right Ctrl.
        auto* field = control<QLineEdit>(page, "keyset_keyboard_text_edit");
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, nativeScanCode, 0, 0);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, nativeScanCode, 0, 0);
        QApplication::sendEvent(field, &down);
        QApplication::sendEvent(field, &up);
    }

    // Runs the UI thread until the page's writes are done (bounded).
    static bool writesDone(DevicePageView& page)
    {
        // Polls in 10 ms slices of event processing. It gives up after 5000 ms and returns false,
        // so a stuck queue fails the test instead of hanging it.
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!page.writes().busy())
                return true;
        }
        return false;
    }

    // The three bytes of key slot `slot` on the simulated device.
    Bytes keySlot(const char* product, std::size_t slot)
    {
        // Three bytes per slot, so slot 2 is bytes 6 to 8. A map too short for the slot gives an
        // empty vector, which then fails any comparison instead of reading past the end.
        const Bytes map = sim->firmware(product)->area(sim::FirmwareArea::KeyMap);
        if (map.size() < 3 * slot + 3)
            return {};
        return Bytes(map.begin() + static_cast<long>(3 * slot), map.begin() + static_cast<long>(3 * slot + 3));
    }
    // Byte order kind, first, second, as the key map holds a slot.
    static Bytes bytesOf(const KeyAssignment& a) { return {a.kind, a.first, a.second}; }

    int commandsSent(const char* product, CommandCode code)
    {
        // Each report whose command byte equals `code` adds one.
        int sent = 0;
        for (const CommandReport& report : sim->receivedCommands(product))
            sent += report[command_report::kCommandAt] == static_cast<std::uint8_t>(code);
        return sent;
    }

    // The assignment of key `key` as the profile file holds it.
    static KeyAssignment savedAssignment(CQuillonUSBDevice& device, std::size_t key)
    {
        // Reads the profile file from disk, not the model, so a match shows the assignment was
        // written. Only the first Device entry is looked at, and its packed integer is unpacked by
        // KeyAssignment::fromPacked.
        const Json::Value profile = readjsonFile(device.profileData()->profilePath());
        return KeyAssignment::fromPacked(profile["Device"][0]["KeyList"][static_cast<Json::ArrayIndex>(key)]["Assignment"].asInt());
    }

    // Answers every message box as the user would, noting what it said.
    void answerBoxes()
    {
        // Every 5 ms, if the active modal widget is a visible CMsgWnd, its message is noted in
        // m_shown and its confirm button clicked. The timer runs until the fixture is destroyed.
        m_answer.setInterval(5);
        QObject::connect(&m_answer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<CMsgWnd*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_shown.push_back(box->messageLabel()->text());
            QTest::mouseClick(box->confirmButton(), Qt::LeftButton);
        });
        m_answer.start();
    }

    Skin skin{QString::fromUtf8(VANTORIX_SKIN_DIR)};
    ManualClock clock;
    // One simulator holding both products; the constructor uses it before any device exists.
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("kb-b,ms");
    CommandTimings m_timings;
    // A folder per process id, so test processes running at once do not share files.
    std::filesystem::path m_root =
        std::filesystem::temp_directory_path() / ("vantorix-keyset-test-" + std::to_string(::getpid()));
    std::unique_ptr<CQuillonKeyboardDevice, DeviceDeleter> m_keyboard;
    std::unique_ptr<CQuillonMouseDevice, DeviceDeleter> m_mouse;
    std::unique_ptr<DevicePageView> m_keyboardPage;
    std::unique_ptr<DevicePageView> m_mousePage;
    QTimer m_answer;
    QStringList m_shown;
};

} // namespace

// Before any key is picked, each page shows its hint and hides the editor layout.
TEST_F(KeySetControlTest, TheEditorStaysHiddenUntilAKeyIsPickedAndOffersThePagesOfItsKind)
{
    for (DevicePageView* page : {m_keyboardPage.get(), m_mousePage.get()}) {
        ASSERT_TRUE(page->keySetControl());
        EXPECT_TRUE(control(*page, "keyset_layout")->isHidden());
        EXPECT_FALSE(control(*page, "keyset_panel_hint")->isHidden());
    }
    // The keyboard offers neither DPI actions nor gun keys; the mouse offers all twelve.
    const CKeySetControlUI& keyboard = *m_keyboardPage->keySetControl();
    const CKeySetControlUI& mouse = *m_mousePage->keySetControl();
    EXPECT_EQ(control<QComboBox>(*m_keyboardPage, "keyset_function_combo")->count(), 10);
    EXPECT_EQ(control<QComboBox>(*m_mousePage, "keyset_function_combo")->count(), 12);
    // FindFunctionItem returns -1 for a function the device kind does not offer.
    EXPECT_EQ(keyboard.FindFunctionItem(static_cast<int>(FunctionType::Dpi)), -1);
    EXPECT_EQ(keyboard.FindFunctionItem(static_cast<int>(FunctionType::GunKey)), -1);
    // GetFunctionType maps a combo row back to its function type, so this round trip lands on
    // GunKey again.
    EXPECT_EQ(mouse.GetFunctionType(mouse.FindFunctionItem(static_cast<int>(FunctionType::GunKey))),
              static_cast<int>(FunctionType::GunKey));
    // The macro list holds the mouse's macros by name.
    auto* macros = control<QComboBox>(*m_mousePage, "keyset_macro_combo");
    // Two macros, as written for the mouse by the fixture; the items are in Guid order, so item 1
    // is "macro 1".
    ASSERT_EQ(macros->count(), 2);
    EXPECT_EQ(macros->itemText(1), QStringLiteral("macro 1"));
}

TEST_F(KeySetControlTest, PickingAKeyShowsItsAssignmentOnItsPage)
{
    // Assignments stored for the mouse's buttons 1-6, then each button picked.
    struct Case {
        KeyAssignment assignment;
        FunctionType page;
        const char* control;
        QString shown; // the combo's item text or the edit's text
    };
    const Case cases[] = {
        {{0x30, 0xCD, 0x00}, FunctionType::Media, "keyset_media_combo", QStringLiteral("Play/Pause")},
        {{0x12, 0x00, 0x80}, FunctionType::Wheel, "keyset_mousewheel_num_edit", QStringLiteral("128")},
        {{0x71, 0x01, 0x07}, FunctionType::Macro, "keyset_macro_cycle_edit", QStringLiteral("7")},
        {{0x20, 0x01, 0x04}, FunctionType::KeyboardKey, "keyset_keyboard_text_edit", QStringLiteral("A")},
        {{0x20, 0x12, 0x1D}, FunctionType::CombinationKey, "keyset_combokey_combo", QString()},
        {{0x13, 0x03, 0x00}, FunctionType::Dpi, "keyset_mousedpi_combo", QStringLiteral("DPI cycle")},
    };
    // Cases go to buttons 1 to 6 (index i + 1), which leaves button 0 as it was.
    std::vector<KeyAssignmentEntry> keys = m_mouse->keyList();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        keys[i + 1].assignment = cases[i].assignment;
    m_mouse->setKeyList(keys);
    // setKeyList changes only the model; the refresh makes the page read it.
    m_mousePage->refresh();
    CKeySetControlUI& editor = *m_mousePage->keySetControl();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        editor.SelectKey(static_cast<int>(i + 1));
        EXPECT_FALSE(control(*m_mousePage, "keyset_layout")->isHidden()) << i;
        // The stacked widget's page index equals the FunctionType value, so each case's page is
        // checked by number.
        EXPECT_EQ(control<QStackedWidget>(*m_mousePage, "function_switch_tablayout")->currentIndex(),
                  static_cast<int>(c.page))
            << i;
        auto* combo = control<QComboBox>(*m_mousePage, "keyset_function_combo");
        EXPECT_EQ(editor.GetFunctionType(combo->currentIndex()), static_cast<int>(c.page)) << i;
        // The shown value may be in a combo or a line edit. findControl is tried without an
        // expectation so that a line edit does not record a missing control.
        if (auto* list = findControl<QComboBox>(m_mousePage.get(), QLatin1String(c.control)))
            EXPECT_EQ(list->currentText(), c.shown) << i;
        else
            EXPECT_EQ(control<QLineEdit>(*m_mousePage, c.control)->text(), c.shown) << i;
    }
    // The repeated macro shows its repeat row, with the repeat item.
    editor.SelectKey(3);
    // Button 3 holds the case whose last byte is 7: the repeat row shows, the repeat combo is on
    // item 4, and the macro combo shows item 1.
    EXPECT_FALSE(control(*m_mousePage, "keyset_macro_cycle_layout")->isHidden());
    EXPECT_EQ(control<QComboBox>(*m_mousePage, "keyset_macro_over_combo")->currentIndex(), 4);
    EXPECT_EQ(control<QComboBox>(*m_mousePage, "keyset_macro_combo")->currentText(), QStringLiteral("macro 1"));
    // Left Ctrl with the key: option 1.
    editor.SelectKey(4);
    EXPECT_TRUE(control<QAbstractButton>(*m_mousePage, "key_ComBox_check_1")->isChecked());

    // A DPI action has no page on the keyboard: the editor hides.
    std::vector<KeyAssignmentEntry> keyboardKeys = m_keyboard->keyList();
    // Kind 0x13, the kind the mouse's DPI case used.
    keyboardKeys[kKeyA].assignment = {0x13, 0x01, 0x00};
    m_keyboard->SetKeyList(keyboardKeys);
    m_keyboardPage->refresh();
    m_keyboardPage->keySetControl()->SelectKey(static_cast<int>(kKeyA));
    EXPECT_TRUE(control(*m_keyboardPage, "keyset_layout")->isHidden());
}

TEST_F(KeySetControlTest, MediaKeyAndMacroAssignmentsReachTheProfileAndTheMouseOnSave)
{
    DevicePageView& page = *m_mousePage;
    CKeySetControlUI& editor = *page.keySetControl();
    // Right button: volume up.
    editor.SelectKey(1);
    pickFunction(page, FunctionType::Media);
    // Item 6 of the media combo saves as volumeUp below, {0x30, 0xE9, 0x00}.
    pick(page, "keyset_media_combo", 6);
    // Middle button: Shift + A, captured from the key field.
    editor.SelectKey(2);
    pickFunction(page, FunctionType::KeyboardKey);
    // Option 2 gives modifier byte 0x02 (shiftA below), where option 1 gave 0x01 in the previous
    // test.
    click(page, "key_ComBox_check_2");
    press(page, kNativeA, Qt::Key_A);
    EXPECT_EQ(control<QLineEdit>(page, "keyset_keyboard_text_edit")->text(), QStringLiteral("A"));
    // Back button: macro 1, played once.
    editor.SelectKey(4);
    pickFunction(page, FunctionType::Macro);
    pick(page, "keyset_macro_combo", 1);
    // Repeat item 0, played once, gives kind 0x70. The repeated macro in the previous test had
    // kind 0x71.
    pick(page, "keyset_macro_over_combo", 0);
    // Any applied change enables the save-to-device button.
    EXPECT_TRUE(control<QAbstractButton>(page, "key_butt_prosave")->isEnabled());
    ASSERT_TRUE(writesDone(page));

    const KeyAssignment volumeUp{0x30, 0xE9, 0x00};
    const KeyAssignment shiftA{0x20, 0x02, 0x04};
    const KeyAssignment macro{0x70, 0x01, 0x00};
    // Applied: in the model and the profile file, not yet on the mouse.
    EXPECT_EQ(m_mouse->keyList()[1].assignment, volumeUp);
    EXPECT_EQ(savedAssignment(*m_mouse, 2), shiftA);
    EXPECT_EQ(savedAssignment(*m_mouse, 4), macro);
    // Applying a change writes the model and profile only; no key-map command reaches the mouse
    // until the save-to-device button is clicked.
    EXPECT_EQ(commandsSent(kMouse, CommandCode::WriteKeyMap), 0);

    click(page, "key_butt_prosave");
    ASSERT_TRUE(writesDone(page));
    // buttonSlots maps a button index to its slot in the firmware key map, which need not be the
    // same number.
    const auto& buttonSlot = m_mouse->buttonSlots();
    EXPECT_EQ(keySlot(kMouse, buttonSlot[1]), bytesOf(volumeUp));
    EXPECT_EQ(keySlot(kMouse, buttonSlot[2]), bytesOf(shiftA));
    // The only macro sent is the first of the block.
    EXPECT_EQ(keySlot(kMouse, buttonSlot[4]), (Bytes{0x70, 0x00, 0x00}));
    const Bytes macros = sim->firmware(kMouse)->area(sim::FirmwareArea::Macros);
    ASSERT_GE(macros.size(), 2u);
    // The macro area on the mouse begins with the two bytes 0xAA 0x55 once saved.
    EXPECT_EQ(Bytes(macros.begin(), macros.begin() + 2), (Bytes{0xAA, 0x55}));
    // Saved: the buttons wait for the next change.
    EXPECT_FALSE(control<QAbstractButton>(page, "key_butt_prosave")->isEnabled());
}

TEST_F(KeySetControlTest, AKeyboardKeyTakesAModifierAndACapturedKeyAndReachesTheKeyboard)
{
    DevicePageView& page = *m_keyboardPage;
    CKeySetControlUI& editor = *page.keySetControl();
    editor.SelectKey(static_cast<int>(kKeyA));
    pickFunction(page, FunctionType::KeyboardKey);
    // The keyboard key page starts with no key and no modifier.
    EXPECT_TRUE(control<QLineEdit>(page, "keyset_keyboard_text_edit")->text().isEmpty());
    // -1 means no modifier option is chosen.
    EXPECT_EQ(editor.GetModifier(), -1);
    // Right Ctrl selects the Ctrl option, which builds the left Ctrl bit.
    press(page, kNativeRightCtrl, Qt::Key_Control);
    EXPECT_EQ(editor.GetModifier(), 1);
    // 39 minus 8 is kernel code 31, S, which the tables give as 0x16 in the third byte, with 0x01
    // from the Ctrl option.
    press(page, kNativeA + 1, Qt::Key_S); // kernel code 31: S
    EXPECT_EQ(editor.keys()[kKeyA].assignment, (KeyAssignment{0x20, 0x01, 0x16}));
    // A key the tables do not know changes nothing.
    press(page, 0, Qt::Key_unknown);
    EXPECT_EQ(editor.keys()[kKeyA].assignment, (KeyAssignment{0x20, 0x01, 0x16}));

    click(page, "key_butt_prosave");
    ASSERT_TRUE(writesDone(page));
    // keySlotOf maps the key index to its firmware slot, as buttonSlots does for the mouse.
    EXPECT_EQ(keySlot(kKeyboard, m_keyboard->keySlotOf(kKeyA)), (Bytes{0x20, 0x01, 0x16}));
    EXPECT_EQ(savedAssignment(*m_keyboard, kKeyA), (KeyAssignment{0x20, 0x01, 0x16}));
}

TEST_F(KeySetControlTest, DefaultAndCancelOnlyShowAndTheEditsApplyWhenTheyLoseTheFocus)
{
    DevicePageView& page = *m_mousePage;
    CKeySetControlUI& editor = *page.keySetControl();
    const KeyAssignmentEntry before = m_mouse->keyList()[1];
    editor.SelectKey(1);
    pickFunction(page, FunctionType::Fire);
    auto* interval = control<QLineEdit>(page, "keyset_mousefire_interval_edit");
    auto* count = control<QLineEdit>(page, "keyset_mousefire_num_edit");
    // The edits apply on focus-out, not on each keystroke, so one FocusOut event is sent to each
    // field in turn.
    interval->setText(QStringLiteral("40"));
    QFocusEvent left(QEvent::FocusOut);
    QApplication::sendEvent(interval, &left);
    count->setText(QStringLiteral("x3")); // not a number: 0
    QApplication::sendEvent(count, &left);
    // Kind 0x14 with interval 40 and a count of 0 from the unparsable "x3".
    EXPECT_EQ(editor.keys()[1].assignment, (KeyAssignment{0x14, 40, 0}));

    // The default is only shown; cancel shows the applied assignment again.
    click(page, "key_butt_keydefalut");
    EXPECT_EQ(control<QStackedWidget>(page, "function_switch_tablayout")->currentIndex(), 0);
    EXPECT_EQ(editor.keys()[1].assignment, (KeyAssignment{0x14, 40, 0}));
    EXPECT_TRUE(control<QAbstractButton>(page, "key_butt_keycancel")->isEnabled());
    // Cancel redraws the applied assignment, so the interval field reads 40 again, and the Save
    // button is off since nothing is pending.
    click(page, "key_butt_keycancel");
    EXPECT_EQ(interval->text(), QStringLiteral("40"));
    EXPECT_FALSE(control<QAbstractButton>(page, "key_butt_keysave")->isEnabled());
    // The default, applied, gives the factory assignment back.
    click(page, "key_butt_keydefalut");
    click(page, "key_butt_keysave");
    EXPECT_EQ(editor.keys()[1].assignment, before.defaultAssignment);
    ASSERT_TRUE(writesDone(page));
    EXPECT_EQ(savedAssignment(*m_mouse, 1), before.defaultAssignment);
}

TEST_F(KeySetControlTest, MacrosThatDoNotFitAreToldAndTheKeyGetsItsDefaultBack)
{
    // A mouse with room for 128 bytes of macros: 60 events do not fit.
    sim->firmware(kMouse)->setDeviceInfoByte(device_info::kMacroUnitsAt, 1);
    // Rewrites the fixture's mouse macro files with 60 events each; the names and Guids stay the
    // same, so the combo still lists two macros.
    writeMacros(m_root / "mouse", 2, 60);
    DevicePageView& page = *m_mousePage;
    CKeySetControlUI& editor = *page.keySetControl();
    QStringList told;
    // Messages go to this lambda instead of a box, so the text can be checked directly.
    editor.setTell([&told](const QString& text) { told.push_back(text); });
    editor.SelectKey(1);
    pickFunction(page, FunctionType::Macro);
    pick(page, "keyset_macro_combo", 0);
    pick(page, "keyset_macro_over_combo", 0);
    ASSERT_TRUE(writesDone(page));
    // Applying the macro may have sent commands; they are cleared so the counts below cover only
    // the save.
    sim->clearReceived();
    const Bytes slotBefore = keySlot(kMouse, m_mouse->buttonSlots()[1]);

    click(page, "key_butt_prosave");
    ASSERT_TRUE(writesDone(page));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().startsWith(QStringLiteral("The macros do not fit"))) << told.front().toStdString();
    // The message's placeholder has been filled in.
    EXPECT_FALSE(told.front().contains(QLatin1String("%1")));
    // Nothing was written; the key is back to its default and may be saved again.
    EXPECT_EQ(commandsSent(kMouse, CommandCode::WriteKeyMap), 0);
    EXPECT_EQ(commandsSent(kMouse, CommandCode::WriteMacros), 0);
    EXPECT_EQ(keySlot(kMouse, m_mouse->buttonSlots()[1]), slotBefore);
    // On refusal, the key falls back to its default in both the model and the profile, and saving
    // stays enabled for another try.
    EXPECT_EQ(editor.keys()[1].assignment, editor.keys()[1].defaultAssignment);
    EXPECT_EQ(savedAssignment(*m_mouse, 1), editor.keys()[1].defaultAssignment);
    EXPECT_TRUE(control<QAbstractButton>(page, "key_butt_prosave")->isEnabled());
}

TEST_F(KeySetControlTest, AKeyWriteTheMouseRefusesIsToldAndTheButtonsStayEnabled)
{
    answerBoxes();
    DevicePageView& page = *m_mousePage;
    page.keySetControl()->SelectKey(1);
    pickFunction(page, FunctionType::System);
    pick(page, "keyset_system_combo", 1);
    ASSERT_TRUE(writesDone(page));
    // The status fault hits WriteKeyMap for 1000 commands, so every retry during this save fails
    // as well.
    sim->injectFault(kMouse, sim::InjectedFault{.kind = sim::SimFault::StatusFailed,
                                                .command = CommandCode::WriteKeyMap, .count = 1000});
    click(page, "key_butt_prosave");
    // Waits for a box to be answered and for the write queue to go idle; qWaitFor keeps events
    // running meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_shown.isEmpty() && !page.writes().busy(); }, 5000));
    EXPECT_EQ(m_shown.front(), skin.texts().text(QStringLiteral("message_text_7")));
    EXPECT_TRUE(control<QAbstractButton>(page, "key_butt_prosave")->isEnabled());
    // The refused write left the slot without the bytes of the new System assignment.
    EXPECT_NE(keySlot(kMouse, m_mouse->buttonSlots()[1]), (Bytes{0x40, 0x02, 0x00}));
}

TEST_F(KeySetControlTest, ScreenshotsOfTheKeyPageInEnglishAndChinese)
{
    // For each page: show it, give one key Ctrl+A, and grab it once per language.
    for (auto [page, name] : {std::pair{m_mousePage.get(), "mouse"}, std::pair{m_keyboardPage.get(), "keyboard"}}) {
        page->show();
        page->keySetControl()->SelectKey(page == m_mousePage.get() ? 2 : static_cast<int>(kKeyA));
        pickFunction(*page, FunctionType::KeyboardKey);
        click(*page, "key_ComBox_check_1");
        press(*page, kNativeA, Qt::Key_A);
        for (const char* language : {"en", "cn"}) {
            skin.texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language)));
            // Lets the widgets take the newly loaded texts before the grab.
            QCoreApplication::processEvents();
            const QString path =
                (QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-keyset-%1-%2.png")).arg(QLatin1String(name), QLatin1String(language));
            EXPECT_TRUE(page->grab().save(path)) << path.toStdString();
        }
        // English is loaded again so the next page starts in the language the fixture set.
        skin.texts().load(QStringLiteral("lan_en.xml"));
        page->hide();
    }
}
