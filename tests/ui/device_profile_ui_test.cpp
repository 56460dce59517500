/*
 * Drives a keyboard page's profile bar the way the window and the user do, over a simulated
 * keyboard whose data lives in a per-process temporary folder. The fixture builds the keyboard
 * model, attaches it to the simulated device and loads its profile. It then builds the page, and
 * after it the bar, whose desktop callbacks return the paths and answer the test sets and record
 * what the bar tells. Clicks and combo picks reach the bar as notifications, and their effects are
 * read back from the combo, the profile list file, the settings area of the simulated firmware and
 * the count of settings writes the device received. Profile switches wait on the manual clock, and
 * device writes are awaited on the page's write queue.
 */
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include "devicelink/keyboard_settings_record.h"
#include "devices/quillon_keyboard_device.h"
#include "platform/manual_clock.h"
#include "platform/folders.h"
#include "profiles/file_problems.h"
#include "profiles/json_file.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/device_profile_ui.h"
#include "test_locations.h"

using namespace std::chrono_literals;
using namespace vantorix;
using namespace vantorix::ui;

namespace {

constexpr int kKbBSlot = 2;
constexpr int kKeyboardXmlRow = 1;

// A keyboard page with its profile bar, over a keyboard attached to a
// simulated keyboard, a data folder of its own, the manual clock for the
// switch timer and a desktop that answers as the test says.
class DeviceProfileUITest : public ::testing::Test {
protected:
    DeviceProfileUITest()
    {
        Skin::setCurrent(&skin);
        registerControls(skin.controls());
        skin.texts().load(QStringLiteral("lan_en.xml"));
        // Removes any folder left by an earlier run with the same process id and recreates the
        // keyboard folder, so each test starts without a profile list.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "keyboard");
        // No pause after a configuration command, so the writes the tests wait for finish quickly.
        m_timings.endConfigPause = 0ms;

        m_keyboard = MakeDevice<CQuillonKeyboardDevice>(DeviceServices{*sim, clock, m_timings});
        m_keyboard->setKindName("keyboard");
        m_keyboard->setKeyCount(170);
        m_keyboard->setLedCount(170);
        m_keyboard->setDataFolder(m_root / "keyboard");
        m_keyboard->setDefaultDataFolder(VANTORIX_DEFAULT_DATA_SOURCE);
        m_keyboard->setLightConfigName("orbex_light");
        m_keyboard->setPageLayoutFile(std::string(DeviceCatalogue::xmlRow(kKeyboardXmlRow)->pageLayoutFile));
        m_keyboard->setIdentity(DeviceIdentity::fromRow(*DeviceCatalogue::matchRow(kKbBSlot)));
        // Attaching to kb-b, the one simulated device this backend was created with, and reading
        // its key tables must both succeed before a profile is loaded.
        EXPECT_TRUE(m_keyboard->channel().Attach(*sim->commandPath("kb-b"), kSelectWired));
        EXPECT_TRUE(m_keyboard->ReadKeyTables());
        // The profile is loaded before the page and bar exist, so the bar starts on the profile
        // the device already uses, as the first test checks.
        m_keyboard->LoadProfile();
        m_page = std::make_unique<DevicePageView>(skin, *m_keyboard);
        // WA_StyledBackground lets this widget subclass paint the background rule appended below,
        // which the screenshots show.
        m_page->setAttribute(Qt::WA_StyledBackground);
        m_page->setStyleSheet(skin.styleSheet() + QStringLiteral(" vantorix--ui--DevicePageView { background: #0f1115; }"));
        m_page->resize(900, 560);

        // The bar comes last because it is built over the page.
        m_bar = makeBar();
    }
    // The page's bar as the window makes it at start, with the list loaded.
    CDeviceProfileUI* makeBar()
    {
        // Each callback reads the fixture's fields when it is called, so a test can change paths
        // or the answer between clicks; tell stores each text it gets and returns m_answer.
        ProfileBarDesktop desktop;
        desktop.chooseImport = [this] { return m_importPath; };
        desktop.chooseExport = [this](const QString& name) {
            m_exportSuggested = name;
            return m_exportPath;
        };
        desktop.tell = [this](const QString& text, TextIs, MessageButtons) {
            m_told.push_back(text);
            return m_answer;
        };
        auto* bar = new CDeviceProfileUI(*m_page, skin, &clock, desktop);
        // load fills the combo from the profile list; makeBar is also used to rebuild the bar as
        // the window would at start.
        bar->load();
        return bar;
    }
    ~DeviceProfileUITest() override
    {
        // The page is built over the keyboard, so it is released first.
        m_page.reset();
        m_keyboard.reset();
        std::filesystem::remove_all(m_root);
        Skin::setCurrent(nullptr);
    }

    QComboBox* combo() const { return m_bar->combo(); }
    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < combo()->count(); ++i)
            texts << combo()->itemText(i);
        return texts;
    }
    QLineEdit* nameEdit() const { return findControl<QLineEdit>(m_page.get(), QStringLiteral("device_profile_name_edit")); }
    // Sends the bar the click notification that the named control would raise.
    void click(const char* name) { m_bar->handle({QString::fromLatin1(notify::kClick), QString::fromLatin1(name)}); }
    // The user picks item `index` in the combo.
    void pick(int index)
    {
        // Sets the index and emits activated as a user choice would, then sends the item-select
        // notification the bar acts on.
        combo()->setCurrentIndex(index);
        emit combo()->activated(index);
        m_bar->handle({QString::fromLatin1(notify::kItemSelect), QStringLiteral("device_profile_combo")});
    }
    // A profile's id is the stem of its file name; the tests compare it with the name the device
    // reports for its profile.
    std::string idOf(int index) const { return m_bar->list().ProfileFilePath(index).stem().string(); }
    Json::Value listFile() const { return readjsonFile(m_root / "keyboard" / "ProfileList.ini"); }

    bool writesDone()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // Waits up to five seconds for the page's write queue to empty, then runs events once more
        // so that results queued back to the UI thread are delivered; false means the queue was
        // still busy.
        while (m_page->writes().busy() && elapsed.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        return !m_page->writes().busy();
    }
    int settingsWrites()
    {
        int writes = 0;
        // Counts the commands the simulated kb-b received whose command byte is WriteSettings.
        for (const CommandReport& report : sim->receivedCommands("kb-b"))
            writes += report[command_report::kCommandAt] == static_cast<std::uint8_t>(CommandCode::WriteSettings);
        return writes;
    }
    // Lets the window's event loop run for a while, as the user's idle window.
    static void runEventsFor(int milliseconds)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // Real time passes here, while the manual clock does not move.
        while (elapsed.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Reads one byte of the settings area held by the simulated firmware, which is what the
    // keyboard actually received; at throws past the end.
    std::uint8_t recordByte(std::size_t at) { return sim->firmware("kb-b")->area(sim::FirmwareArea::Settings).at(at); }

    // A second profile whose Win key lock is on.
    void addWinLockProfile()
    {
        // The new profile lands at index 1; its file is then edited directly, so only the file has
        // the flag until that profile is switched to.
        click("device_add_btn");
        const std::filesystem::path file = m_bar->list().ProfileFilePath(1);
        Json::Value profile = readjsonFile(file);
        profile["Device"][0]["SystemStages"]["WinFlag"] = 1;
        ASSERT_TRUE(writejsonFile(file, profile));
    }

    Skin skin{QString::fromUtf8(VANTORIX_SKIN_DIR)};
    ManualClock clock;
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("kb-b");
    CommandTimings m_timings;
    // The process id keeps runs in separate processes from sharing a folder.
    std::filesystem::path m_root =
        std::filesystem::temp_directory_path() / ("vantorix-profile-bar-test-" + std::to_string(::getpid()));
    std::unique_ptr<CQuillonKeyboardDevice, DeviceDeleter> m_keyboard;
    std::unique_ptr<DevicePageView> m_page;
    // Built in makeBar; some tests delete it and build another.
    CDeviceProfileUI* m_bar = nullptr;

    QString m_importPath;
    QString m_exportPath;
    QString m_exportSuggested;
    // What tell returns: 1 agrees and 0 declines, as the reset test uses.
    int m_answer = 1;
    QStringList m_told;
};

} // namespace

TEST_F(DeviceProfileUITest, TheBarShowsTheListItsDeviceUses)
{
    ASSERT_NE(combo(), nullptr);
    // of finds the bar from its page.
    EXPECT_EQ(CDeviceProfileUI::of(m_page.get()), m_bar);
    EXPECT_EQ(items(), QStringList{QStringLiteral("profile1")});
    EXPECT_EQ(combo()->currentIndex(), 0);
    EXPECT_EQ(nameEdit()->text(), QStringLiteral("profile1"));
    EXPECT_EQ(m_bar->list().selectedId(), m_keyboard->GetProfileName()) << "the device loaded the same profile";

    // The profile panel folds away and back.
    QWidget* menu = findControl(m_page.get(), QStringLiteral("profile_menu_layout"));
    ASSERT_NE(menu, nullptr);
    // The spread button toggles the profile menu: one click hides it and the second shows it
    // again.
    click("profile_fun_spread_btn");
    EXPECT_TRUE(menu->isHidden());
    click("profile_fun_spread_btn");
    EXPECT_FALSE(menu->isHidden());
}

TEST_F(DeviceProfileUITest, NewCopyAndRenameShowInTheComboAndTellWhatTheyRefuse)
{
    click("device_add_btn");
    click("device_copy_btn");
    // The copy is named from the selected profile1 and the new profile gets the next number, so
    // the list reads profile1, profile2, profile1 copy, with the selection still on index 0.
    EXPECT_EQ(items(), (QStringList{"profile1", "profile2", "profile1 copy"}));
    EXPECT_EQ(combo()->currentIndex(), 0) << "new and copy leave the selection";

    struct Row {
        const char* typed;
        const char* told; // empty: nothing told
        QStringList items;
    };
    // Each row types a name and saves it over the selected profile. Blank or all spaces gives
    // message_text_25, a name matching profile2 apart from case gives message_text_5, and a slash
    // or .. is refused as invalid; each refusal leaves the list unchanged. Profile1 differs from
    // the profile's own name only in case and is accepted.
    const Row rows[] = {
        {"", "message_text_25", {"profile1", "profile2", "profile1 copy"}},
        {"   ", "message_text_25", {"profile1", "profile2", "profile1 copy"}},
        {"PROFILE2", "message_text_5", {"profile1", "profile2", "profile1 copy"}},
        {"a/b", "profile_name_invalid_text", {"profile1", "profile2", "profile1 copy"}},
        {"..", "profile_name_invalid_text", {"profile1", "profile2", "profile1 copy"}},
        {"Profile1", "", {"Profile1", "profile2", "profile1 copy"}},
        {"Game", "", {"Game", "profile2", "profile1 copy"}},
    };
    for (const Row& row : rows) {
        m_told.clear();
        nameEdit()->setText(QString::fromUtf8(row.typed));
        click("device_profile_edit_save_btn");
        // m_told holds exactly what tell received, here a text key, and is compared whole so that
        // any extra message fails.
        EXPECT_EQ(m_told, *row.told ? QStringList{QString::fromLatin1(row.told)} : QStringList{}) << row.typed;
        EXPECT_EQ(items(), row.items) << row.typed;
    }
    // The combo's item data holds the new name too, and the list file on disk matches it.
    EXPECT_EQ(combo()->itemData(0).toString(), QStringLiteral("Game"));
    EXPECT_EQ(listFile()["profilelist"][0]["profilename"].asString(), "Game");
}

TEST_F(DeviceProfileUITest, PicksWithinTheDelaySwitchOnceToTheLastAndWriteItsSettings)
{
    // Index 1 has the Win key lock on and index 2 is a plain new profile; the writes from adding
    // must finish before the count is taken.
    addWinLockProfile();
    click("device_add_btn");
    ASSERT_TRUE(writesDone());
    const int writesBefore = settingsWrites();
    ASSERT_EQ(recordByte(keyboard_record::kWinLockAt), 0);

    // Three picks 150 ms apart: the delay restarts with each pick, so kSwitchDelay - 1 ms after
    // the last pick no settings write has been sent and the device is not yet on profile 1. One
    // more millisecond gives exactly one write, for the last pick only.
    pick(2);
    clock.advance(150ms);
    pick(0);
    clock.advance(150ms);
    pick(1);
    clock.advance(CDeviceProfileUI::kSwitchDelay - 1ms);
    ASSERT_TRUE(writesDone());
    EXPECT_EQ(settingsWrites(), writesBefore) << "not before the picking pauses";
    EXPECT_NE(m_keyboard->GetProfileName(), idOf(1));

    clock.advance(1ms);
    ASSERT_TRUE(writesDone());
    EXPECT_EQ(settingsWrites(), writesBefore + 1);
    EXPECT_EQ(m_keyboard->GetProfileName(), idOf(1));
    EXPECT_EQ(recordByte(keyboard_record::kWinLockAt), 1) << "the other profile's settings are on the keyboard";
    // profileselect in the list file records index 1.
    EXPECT_EQ(listFile()["profileselect"].asInt(), 1);
    EXPECT_EQ(nameEdit()->text(), QStringLiteral("profile2"));
}

TEST_F(DeviceProfileUITest, DeletingTheCurrentProfileSwitchesToTheOneBefore)
{
    addWinLockProfile();
    // Switching to the Win-lock profile first makes it the current profile to delete and puts its
    // flag on the keyboard.
    pick(1);
    clock.advance(CDeviceProfileUI::kSwitchDelay);
    ASSERT_TRUE(writesDone());
    ASSERT_EQ(recordByte(keyboard_record::kWinLockAt), 1);
    const std::filesystem::path deleted = m_bar->list().ProfileFilePath(1);

    // With m_answer at 1 the confirmation is accepted; the bar falls back to index 0 and writes
    // its settings, which clears the lock byte again.
    click("device_sub_btn");
    ASSERT_TRUE(writesDone());
    EXPECT_EQ(items(), QStringList{QStringLiteral("profile1")});
    EXPECT_EQ(m_keyboard->GetProfileName(), idOf(0));
    EXPECT_EQ(recordByte(keyboard_record::kWinLockAt), 0);
    EXPECT_EQ(m_told.size(), 1) << "asked first";
    // Kept for an undo until the bar goes.
    EXPECT_TRUE(std::filesystem::exists(deleted));

    // With one profile left, the delete does nothing and asks nothing.
    click("device_sub_btn");
    EXPECT_EQ(items(), QStringList{QStringLiteral("profile1")}) << "the last profile stays";
    EXPECT_EQ(m_told.size(), 1) << "nothing to ask about";
    // Deleting the bar removes the file that was kept for undo.
    delete m_bar;
    EXPECT_FALSE(std::filesystem::exists(deleted));
}

TEST_F(DeviceProfileUITest, ImportAndExportGoThroughTheChosenFiles)
{
    const std::filesystem::path game = m_root / "Game.json";
    Json::Value document = readjsonFile(m_bar->list().ProfileFilePath(0));
    document["Device"][0]["SystemStages"]["WinFlag"] = 1;
    // A profile file with the lock on, outside the keyboard folder.
    ASSERT_TRUE(writejsonFile(game, document));

    m_importPath.clear(); // cancelled
    click("device_import_btn");
    m_importPath = QString::fromStdString(game.string());
    // Importing the same file twice adds Game and then Game(1), since the second import clashes
    // with the first; the cancelled import added nothing.
    click("device_import_btn");
    click("device_import_btn");
    EXPECT_EQ(items(), (QStringList{"profile1", "Game", "Game(1)"}));
    // The imported copy keeps the file's content, here its Win flag.
    EXPECT_EQ(readjsonFile(m_bar->list().ProfileFilePath(2))["Device"][0]["SystemStages"]["WinFlag"].asInt(), 1);

    const std::filesystem::path out = m_root / "out.json";
    m_exportPath.clear(); // cancelled
    click("device_export_btn");
    EXPECT_FALSE(std::filesystem::exists(out));
    m_exportPath = QString::fromStdString(out.string());
    // Export suggests the selected profile's name and copies its file byte for byte, and nothing
    // is told on either path.
    click("device_export_btn");
    EXPECT_EQ(m_exportSuggested, QStringLiteral("profile1"));
    std::ifstream exported(out, std::ios::binary), source(m_bar->list().ProfileFilePath(0), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(exported), {}),
              std::string(std::istreambuf_iterator<char>(source), {}));
    EXPECT_TRUE(m_told.isEmpty());
}

TEST_F(DeviceProfileUITest, RestoreDefaultsAsksThenWritesTheFactoryProfile)
{
    const std::filesystem::path file = m_bar->list().ProfileFilePath(0);
    Json::Value changed = readjsonFile(file);
    changed["Device"][0]["SystemStages"]["WinFlag"] = 1;
    ASSERT_TRUE(writejsonFile(file, changed));
    // The changed flag is loaded into the model before writes are counted.
    m_keyboard->LoadProfile();
    const int writesBefore = settingsWrites();

    // Declining leaves the keyboard unwritten; accepting writes once, resets the file's flag to 0
    // and keeps the profile's name.
    m_answer = 0;
    click("device_reset_btn");
    ASSERT_TRUE(writesDone());
    EXPECT_EQ(m_told, QStringList{QStringLiteral("message_text_22")});
    EXPECT_EQ(settingsWrites(), writesBefore) << "declined";

    m_answer = 1;
    click("device_reset_btn");
    ASSERT_TRUE(writesDone());
    EXPECT_EQ(settingsWrites(), writesBefore + 1);
    EXPECT_EQ(readjsonFile(file)["Device"][0]["SystemStages"]["WinFlag"].asInt(), 0);
    EXPECT_EQ(readjsonFile(file)["profilename"].asString(), "profile1") << "the profile keeps its name";
    EXPECT_EQ(recordByte(keyboard_record::kWinLockAt), 0);
}

TEST_F(DeviceProfileUITest, AFailedSwitchWriteIsToldToTheUser)
{
    std::vector<QString> shown;
    QTimer answer;
    answer.setInterval(5);
    // Answers a real message box: every 5 ms it looks for a visible modal CMsgWnd, records its
    // text and confirms it, because this failure is shown through a box rather than through the
    // desktop's tell.
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        auto* box = qobject_cast<CMsgWnd*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shown.push_back(box->messageLabel()->text());
        box->confirmButton()->click();
    });
    answer.start();
    addWinLockProfile();
    // The simulated keyboard answers WriteSettings with a failed status.
    sim->injectFault("kb-b", {.kind = sim::SimFault::StatusFailed, .command = CommandCode::WriteSettings});

    pick(1);
    clock.advance(CDeviceProfileUI::kSwitchDelay);
    QElapsedTimer elapsed;
    elapsed.start();
    // Runs events until the box has been answered, for up to five seconds.
    while (shown.empty() && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front(), skin.texts().text("message_text_7"));
    EXPECT_EQ(m_keyboard->GetProfileName(), idOf(1)) << "the profile is in use, only the keyboard missed it";
}

// Counts the saves of profile lists: every save passes this seam.
std::atomic<int> g_listWrites{0};
// Counts only commits whose target is the profile list, and returns true every time.
bool countListWrites(const std::filesystem::path&, const std::filesystem::path& target)
{
    if (target.filename() == "ProfileList.ini")
        ++g_listWrites;
    return true;
}

TEST_F(DeviceProfileUITest, AnEntryWithoutAUsableIdentifierIsRepairedOnceAndTheListNotWrittenAgainAndAgain)
{
    const std::filesystem::path list = m_root / "keyboard" / "ProfileList.ini";
    std::vector<FileProblem> told;
    // Collects every reported problem and routes each list commit through the counting hook.
    setFileProblemSink([&told](const FileProblemReport& report) { told.push_back(report.problem); });
    setJsonCommitHookForTesting(countListWrites);
    struct Case {
        const char* what;
        Json::Value id; // null: no "profileUUID" at all
    };
    // Three bad identifiers: none at all, an empty one and a path with a slash. Each is tried with
    // the bar rebuilt and with the bar already running.
    const Case cases[] = {{"missing", Json::Value()}, {"empty", ""}, {"a path", "a/b"}};
    enum class Moment { AtStart, WhileRunning };
    for (const Case& c : cases)
        for (const Moment moment : {Moment::AtStart, Moment::WhileRunning}) {
            const std::string where = std::string(c.what) + (moment == Moment::AtStart ? " at start" : " while running");
            Json::Value broken = listFile();
            if (c.id.isNull())
                broken["profilelist"][0].removeMember("profileUUID");
            else
                broken["profilelist"][0]["profileUUID"] = c.id;
            // The selection points at the broken entry.
            broken["profileselect"] = 0;
            // Another program's write, then the window's own only.
            ASSERT_TRUE(writejsonFile(list, broken));
            // Counters are reset after the test's own write, so only the bar's writes are counted.
            g_listWrites = 0;
            told.clear();
            if (moment == Moment::AtStart) {
                delete m_bar;
                m_bar = makeBar();
            }
            // One second of real time for the bar to repair the list and make any later saves;
            // exactly one list write and one Repaired report must result.
            runEventsFor(1000);

            EXPECT_EQ(g_listWrites.load(), 1) << where << ": repaired once, never rewritten for the window's own saves";
            // The new id must be a plain file name with a profile file of that name, and must be
            // the selected one.
            const std::string id = listFile()["profilelist"][0]["profileUUID"].asString();
            EXPECT_TRUE(IsPlainFileName(id)) << where;
            EXPECT_TRUE(std::filesystem::exists(m_root / "keyboard" / (id + ".Json"))) << where;
            EXPECT_EQ(m_bar->list().selectedId(), id) << where;
            EXPECT_EQ(told, std::vector<FileProblem>{FileProblem::Repaired}) << where << ": told once";
        }
    // Hook and sink are cleared so they do not outlive the local vector the sink captured by
    // reference.
    setJsonCommitHookForTesting(nullptr);
    setFileProblemSink({});
    ASSERT_TRUE(writesDone());
}

TEST_F(DeviceProfileUITest, AnotherProgramsChangeToTheListShows)
{
    click("device_add_btn");
    Json::Value changed = listFile();
    // Appends a copy of profile2's entry under a new name, as another program writing the file
    // would.
    changed["profilelist"].append(changed["profilelist"][1]);
    changed["profilelist"][2]["profilename"] = "From the command line";
    ASSERT_TRUE(writejsonFile(m_root / "keyboard" / "ProfileList.ini", changed));
    QElapsedTimer elapsed;
    elapsed.start();
    // Waits up to five seconds for the combo to show the third entry; the selection and the name
    // field stay on profile1.
    while (combo()->count() != 3 && elapsed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(items(), (QStringList{"profile1", "profile2", "From the command line"}));
    EXPECT_EQ(combo()->currentIndex(), 0);
    EXPECT_EQ(nameEdit()->text(), QStringLiteral("profile1"));
}

TEST_F(DeviceProfileUITest, ScreenshotsOfTheBarWithItsListOpen)
{
    click("device_add_btn");
    // A name in Chinese script, to show a non-Latin name in the list.
    nameEdit()->setText(QStringLiteral("游戏"));
    click("device_profile_edit_save_btn");
    click("device_copy_btn");
    // The list opens in a window of its own, which takes the program's style.
    qApp->setStyleSheet(skin.styleSheet());
    m_page->show();
    for (const char* language : {"en", "cn"}) {
        skin.texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language)));
        combo()->showPopup();
        QCoreApplication::processEvents();
        QWidget* popup = combo()->view()->window();
        // The popup is a separate window and is missing from the page grab, so it is grabbed on
        // its own and painted at its place mapped into page coordinates.
        QPixmap shot = m_page->grab();
        {
            QPainter painter(&shot);
            painter.drawPixmap(m_page->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
        }
        combo()->hidePopup();
        // One shot per language, saved in the build directory.
        EXPECT_TRUE(shot.save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-profile-bar-%1.png")).arg(QLatin1String(language))));
    }
    // The program-wide style sheet is cleared so that it does not carry into later tests.
    qApp->setStyleSheet(QString());
}
