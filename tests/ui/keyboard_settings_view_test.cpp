/*
 * Checks that a keyboard page, built over a Quillon keyboard device attached to the simulator's
 * "kb-b" keyboard, carries each settings control to the keyboard and to the profile. Changes are
 * read back from the simulated firmware's settings area and from the saved profile file. The
 * simulator's log of received commands shows which changes reach the keyboard. The fixture builds
 * the page only after the device is attached, its key tables are read and its profile is loaded,
 * and it drops the page before the device. A second fixture tests the key repeat field alone,
 * where repeats fire only when the manual clock is advanced.
 */
#include <unistd.h>

#include <filesystem>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "devicelink/keyboard_settings_record.h"
#include "devices/quillon_keyboard_device.h"
#include "platform/manual_clock.h"
#include "profiles/json_file.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/key_repeat_field.h"
#include "ui/pages/key_tool_tips.h"
#include "ui/pages/keyboard_settings_view.h"
#include "test_locations.h"

using namespace std::chrono_literals;
using namespace vantorix;
using namespace vantorix::ui;

namespace {

// Used with matchRow for the device identity, while the channel attaches to the simulator's "kb-b"
// command path; both must name the same keyboard.
constexpr int kKbBSlot = 2; // the keyboard whose commands go to interface 1
constexpr int kKeyboardXmlRow = 1;
constexpr std::size_t kKeyA = 64; // factory 20 00 04
constexpr std::size_t kKeyS = 65; // factory 20 00 16
// The assignment the tooltip test gives key A, so its tooltip should then name B.
constexpr KeyAssignment kKeyB{0x20, 0x00, 0x05};

// A keyboard page (with its settings tab) over a keyboard object attached to
// a simulated keyboard, with a data folder of its own.
class KeyboardSettingsViewTest : public ::testing::Test {
protected:
    // Order matters here: the skin is made current and its controls registered before any page is
    // built. The data folder is wiped and recreated, and the device is fully loaded before the
    // page reads it.
    KeyboardSettingsViewTest()
    {
        Skin::setCurrent(&skin);
        registerControls(skin.controls());
        skin.texts().load(QStringLiteral("lan_en.xml"));
        // The folder name holds the process id, so this removes only what an earlier run with the
        // same id left behind.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "keyboard");
        // Set before the device is made from m_timings below.
        m_timings.endConfigPause = 0ms;

        m_keyboard = MakeDevice<CQuillonKeyboardDevice>(DeviceServices{*sim, clock, m_timings});
        m_keyboard->setKindName("keyboard");
        m_keyboard->setKeyCount(170);
        m_keyboard->setLedCount(170);
        m_keyboard->setDataFolder(m_root / "keyboard");
        m_keyboard->setDefaultDataFolder(VANTORIX_DEFAULT_DATA_SOURCE);
        m_keyboard->setLightConfigName("orbex_light");
        m_keyboard->SetLightIndex(0);
        m_keyboard->setPageLayoutFile(std::string(DeviceCatalogue::xmlRow(kKeyboardXmlRow)->pageLayoutFile));
        m_keyboard->setIdentity(DeviceIdentity::fromRow(*DeviceCatalogue::matchRow(kKbBSlot)));
        // The three steps below use EXPECT, so a failure is reported but setup goes on and the
        // tests fail later on their own checks.
        EXPECT_TRUE(m_keyboard->channel().Attach(*sim->commandPath("kb-b"), kSelectWired));
        EXPECT_TRUE(m_keyboard->ReadKeyTables());
        m_keyboard->LoadProfile();
        m_page = std::make_unique<DevicePageView>(skin, *m_keyboard);
        // The window behind the page, as the program shows it.
        m_page->setAttribute(Qt::WA_StyledBackground);
        m_page->setStyleSheet(skin.styleSheet() + QStringLiteral(" vantorix--ui--DevicePageView { background: #0f1115; }"));
        m_page->resize(900, 560);
    }
    // The page was built from a reference to the device, so it is released first; the folder and
    // the current skin go last.
    ~KeyboardSettingsViewTest() override
    {
        m_page.reset();
        m_keyboard.reset();
        std::filesystem::remove_all(m_root);
        Skin::setCurrent(nullptr);
    }

    // Finds a control by object name under the page. A missing control is recorded as a failure
    // but still returns null, so callers that dereference it assert again.
    template <class T = QWidget>
    T* control(const char* name) const
    {
        T* found = findControl<T>(m_page.get(), QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Runs the UI thread until the page's writes are done (bounded).
    bool writesDone()
    {
        // Pumps events in 10 ms slices for at most 5000 ms; returns false if the page is still
        // busy after that.
        QElapsedTimer elapsed;
        elapsed.start();
        while (m_page->writes().busy() && elapsed.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return !m_page->writes().busy();
    }

    std::uint8_t recordByte(std::size_t at)
    {
        // Reads one byte of the simulated keyboard's settings area; at() throws if the offset lies
        // past its end.
        return sim->firmware("kb-b")->area(sim::FirmwareArea::Settings).at(at);
    }

    // Counts every received report whose command byte is WriteSettings; each comparison adds 1 or
    // 0.
    int settingsWrites()
    {
        int writes = 0;
        for (const CommandReport& report : sim->receivedCommands("kb-b"))
            writes += report[command_report::kCommandAt] == static_cast<std::uint8_t>(CommandCode::WriteSettings);
        return writes;
    }

    // "SystemStages" as the saved profile file holds it.
    Json::Value savedSystemStages()
    {
        // Reads the profile back from disk, so this checks what was written and not the in-memory
        // model; only the first device entry is looked at.
        const Json::Value profile = readjsonFile(m_keyboard->profileData()->profilePath());
        return profile["Device"][0]["SystemStages"];
    }

    void showSettingsTab()
    {
        // Selects the System page, then refreshes by hand and pumps events so layout and paint are
        // done before a grab.
        m_keyboard->UpdateTip(FunctionPage::System);
        m_page->refresh(); // no device list passes the model's word on here
        m_page->show();
        QCoreApplication::processEvents();
    }

    void saveScreenshot(const QString& name)
    {
        showSettingsTab();
        // The PNG goes to the build folder under the given name.
        EXPECT_TRUE(m_page->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/%1.png")).arg(name)));
    }

    Skin skin{QString::fromUtf8(VANTORIX_SKIN_DIR)};
    ManualClock clock;
    // The simulator exists before the constructor body runs, so the device can be given it and can
    // attach to "kb-b".
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("kb-b");
    CommandTimings m_timings;
    std::filesystem::path m_root =
        std::filesystem::temp_directory_path() / ("vantorix-kb-settings-test-" + std::to_string(::getpid()));
    std::unique_ptr<CQuillonKeyboardDevice, DeviceDeleter> m_keyboard;
    std::unique_ptr<DevicePageView> m_page;
};

} // namespace

// Each case clicks one option, waits for the write, then checks the record byte and the saved
// profile member. The two polling cases share one byte, so option_2 stores 2 and option_0 then
// overwrites it with 0.
TEST_F(KeyboardSettingsViewTest, EachDeviceSettingReachesTheKeyboardAndTheProfile)
{
    struct Case {
        const char* control;
        std::size_t recordAt;
        std::uint8_t recorded;
        const char* member;
    };
    const Case cases[] = {
        {"winlockflag_option", keyboard_record::kWinLockAt, 1, "WinFlag"},
        {"wflag_option", keyboard_record::kWLockAt, 1, "WFlag"},
        {"6flag_option", keyboard_record::kSixKeyAt, 1, "Key6Flag"},
        {"polling_rate_option_2", keyboard_record::kPollingRateAt, 2, "PollingRate"},
        {"polling_rate_option_0", keyboard_record::kPollingRateAt, 0, "PollingRate"},
    };
    for (const Case& c : cases) {
        auto* option = control<QAbstractButton>(c.control);
        // Stops this test, since control() only records a missing control.
        ASSERT_NE(option, nullptr);
        option->click();
        ASSERT_TRUE(writesDone()) << c.control;
        EXPECT_EQ(recordByte(c.recordAt), c.recorded) << c.control;
        EXPECT_EQ(savedSystemStages()[c.member].asInt(), c.recorded) << c.control;
    }
    // An option clicked again turns its flag off on the keyboard as well.
    control<QAbstractButton>("winlockflag_option")->click();
    ASSERT_TRUE(writesDone());
    EXPECT_EQ(recordByte(keyboard_record::kWinLockAt), 0);
    EXPECT_EQ(savedSystemStages()["WinFlag"].asInt(), 0);
}

// Repeat delay and rate are saved to the profile and pushed into the page's repeat field, but no
// WriteSettings is sent. For example, delay check 3 shows 1000ms and sets delay index 3, and rate
// 31 sets the field's interval to intervalOf(31).
TEST_F(KeyboardSettingsViewTest, RepeatSettingsStayInTheProfileAndDriveTheTestField)
{
    const int writesBefore = settingsWrites();
    control<QAbstractButton>("repeat_delay_check_3")->click();
    EXPECT_TRUE(control<QLabel>("repeat_delay_time_label1")->text().endsWith(QStringLiteral("1000ms")));
    // setValue emits valueChanged just as a drag would, so the page handles it like user input.
    control<QSlider>("repeat_rate_slider")->setValue(31);
    ASSERT_TRUE(writesDone());

    EXPECT_EQ(savedSystemStages()["RepeatDelay"].asInt(), 3);
    EXPECT_EQ(savedSystemStages()["Repeat"].asInt(), 31);
    EXPECT_EQ(settingsWrites(), writesBefore) << "the keyboard has no place for the repeat";
    KeyRepeatField* field = m_page->keyboardSettings()->repeatField();
    EXPECT_EQ(field->delay(), 1000ms);
    EXPECT_EQ(field->interval(), KeyRepeatField::intervalOf(31));

    // Reset brings back the factory repeat.
    control<QAbstractButton>("reset_repeat_btn")->click();
    EXPECT_TRUE(control<QAbstractButton>("repeat_delay_check_1")->isChecked());
    EXPECT_FALSE(control<QAbstractButton>("repeat_delay_check_3")->isChecked());
    EXPECT_EQ(control<QSlider>("repeat_rate_slider")->value(), 20);
    EXPECT_EQ(savedSystemStages()["RepeatDelay"].asInt(), 1);
    EXPECT_EQ(field->delay(), 500ms);
}

// A model change followed by refresh must update every control, clear the typed test text and send
// nothing. The first word carries rate 7 and delay index 2, shown as 750ms.
TEST_F(KeyboardSettingsViewTest, TheTabShowsTheModelAndRaisesNothingWhileShowing)
{
    // Typed before the refresh, to show that the refresh empties the field.
    control<QLineEdit>("repeat_input_richedit")->setText(QStringLiteral("typed"));
    const int writesBefore = settingsWrites();
    // A polling rate the tab has no option for shows the first option.
    m_keyboard->SetSystemWords({packHalves(7, 2), packHalves(1, 9), packHalves(0, 1)});
    m_page->refresh();

    EXPECT_EQ(control<QSlider>("repeat_rate_slider")->value(), 7);
    EXPECT_TRUE(control<QAbstractButton>("repeat_delay_check_2")->isChecked());
    EXPECT_TRUE(control<QLabel>("repeat_delay_time_label1")->text().endsWith(QStringLiteral("750ms")));
    EXPECT_TRUE(control<QAbstractButton>("6flag_option")->isChecked());
    EXPECT_TRUE(control<QAbstractButton>("winlockflag_option")->isChecked());
    EXPECT_FALSE(control<QAbstractButton>("wflag_option")->isChecked());
    EXPECT_TRUE(control<QAbstractButton>("polling_rate_option_0")->isChecked());
    EXPECT_TRUE(control<QLineEdit>("repeat_input_richedit")->text().isEmpty());
    EXPECT_EQ(control<QLineEdit>("repeat_input_richedit")->toolTip(), skin.texts().text("Repeat_input_text"));
    ASSERT_TRUE(writesDone());
    EXPECT_EQ(settingsWrites(), writesBefore);
}

// Remaps key A to B and leaves S at its factory code. Each key's tooltip names its factory key and
// its current assignment, and only the remapped key reports a change.
TEST_F(KeyboardSettingsViewTest, KeyToolTipsNameTheFactoryKeyAndTheAssignmentInTheUsersLanguage)
{
    std::vector<KeyAssignmentEntry> keys = m_keyboard->keyList();
    ASSERT_GT(keys.size(), kKeyS);
    keys[kKeyA].assignment = kKeyB;
    m_keyboard->SetKeyList(keys);
    m_page->refresh();

    CDeviceKeyButtonUI* remapped = m_page->keyButton(static_cast<int>(kKeyA));
    CDeviceKeyButtonUI* untouched = m_page->keyButton(static_cast<int>(kKeyS));
    ASSERT_NE(remapped, nullptr);
    ASSERT_NE(untouched, nullptr);
    EXPECT_EQ(remapped->toolTip(), keyToolTipText(QStringLiteral("A"), QStringLiteral("Assigned: B")));
    EXPECT_TRUE(remapped->isChanged());
    EXPECT_EQ(untouched->toolTip(), keyToolTipText(QStringLiteral("S"), QStringLiteral("Assigned: S")));
    EXPECT_FALSE(untouched->isChanged());

    // No refresh follows, so this checks that the tooltips and labels follow the text load on
    // their own.
    skin.texts().load(QStringLiteral("lan_cn.xml"));
    EXPECT_EQ(remapped->toolTip(), keyToolTipText(QStringLiteral("A"), QStringLiteral("当前功能：B")));
    EXPECT_TRUE(control<QLabel>("repeat_delay_time_label1")->text().startsWith(skin.texts().text("Repeat_Delay_Time")));
}

// A WriteSettings that the keyboard answers with a failed status must show message_text_7 once,
// and the record byte must stay 0.
TEST_F(KeyboardSettingsViewTest, AFailedWriteIsToldToTheUser)
{
    // Answers the box as the user would, noting what it said.
    std::vector<QString> shown;
    // Polls every 5 ms; when a message box is the active modal widget, it records the text and
    // confirms the box, whichever event loop is running at the time.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        auto* box = qobject_cast<CMsgWnd*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shown.push_back(box->messageLabel()->text());
        QTest::mouseClick(box->confirmButton(), Qt::LeftButton);
    });
    answer.start();
    sim->injectFault("kb-b", {.kind = sim::SimFault::StatusFailed, .command = CommandCode::WriteSettings});

    control<QAbstractButton>("winlockflag_option")->click();
    QElapsedTimer elapsed;
    elapsed.start();
    // Waits up to 5000 ms for the first message; the size check then shows a second box did not
    // appear in the meantime.
    while (shown.empty() && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front(), skin.texts().text("message_text_7"));
    EXPECT_EQ(recordByte(keyboard_record::kWinLockAt), 0) << "the keyboard refused it";
}

TEST_F(KeyboardSettingsViewTest, ScreenshotsOfTheSettingsTab)
{
    // Fixed system words so both shots show the same settings; only the language changes between
    // them.
    m_keyboard->SetSystemWords({packHalves(20, 1), packHalves(0, 3), packHalves(0, 1)});
    saveScreenshot(QStringLiteral("screenshot-page-keyboard-settings-en"));
    skin.texts().load(QStringLiteral("lan_cn.xml"));
    saveScreenshot(QStringLiteral("screenshot-page-keyboard-settings-cn"));
}

// The test field on its own, on the manual clock.
class KeyRepeatFieldTest : public ::testing::Test {
protected:
    void press(bool desktopRepeat = false)
    {
        // The last argument is QKeyEvent's autorepeat flag, which marks the desktop's own repeat
        // events.
        QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), desktopRepeat);
        QCoreApplication::sendEvent(&edit, &event);
    }
    void release(bool desktopRepeat = false)
    {
        QKeyEvent event(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), desktopRepeat);
        QCoreApplication::sendEvent(&edit, &event);
    }

    ManualClock clock;
    QLineEdit edit;
    KeyRepeatField field{&edit, clock};
};

// Delay index 2 is 750 ms and the slowest rate is 400 ms. The press types one "a", and the repeat
// starts only at 750 ms (749 gives nothing). Another 800 ms is two intervals, giving "aaaa", and
// after release the clock adds no more.
TEST_F(KeyRepeatFieldTest, AHeldKeyRepeatsAtTheChosenDelayAndRateNotTheDesktops)
{
    field.setRepeat(KeyRepeatField::kSlowestRate, 2); // 750 ms, then every 400 ms
    ASSERT_EQ(field.interval(), 400ms);
    press();
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
    // The desktop's own repeat comes as release and press pairs: ignored.
    release(true);
    press(true);
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
    clock.advance(749ms);
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
    clock.advance(1ms);
    EXPECT_EQ(edit.text(), QStringLiteral("aa"));
    clock.advance(800ms);
    EXPECT_EQ(edit.text(), QStringLiteral("aaaa"));
    release();
    EXPECT_FALSE(field.repeating());
    clock.advance(2s);
    EXPECT_EQ(edit.text(), QStringLiteral("aaaa"));
}

// Rate 0 gives 400 ms (2.5 per second) and 31 gives 33 ms (about 30 per second). Delay indices 0
// to 3 give 250 to 1000 ms. Out-of-range rows land on the nearest end: -4 and -1 match row 0, and
// 99 and 9 match the top row.
TEST_F(KeyRepeatFieldTest, TheScaleRunsFromTwoAndAHalfToThirtyRepeatsASecond)
{
    struct Row {
        int rate;
        int delayIndex;
        std::chrono::milliseconds interval;
        std::chrono::milliseconds delay;
    };
    const Row rows[] = {
        {0, 0, 400ms, 250ms}, {31, 3, 33ms, 1000ms}, {20, 1, 49ms, 500ms},
        // Out of range is clamped.
        {-4, -1, 400ms, 250ms}, {99, 9, 33ms, 1000ms},
    };
    for (const Row& row : rows) {
        field.setRepeat(row.rate, row.delayIndex);
        EXPECT_EQ(field.interval(), row.interval) << row.rate;
        EXPECT_EQ(field.delay(), row.delay) << row.delayIndex;
    }
}

// Focus out while a key is held stops the repeat, so advancing the clock adds nothing after the
// first "a".
TEST_F(KeyRepeatFieldTest, LosingTheFocusEndsTheRepeat)
{
    press();
    ASSERT_TRUE(field.repeating());
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&edit, &out);
    EXPECT_FALSE(field.repeating());
    clock.advance(2s);
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
}
