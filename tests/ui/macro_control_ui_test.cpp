/*
 * Drives the macro page of a device page view for a simulated mouse through its named controls and
 * an injected input hook. It then checks three things: what the action list shows, what the macro
 * library writes as JSON, and which bytes reach the simulated firmware. The fixture builds a skin,
 * an empty per-process data folder and a mouse attached to the simulator's command path. It also
 * swaps the editor's ask and tell prompts for lambdas that log message keys. Writes to the device
 * finish later, so `writesDone` processes events until the page's write queue is idle.
 */
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "devicelink/device_info.h"
#include "devices/device_keys.h"
#include "devices/quillon_mouse_device.h"
#include "macros/mouse_event_table.h"
#include "platform/manual_clock.h"
#include "profiles/json_file.h"
#include "profiles/json_get.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/key_set_control_ui.h"
#include "ui/pages/macro_control_ui.h"
#include "test_locations.h"

using namespace std::chrono_literals;
using namespace vantorix;
using namespace vantorix::ui;

namespace {

// Catalogue row whose page layout file the mouse page is built from.
constexpr int kMouseXmlRow = 0;
// Name the simulated backend knows the mouse by; used both for its command path and to read its
// firmware areas.
constexpr char kMouse[] = "ms";

using Bytes = std::vector<std::uint8_t>;

// Also used as the index into `buttonSlots()` and `keyList()` when checking where the macro lands.
constexpr int kBackButton = 4; // the mouse's logical button that plays the macro

// Scan codes the hook reports.
constexpr std::uint8_t kScanA = 0x1E;
constexpr std::uint8_t kScanMute = 0x20; // extended: a media key no table knows

// The mouse page of a simulated mouse whose channel is open, with a data
// folder of its own; the macro editor takes its input from the test.
class MacroControlTest : public ::testing::Test {
protected:
    MacroControlTest()
    {
        // Made current before any control is built from it; the destructor sets it back to null.
        Skin::setCurrent(&skin);
        registerControls(skin.controls());
        skin.texts().load(QStringLiteral("lan_en.xml"));
        // The folder name holds the process id; removing it first clears leftovers of an earlier
        // run with the same id, so every test starts with an empty macro folder.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "mouse");
        // No pause after configuration commands, so the simulated writes settle well inside
        // `writesDone`'s five-second limit.
        m_timings.endConfigPause = 0ms;

        m_mouse = MakeDevice<CQuillonMouseDevice>(DeviceServices{*sim, clock, m_timings});
        m_mouse->setKindName("mouse");
        m_mouse->setKeyCount(11);
        m_mouse->setLedCount(15);
        m_mouse->setDataFolder(m_root / "mouse");
        m_mouse->setDefaultDataFolder(VANTORIX_DEFAULT_DATA_SOURCE);
        m_mouse->setLightConfigName("orbex_light");
        m_mouse->SetLightIndex(1);
        m_mouse->setPageLayoutFile(std::string(DeviceCatalogue::xmlRow(kMouseXmlRow)->pageLayoutFile));
        // The profile and name lists below are read through this channel, so attaching and reading
        // capabilities come first.
        EXPECT_TRUE(m_mouse->channel().Attach(*sim->commandPath(kMouse), kSelectWired));
        EXPECT_EQ(m_mouse->ReadCapabilities(), 1);
        m_mouse->LoadProfile();
        m_mouse->LoadNameLists();

        m_page = std::make_unique<DevicePageView>(skin, *m_mouse);
        m_page->setAttribute(Qt::WA_StyledBackground);
        m_page->setStyleSheet(skin.styleSheet()
                              + QStringLiteral(" vantorix--ui--DevicePageView { background: #0f1115; }"));
        m_page->resize(1000, 640);
        m_mouse->UpdateTip(FunctionPage::Macros);
        m_page->refresh();
        m_page->show();
        // Recording reads from the injected hook, not from the system, so tests feed keys and
        // clicks with `hook.key` and `hook.mouse`.
        macros().setInputHook(&hook);
        // Every question is logged by its text key and answered with `answer`, so tests choose yes
        // or no without a modal box appearing.
        macros().setAsk([this](const QString& key) {
            asked << key;
            return answer;
        });
        macros().setTell([this](const QString& key) { told << key; });
        // Drops what the simulator received during setup, leaving only the traffic the test
        // causes.
        sim->clearReceived();
    }
    ~MacroControlTest() override
    {
        // The page holds a reference to the mouse, so it is destroyed first; the data folder goes
        // last.
        m_page.reset();
        m_mouse.reset();
        std::filesystem::remove_all(m_root);
        Skin::setCurrent(nullptr);
    }

    CMacroControlUI& macros() { return *m_page->macroControl(); }

    template <class T = QWidget>
    T* control(const char* name)
    {
        // A missing control records a failure naming it but still returns null to the caller.
        T* found = findControl<T>(m_page.get(), QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* button) { control<QAbstractButton>(button)->click(); }
    // An item picked in a combo box, as the user picks it.
    void pickItem(const char* combo, int item)
    {
        auto* box = control<QComboBox>(combo);
        // An ASSERT in a void helper returns only from the helper; the test goes on.
        ASSERT_TRUE(box && item >= 0 && item < box->count()) << combo;
        box->setCurrentIndex(item);
        // `setCurrentIndex` does not emit `activated`, the signal a user's pick sends, so it is
        // emitted by hand.
        Q_EMIT box->activated(item);
    }

    // A left click as the hook reports it, at the centre of `widget`.
    void clickOn(QWidget* widget)
    {
        // Global coordinates, because the hook reports screen positions, as it does for a real
        // click.
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        hook.mouse({kLeftButtonDown, 0, at.x(), at.y()});
        hook.mouse({kLeftButtonUp, 0, at.x(), at.y()});
    }

    // The rows as the list shows them: "<name> <action> <delay>".
    QStringList shownRows()
    {
        QStringList rows;
        auto* list = control<QListWidget>("macro_action_list");
        for (int i = 0; i < list->count(); ++i) {
            QWidget* row = list->itemWidget(list->item(i));
            // Each row is a widget with three named children; their texts are joined with single
            // spaces.
            rows << row->findChild<QLabel*>(QStringLiteral("macro_action_name"))->text() + " "
                    + row->findChild<QLabel*>(QStringLiteral("macro_action_kind"))->text() + " "
                    + row->findChild<QLineEdit*>(QStringLiteral("macro_delay"))->text();
        }
        return rows;
    }

    // Returns true as soon as the page's writes are not busy, processing events up to 10 ms at a
    // time; returns false after five seconds.
    static bool writesDone(DevicePageView& page)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!page.writes().busy())
                return true;
        }
        return false;
    }

    void saveScreenshot(const QString& name)
    {
        QCoreApplication::processEvents();
        // Written to the build folder under `name` with a .png suffix; a failed save fails the
        // test.
        EXPECT_TRUE(m_page->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/%1.png")).arg(name)));
    }

    Skin skin{QString::fromUtf8(VANTORIX_SKIN_DIR)};
    ManualClock clock;
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("ms");
    InjectedInputHook hook;
    QStringList asked;
    QStringList told;
    bool answer = true;

    // One folder per process, so two runs of the test binary don't share macro files.
    std::filesystem::path m_root =
        std::filesystem::temp_directory_path() / ("vantorix-macro-control-" + std::to_string(::getpid()));
    CommandTimings m_timings;
    std::unique_ptr<CQuillonMouseDevice, DeviceDeleter> m_mouse;
    std::unique_ptr<DevicePageView> m_page;
};

} // namespace

TEST_F(MacroControlTest, ARecordedMacroIsSavedShownAndReachesTheMouse)
{
    // Adding a macro selects it as index 0, names it macro_1 and enables the action editor.
    click("macro_btn_name_add");
    ASSERT_EQ(macros().selectedMacro(), 0);
    EXPECT_EQ(control<QListWidget>("macro_name_list")->item(0)->text(), QStringLiteral("macro_1"));
    EXPECT_TRUE(control("macro_action_layout")->isEnabled());

    control<QCheckBox>("macro_check_time")->setChecked(true);
    // With the fixed delay on, 70000 is clamped to 65535 when recording starts; this first start
    // and stop pair only checks that clamp.
    control<QLineEdit>("macro_fixed_time_edit")->setText(QStringLiteral("70000"));
    click("macro_btn_starredio");
    EXPECT_EQ(control<QLineEdit>("macro_fixed_time_edit")->text(), QStringLiteral("65535"));
    control<QLineEdit>("macro_fixed_time_edit")->setText(QStringLiteral("40"));
    // Restarted with a delay of 40, the value every recorded row below takes.
    click("macro_btn_stopredio");
    click("macro_btn_starredio");
    // While recording, the keyboard hook is installed and the stop button takes the start button's
    // place.
    ASSERT_TRUE(hook.keyboardInstalled());
    EXPECT_TRUE(control("macro_btn_stopredio")->isVisible());
    EXPECT_FALSE(control("macro_btn_starredio")->isVisible());

    // The repeated press of a held A gives no second row, and the mute key, unknown to every
    // table, gives none, so four rows remain.
    hook.key({true, kScanA, false});
    hook.key({true, kScanA, false}); // held: the keyboard repeats it
    hook.key({false, kScanA, false});
    hook.key({true, kScanMute, true});
    hook.mouse({kRightButtonDown, 0, 1, 1});
    hook.mouse({kRightButtonUp, 0, 1, 1});
    // The click that stops the recording is not part of the macro.
    QWidget* stop = control("macro_btn_stopredio");
    // The hook reports this click on the stop button first; the expected rows show it was left
    // out, before `click` actually stops.
    clickOn(stop);
    click("macro_btn_stopredio");
    EXPECT_FALSE(hook.keyboardInstalled());
    EXPECT_FALSE(hook.mouseInstalled());
    EXPECT_EQ(shownRows(), (QStringList{"A Press 40", "A Release 40", "Right button Press 40",
                                        "Right button Release 40"}));

    // Saved on stop.
    const Json::Value saved = readjsonFile(macros().library().macroFilePath(0));
    ASSERT_EQ(jsonSize(jsonMember(saved, "Events")), 4u);
    EXPECT_EQ(jsonText(saved, "MacroName"), "macro_1");
    EXPECT_EQ(jsonText(jsonElement(jsonMember(saved, "Events"), 3), "Delay"), "40");

    saveScreenshot(QStringLiteral("screenshot-macro-page"));
    // Texts reload in place for the Chinese screenshot, then go back to English for the rest of
    // the test.
    skin.texts().load(QStringLiteral("lan_cn.xml"));
    saveScreenshot(QStringLiteral("screenshot-macro-page-cn"));
    skin.texts().load(QStringLiteral("lan_en.xml"));

    // Assigned to the back button on the key page and saved to the mouse:
    // the key plays the first macro of the block, which holds the events.
    CQuillonMouseDevice& mouse = *m_mouse;
    ui::CKeySetControlUI& keys = *m_page->keySetControl();
    // The back button gets the Macro function, macro_1 from the macro combo, and item 0 of the
    // repeat combo; each pick starts a write to the mouse.
    keys.SelectKey(kBackButton);
    pickItem("keyset_function_combo", keys.FindFunctionItem(static_cast<int>(FunctionType::Macro)));
    auto* macroCombo = control<QComboBox>("keyset_macro_combo");
    ASSERT_EQ(macroCombo->findText(QStringLiteral("macro_1")), 0);
    pickItem("keyset_macro_combo", 0);
    pickItem("keyset_macro_over_combo", 0);
    // Earlier writes must settle before the save, and the save's own writes before the firmware is
    // read.
    ASSERT_TRUE(writesDone(*m_page));
    click("key_butt_prosave");
    ASSERT_TRUE(writesDone(*m_page));
    const Bytes keySlot = sim->firmware(kMouse)->area(sim::FirmwareArea::KeyMap);
    // The key map holds three bytes per slot; slot 2, for example, covers bytes 6 to 8.
    const std::size_t slot = mouse.buttonSlots()[kBackButton] * std::size_t{3};
    ASSERT_GE(keySlot.size(), slot + 3);
    EXPECT_EQ(Bytes(keySlot.begin() + slot, keySlot.begin() + slot + 3), (Bytes{0x70, 0x00, 0x00}));
    const Bytes block = sim->firmware(kMouse)->area(sim::FirmwareArea::Macros);
    // Searched for anywhere in the block, so the test doesn't depend on the offset of the first
    // macro.
    const Bytes records{4, 0, 0, 0, // four events
                        40, 0, 0x8A, 0x04, 40, 0, 0x0A, 0x04, 40, 0, 0x81, 0x02, 40, 0, 0x01, 0x02};
    EXPECT_NE(std::search(block.begin(), block.end(), records.begin(), records.end()), block.end())
        << "the recorded events in the simulated mouse's macro block";
}

TEST_F(MacroControlTest, MenuItemsInsertAndRowOperationsSave)
{
    click("macro_btn_name_add");
    // The menu's left_click action inserts a press and a release at the default delay of 50 and
    // leaves the release, row 1, current.
    QMenu* menu = macros().contextMenu();
    ASSERT_TRUE(menu);
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("left_click"))
            action->trigger();
    EXPECT_EQ(shownRows(), (QStringList{"Left button Press 50", "Left button Release 50"}));
    EXPECT_EQ(control<QListWidget>("macro_action_list")->currentRow(), 1);

    control<QLineEdit>("mouse_x_left_edit")->setText(QStringLiteral("300"));
    // The inserted row is moved to the top; the file's first event then has Button 44, which shows
    // every edit is saved at once.
    click("macro_inset_moveleftkey_btn");
    click("macro_btn_uptop");
    EXPECT_EQ(shownRows().first(), QStringLiteral("Left 44 50"));
    const Json::Value saved = readjsonFile(macros().library().macroFilePath(0));
    EXPECT_EQ(jsonInt(jsonElement(jsonMember(saved, "Events"), 0), "Button"), 44) << "every change is saved";

    // Deleting all rows empties both the list and the file's Events.
    click("macro_btn_deleteall");
    EXPECT_TRUE(shownRows().isEmpty());
    EXPECT_EQ(jsonSize(jsonMember(readjsonFile(macros().library().macroFilePath(0)), "Events")), 0u);
}

TEST_F(MacroControlTest, EnterInADelayCellConfirmsTheValueWithoutTheRowMenu)
{
    click("macro_btn_name_add");
    QMenu* menu = macros().contextMenu();
    ASSERT_TRUE(menu);
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("left_click"))
            action->trigger();
    auto* list = control<QListWidget>("macro_action_list");
    ASSERT_EQ(list->count(), 2);
    // Row 0 is made current and its delay field is replaced by typing 120; processEvents lets a
    // menu queued by Return show before the check.
    list->setCurrentRow(0);
    auto* delay = list->itemWidget(list->item(0))->findChild<QLineEdit*>(QStringLiteral("macro_delay"));
    delay->setFocus();
    delay->selectAll();
    QTest::keyClicks(delay, QStringLiteral("120"));
    QTest::keyClick(delay, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu->isVisible()) << "Enter opened the row menu";
    // Only row 0 changes; the release keeps 50.
    EXPECT_EQ(shownRows(), (QStringList{"Left button Press 120", "Left button Release 50"}));
    // Hidden in case Return did open it, so the menu does not stay up after the test.
    menu->hide();
}

TEST_F(MacroControlTest, DeletingAMacroTheMouseUsesAsksTwiceAndARefusalKeepsIt)
{
    click("macro_btn_name_add");
    click("macro_btn_name_add");
    // Two macros exist and the first is selected, the one `DeleteMacro` acts on.
    macros().SelectMacro(0);
    // The back button plays macro 0, the forward button macro 1.
    std::vector<KeyAssignmentEntry> keys = m_mouse->keyList();
    ASSERT_GE(keys.size(), 5u);
    // The second byte picks the macro: key 4 plays macro 0 and key 3 plays macro 1.
    keys[4].assignment = {0x70, 0, 0};
    keys[3].assignment = {0x70, 1, 0};
    {
        // The lock is held only while storing, and is released before the editor runs.
        std::lock_guard model(m_mouse->modelLock());
        ASSERT_TRUE(storeKeyList(*m_mouse, keys));
    }

    // A no to the first question refuses at once, after asking only message_text_4.
    answer = false;
    EXPECT_EQ(macros().DeleteMacro(), MacroLibrary::DeleteStatus::Refused);
    EXPECT_EQ(asked, QStringList{"message_text_4"});
    asked.clear();
    answer = true;
    // Each question takes the front answer: yes to message_text_4, then no to message_text_2,
    // which still refuses and keeps both macros.
    std::vector<int> answers{1, 0}; // yes to the first question, no to the second
    macros().setAsk([&](const QString& key) {
        asked << key;
        const int given = answers.front();
        answers.erase(answers.begin());
        return given == 1;
    });
    EXPECT_EQ(macros().DeleteMacro(), MacroLibrary::DeleteStatus::Refused);
    EXPECT_EQ(asked, (QStringList{"message_text_4", "message_text_2"}));
    EXPECT_EQ(macros().library().count(), 2);

    // Always yes deletes macro 0: key 4 goes back to its default, and key 3 moves down to the
    // renumbered macro.
    macros().setAsk([](const QString&) { return true; });
    EXPECT_EQ(macros().DeleteMacro(), MacroLibrary::DeleteStatus::Deleted);
    ASSERT_TRUE(writesDone(*m_page));
    EXPECT_EQ(control<QListWidget>("macro_name_list")->count(), 1);
    EXPECT_EQ(m_mouse->keyList()[4].assignment, m_mouse->keyList()[4].defaultAssignment);
    EXPECT_EQ(m_mouse->keyList()[3].assignment, (KeyAssignment{0x70, 0, 0})) << "macro 1 is macro 0 now";
}

TEST_F(MacroControlTest, RenameOutcomes)
{
    click("macro_btn_name_add");
    click("macro_btn_name_add");
    auto* edit = control<QLineEdit>("macro_edit_macroname");
    // MACRO_1 clashes with macro_1, so names are compared without case; the clash is told once
    // with message_text_5.
    edit->setText(QStringLiteral("MACRO_1"));
    EXPECT_EQ(macros().RenameMacro(), MacroLibrary::RenameResult::Taken);
    EXPECT_EQ(told, QStringList{"message_text_5"});
    // Spaces only count as blank and tell the user nothing.
    edit->setText(QStringLiteral("   "));
    EXPECT_EQ(macros().RenameMacro(), MacroLibrary::RenameResult::Blank);
    EXPECT_EQ(told.size(), 1) << "a blank name shows nothing";
    // Trimmed to "jump" and given to the selected macro, the second one added; the edit is then
    // cleared.
    edit->setText(QStringLiteral(" jump "));
    EXPECT_EQ(macros().RenameMacro(), MacroLibrary::RenameResult::Renamed);
    EXPECT_EQ(control<QListWidget>("macro_name_list")->item(1)->text(), QStringLiteral("jump"));
    EXPECT_TRUE(edit->text().isEmpty());
}
