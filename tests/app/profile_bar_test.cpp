// The profile bar in the whole window on a simulated mouse: its buttons and
// its combo go through the window's routes to the bar of their page, and a
// switch puts the other profile's settings on the mouse.
#include "main_wnd_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QLineEdit>
#include <QTimer>

#include "devicelink/mouse_settings_record.h"
#include "devices/quillon_mouse_device.h"
#include "profiles/json_file.h"
#include "profiles/profile_list_file.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/device_profile_ui.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

// Runs the whole main window on the simulated product "ms", the same name the helpers below pass
// to the simulator to read what the mouse received and holds. A timer stands in for the user at
// every message box for the life of each test.
class ProfileBarTest : public MainWndFixture {
protected:
    ProfileBarTest() : MainWndFixture("ms")
    {
        // Answers every message box as the user would, noting what it said.
        answer.setInterval(5);
        // The timer ticks every 5 ms in whatever event loop is running, so it also fires while a
        // box is open and waiting.
        QObject::connect(&answer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<ui::CMsgWnd*>(QApplication::activeModalWidget());
            // When nothing modal is up, or the modal widget is not a CMsgWnd, the tick does
            // nothing. That is why the timer can run for the whole test without disturbing it.
            if (!box || !box->isVisible())
                return;
            // The text is recorded before the answer. A box still visible at a later tick would be
            // recorded again, and the tests' size checks on `shown` would catch that.
            shown.push_back(box->messageLabel()->text());
            (confirm ? box->confirmButton() : box->cancelButton())->click();
        });
        answer.start();
    }

    // Owned by the fixture, so it stops when the fixture is destroyed.
    QTimer answer;
    // Every box text seen, in order; tests clear it or compare it whole.
    QStringList shown;
    // Tests set this before a click to decline (false) or accept (true) the next question.
    bool confirm = true;

    // The mouse's page, current, with its bar loaded, the mouse ready (its
    // capabilities read) and no write pending.
    ui::DevicePageView* readyMousePage()
    {
        // Stays null if the wait below times out; callers then fail on ASSERT_TRUE(page).
        ui::DevicePageView* page = nullptr;
        // The page is looked up again on each poll, because the mouse's item and page may not
        // exist yet when the test starts.
        waitFor([&] {
            for (const auto& item : window->deviceManager().items())
                if (item.shown && item.device->objectKind() == DeviceKind::Mouse)
                    page = window->deviceList().pageOf(item.device);
            const ui::CDeviceProfileUI* bar = ui::CDeviceProfileUI::of(page);
            // A filled combo means the bar has loaded its list. A nonzero highest DPI position is
            // taken as the capabilities having been read. The static_cast holds only because the
            // "ms" product is a CQuillonMouseDevice.
            return bar && bar->combo() && bar->combo()->count() > 0 && !page->writes().busy()
                && static_cast<CQuillonMouseDevice&>(page->device()).dpiScale().highestPosition > 0;
        });
        if (page) {
            const int item = window->deviceManager().itemOf(&page->device());
            // Makes the mouse current through its option's select button, the route a user takes,
            // then waits until the manager reports it current.
            window->deviceList().option(item)->selectButton()->click();
            waitFor([&] { return window->deviceManager().CurrentDevice() == &page->device(); });
        }
        return page;
    }

    void click(ui::DevicePageView* page, const char* name)
    {
        // A missing control fails with its name. ASSERT only returns from this helper, so the
        // calling test carries on.
        auto* button = ui::findControl<QAbstractButton>(page, QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    int settingsWrites()
    {
        int writes = 0;
        // Each received command adds 1 when its command byte is WriteSettings and 0 otherwise.
        // Tests take a count before an action and compare it after, so only the difference
        // matters.
        for (const CommandReport& report : sim->receivedCommands("ms"))
            writes += report[command_report::kCommandAt] == static_cast<std::uint8_t>(CommandCode::WriteSettings);
        return writes;
    }
    // Reads the byte the simulated firmware stores, so the check reflects what reached the mouse,
    // not the window's model.
    std::uint8_t pollingRate() { return sim->firmware("ms")->area(sim::FirmwareArea::Settings)[mouse_record::kPollingRateAt]; }
};

TEST_F(ProfileBarTest, PickingAnotherProfileInTheWindowPutsItOnTheMouse)
{
    ui::DevicePageView* page = readyMousePage();
    ASSERT_TRUE(page);
    ui::CDeviceProfileUI* bar = ui::CDeviceProfileUI::of(page);
    QComboBox* combo = bar->combo();
    const int count = combo->count();

    // A copy, so the list does not grow across runs: it goes again below.
    click(page, "device_copy_btn");
    // The copy is appended, so its index is the old count.
    ASSERT_EQ(combo->count(), count + 1);
    // Chooses a rate the mouse does not have yet, so a change can be seen. With a current rate of
    // 1 it picks 2; with anything else it picks 1.
    const std::uint8_t rate = pollingRate() == 1 ? 2 : 1;
    const std::filesystem::path file = bar->list().ProfileFilePath(count);
    Json::Value profile = readjsonFile(file);
    // StageActive in the file is what pollingRate() later reads back from the firmware.
    profile["Device"][0]["ReportStages"]["StageActive"] = rate;
    ASSERT_TRUE(writejsonFile(file, profile));

    combo->setCurrentIndex(count);
    // setCurrentIndex alone does not emit activated. The signal is emitted by hand, as a user's
    // pick would emit it.
    emit combo->activated(count);
    ASSERT_TRUE(waitFor([&] {
        // A profile's id is its file's stem, and the device reports that id as its profile name.
        return pollingRate() == rate && page->device().GetProfileName() == file.stem().string()
            && !page->writes().busy();
    })) << "the mouse did not get the picked profile";

    // Deletes the current profile; confirm is true, so the one question is accepted.
    click(page, "device_sub_btn");
    EXPECT_EQ(combo->count(), count);
    EXPECT_TRUE(waitFor([&] {
        // After a delete, the device follows whichever profile the list now selects.
        return page->device().GetProfileName() == bar->list().selectedId() && !page->writes().busy();
    }));
    EXPECT_EQ(shown.size(), 1) << shown.join(QStringLiteral("; ")).toStdString();
    // The file is kept for an undo while the window is open.
    EXPECT_TRUE(std::filesystem::exists(file));
    // Destroying the window is what removes the deleted file; until then it stays for Undo.
    window.reset();
    EXPECT_FALSE(std::filesystem::exists(file));
}

// After New, Copy and Import the box still shows the profile that the bar's
// buttons act on, and Rename renames that one; New leaves what loads at the
// next start alone.
TEST_F(ProfileBarTest, TheBoxShowsTheProfileTheBarActsOn)
{
    ui::DevicePageView* page = readyMousePage();
    ASSERT_TRUE(page);
    ui::CDeviceProfileUI* bar = ui::CDeviceProfileUI::of(page);
    QComboBox* combo = bar->combo();
    auto* nameEdit = ui::findControl<QLineEdit>(page, QLatin1String("device_profile_name_edit"));
    ASSERT_TRUE(nameEdit);
    const std::filesystem::path exported = dataFolder / "Exported.json";
    // The current profile is exported so Import has a file of the right kind. chooseImport returns
    // that path in place of a file dialog.
    ASSERT_TRUE(bar->list().Export(exported));
    ui::ProfileBarDesktop desktop;
    desktop.chooseImport = [&] { return QString::fromStdString(exported.string()); };
    bar->setDesktop(std::move(desktop));

    // A second profile, picked: the bar acts on an item other than the first.
    click(page, "device_add_btn");
    const int picked = combo->count() - 1;
    // The id is read from the list rather than the combo text, because the text is only a display
    // name.
    const std::string pickedId = bar->list().ProfileFilePath(picked).stem().string();
    combo->setCurrentIndex(picked);
    emit combo->activated(picked);
    ASSERT_TRUE(waitFor([&] {
        return page->device().GetProfileName() == pickedId && bar->list().selectedId() == pickedId
            && !page->writes().busy();
    }));
    // The folder that holds the record of which profile loads at the next start, read back below.
    const std::filesystem::path folder = page->device().dataFolder();

    // Each button adds one item but must leave the bar, the box and the name field on `picked`.
    for (const char* button : {"device_add_btn", "device_copy_btn", "device_import_btn"}) {
        const int count = combo->count();
        click(page, button);
        ASSERT_EQ(combo->count(), count + 1) << button;
        EXPECT_EQ(bar->list().current(), picked) << button;
        EXPECT_EQ(combo->currentIndex(), picked) << button << ": the box shows another profile";
        EXPECT_EQ(nameEdit->text(), combo->itemText(picked)) << button;
        // defaultProfileFile() is passed along with the folder when reading the stored id.
        EXPECT_EQ(SelectedProfileId(folder, page->device().defaultProfileFile()), pickedId)
            << button << " changed the profile that loads at the next start";
    }
    nameEdit->setText(QStringLiteral("Shown"));
    // Renames through the name field and the save button, as a user does.
    click(page, "device_profile_edit_save_btn");
    EXPECT_EQ(combo->itemText(picked), QStringLiteral("Shown"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Shown"));
    // The file of the renamed profile keeps its profileUUID, so a rename changes only the shown
    // name.
    EXPECT_EQ(readjsonFile(bar->list().ProfileFilePath(picked))["profileUUID"].asString(), pickedId);
    // None of these actions asks a question.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral("; ")).toStdString();
}

// Delete asks first, naming the profile; a deleted profile comes back with
// Undo, and the mouse is put back on it.
TEST_F(ProfileBarTest, DeleteAsksAndCanBeUndone)
{
    ui::DevicePageView* page = readyMousePage();
    ASSERT_TRUE(page);
    ui::CDeviceProfileUI* bar = ui::CDeviceProfileUI::of(page);
    QComboBox* combo = bar->combo();
    click(page, "device_copy_btn");
    const int index = combo->count() - 1;
    const QString name = combo->itemText(index);
    const std::string id = bar->list().ProfileFilePath(index).stem().string();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    ASSERT_TRUE(waitFor([&] {
        return page->device().GetProfileName() == id && bar->list().selectedId() == id && !page->writes().busy();
    }));
    auto* undo = ui::findControl<QAbstractButton>(page, QLatin1String("device_undo_btn"));
    ASSERT_TRUE(undo);
    // Undo is offered only after a delete.
    EXPECT_TRUE(undo->isHidden());

    confirm = false;
    click(page, "device_sub_btn");
    // The expected question is the skin's text with %1 filled by the profile's name.
    const QString question = skin->texts().text(QStringLiteral("profile_delete_question_text")).arg(name);
    EXPECT_EQ(shown, QStringList{question});
    EXPECT_TRUE(question.contains(name));
    EXPECT_EQ(combo->count(), index + 1) << "declined: nothing deleted";

    confirm = true;
    // The same click, now accepted.
    click(page, "device_sub_btn");
    ASSERT_EQ(combo->count(), index);
    // After the delete the device moves to another profile, not left on the deleted id.
    EXPECT_TRUE(waitFor([&] { return page->device().GetProfileName() != id && !page->writes().busy(); }));
    // Undo becomes visible only once something has been deleted.
    EXPECT_FALSE(undo->isHidden());

    // Undo puts the profile back at its old index, selected, and the device returns to it.
    click(page, "device_undo_btn");
    ASSERT_EQ(combo->count(), index + 1);
    EXPECT_EQ(combo->currentIndex(), index);
    EXPECT_EQ(combo->currentText(), name);
    EXPECT_EQ(bar->list().selectedId(), id);
    EXPECT_TRUE(waitFor([&] { return page->device().GetProfileName() == id && !page->writes().busy(); }));
    // Undo hides again after one use.
    EXPECT_TRUE(undo->isHidden());
    EXPECT_TRUE(std::filesystem::exists(bar->list().ProfileFilePath(index)));
}

TEST_F(ProfileBarTest, AProfileWhoseMacrosDoNotFitIsRefusedAndTheMouseKeepsItsProfile)
{
    ui::DevicePageView* page = readyMousePage();
    ASSERT_TRUE(page);
    ui::CDeviceProfileUI* bar = ui::CDeviceProfileUI::of(page);
    QComboBox* combo = bar->combo();
    const int count = combo->count();
    click(page, "device_copy_btn");
    ASSERT_EQ(combo->count(), count + 1);

    // One macro of 600 events (the mouse keeps 2048 bytes), played by the
    // copy's back button; the copy also has another polling rate.
    const std::filesystem::path folder = page->device().dataFolder();
    Json::Value macro;
    macro["MacroName"] = "Long";
    // Builds 600 events that alternate down and up, each with a delay of "10".
    for (int i = 0; i < 600; ++i) {
        Json::Value event;
        event["Action"] = i % 2 ? "up" : "down";
        event["Button"] = 4;
        event["Type"] = 10;
        event["Delay"] = "10";
        macro["Events"].append(event);
    }
    ASSERT_TRUE(writejsonFile(folder / "long.mac", macro));
    // macro.config lists the macro under Guid "long", matching the stem of long.mac.
    ASSERT_TRUE(writejsonFile(folder / "macro.config", parseJsonText(R"({"MacroInfo":[{"Guid":"long","MacroName":"Long"}]})")));
    const std::filesystem::path file = bar->list().ProfileFilePath(count);
    Json::Value profile = readjsonFile(file);
    const std::uint8_t rate = pollingRate();
    profile["Device"][0]["ReportStages"]["StageActive"] = rate == 1 ? 2 : 1;
    profile["Device"][0]["KeyList"][4]["Assignment"] = 0x700000;
    ASSERT_TRUE(writejsonFile(file, profile));
    // The state before the refused pick, compared after each attempt.
    const std::string kept = page->device().GetProfileName();
    const int keptItem = combo->currentIndex();
    const int writes = settingsWrites();

    // Runs in both languages so the check relies on the loaded texts rather than on English
    // wording.
    for (const char* language : {"en", "cn"}) {
        skin->texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language)));
        shown.clear();
        combo->setCurrentIndex(count);
        emit combo->activated(count);
        // Waits for the box and for any write to settle, so a write that slipped through would be
        // counted below.
        ASSERT_TRUE(waitFor([&] { return !shown.isEmpty() && !page->writes().busy(); })) << language << ": not told";
        const QString told = skin->texts().text(QStringLiteral("profile_macros_do_not_fit"));
        // Compares only the text before the first %1, since the rest is filled with values the
        // test does not rebuild.
        EXPECT_TRUE(shown.front().startsWith(told.section(QStringLiteral("%1"), 0, 0))) << shown.front().toStdString();
        EXPECT_EQ(shown.size(), 1) << shown.join(QStringLiteral("; ")).toStdString();
        // The mouse, the model and the bar keep the profile they had.
        EXPECT_EQ(settingsWrites(), writes) << language << ": the mouse was written";
        EXPECT_EQ(pollingRate(), rate);
        EXPECT_EQ(page->device().GetProfileName(), kept);
        EXPECT_EQ(combo->currentIndex(), keptItem);
        EXPECT_EQ(bar->list().selectedId(), kept);
    }
    // Restores the English texts and removes the two macro files this test wrote.
    skin->texts().load(QStringLiteral("lan_en.xml"));
    std::filesystem::remove(folder / "macro.config");
    std::filesystem::remove(folder / "long.mac");
}

// A name longer than 32 characters (the rule is 128 bytes) is kept whole,
// and so is the copy of such a profile when it is confirmed with the tick.
TEST_F(ProfileBarTest, LongNamesAreKeptWholeByTheNameBox)
{
    ui::DevicePageView* page = readyMousePage();
    ASSERT_TRUE(page);
    ui::CDeviceProfileUI* bar = ui::CDeviceProfileUI::of(page);
    QComboBox* combo = bar->combo();
    auto* edit = ui::findControl<QLineEdit>(page, QStringLiteral("device_profile_name_edit"));
    ASSERT_TRUE(edit);
    click(page, "device_copy_btn");
    // Longer than 32 characters, so any cut at 32 shows up as a shorter name.
    const QString name = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCD"); // 40 characters
    edit->clear();
    // Typed as key events, as a user would, rather than set directly.
    QTest::keyClicks(edit, name);
    click(page, "device_profile_edit_save_btn");
    ASSERT_TRUE(waitFor([&] { return combo->currentText() == name; })) << combo->currentText().toStdString();

    click(page, "device_copy_btn");
    // A copy's name is the original's plus " copy": 40 + 5 = 45 characters here.
    const QString copy = name + QStringLiteral(" copy");
    const int last = combo->count() - 1;
    ASSERT_EQ(combo->itemText(last), copy);
    combo->setCurrentIndex(last);
    emit combo->activated(last);
    ASSERT_TRUE(waitFor([&] { return edit->text() == copy && !page->writes().busy(); }))
        << edit->text().toStdString();
    click(page, "device_profile_edit_save_btn");
    // No condition marks a rename that should not happen, so the test waits briefly and then
    // checks.
    QTest::qWait(20);
    EXPECT_EQ(combo->currentText(), copy) << "the tick renamed the copy to what the box cut";
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral("; ")).toStdString();
}

TEST_F(ProfileBarTest, BothRestoreButtonsAskFirst)
{
    ui::DevicePageView* page = readyMousePage();
    ASSERT_TRUE(page);
    // Both questions are declined, so neither button may write anything.
    confirm = false;
    const int writes = settingsWrites();
    for (const char* name : {"device_reset_btn", "default_btn"})
        click(page, name);
    // Both buttons ask the same question, giving two identical entries.
    EXPECT_EQ(shown, QStringList(2, skin->texts().text(QStringLiteral("message_text_22"))));
    EXPECT_FALSE(page->writes().busy());
    EXPECT_EQ(settingsWrites(), writes) << "declined: nothing written";
}

TEST_F(ProfileBarTest, AProfileMadeOnTheCommandLineShowsInTheRunningWindow)
{
    ui::DevicePageView* page = readyMousePage();
    ASSERT_TRUE(page);
    QComboBox* combo = ui::CDeviceProfileUI::of(page)->combo();
    const int count = combo->count();
    // The tool edits the same folder the window uses.
    const std::filesystem::path folder = page->device().dataFolder();
    // The tool runs as a separate process. XDG_DATA_HOME is set two levels above the device
    // folder, so the tool resolves the same folder the window uses.
    auto cli = [&folder](const QStringList& arguments) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(folder.parent_path().parent_path().string()));
        tool.setProcessEnvironment(environment);
        tool.start(QString::fromUtf8(VANTORIX_CLI), arguments);
        // A 30-second bound on each run of the tool.
        EXPECT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        // For "copy", the trimmed output is the new profile's name, which the combo must then
        // show.
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    };
    // The tool is told which device by the device folder's last path component.
    const QString device = QString::fromStdString(folder.filename().string());

    const QString made = cli({QStringLiteral("profile"), QStringLiteral("copy"), device});
    ASSERT_FALSE(made.isEmpty());
    // Nothing in the window is touched; the new item must appear on its own.
    EXPECT_TRUE(waitFor([&] { return combo->count() == count + 1 && combo->itemText(count) == made; }));

    cli({QStringLiteral("profile"), QStringLiteral("delete"), device, made});
    EXPECT_TRUE(waitFor([&] { return combo->count() == count; }));
    // Changes made by the tool raise no message boxes.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral("; ")).toStdString();
}

// Import takes the mouse's own profiles only, and says what any other file
// is instead of passing it over without a word.
TEST_F(ProfileBarTest, ImportSaysWhatARefusedFileIs)
{
    ui::DevicePageView* page = readyMousePage();
    ASSERT_TRUE(page);
    ui::CDeviceProfileUI* bar = ui::CDeviceProfileUI::of(page);
    const int count = bar->combo()->count();
    const std::filesystem::path macro = dataFolder / "Combo.mac";
    // A macro file, one of the documents Import must refuse.
    ASSERT_TRUE(writejsonFile(macro, parseJsonText(R"({"MacroName":"Combo","Version":64,"Events":[]})")));
    struct Case {
        std::filesystem::path file;
        const char* what;
    };
    // One keyboard profile and one macro, each paired with the text key naming its kind.
    const Case cases[] = {
        {std::filesystem::path(VANTORIX_DEFAULT_DATA_DIR) / "keyboard.Json", "document_kind_keyboard_profile"},
        {macro, "document_kind_macro"},
    };
    for (const Case& c : cases) {
        shown.clear();
        ui::ProfileBarDesktop desktop;
        // Replaces the file dialog for this case only; setDesktop is called anew each time.
        desktop.chooseImport = [&] { return QString::fromStdString(c.file.string()); };
        bar->setDesktop(std::move(desktop));
        click(page, "device_import_btn");
        // A refused file adds nothing to the list.
        EXPECT_EQ(bar->combo()->count(), count) << c.file;
        // The expected message is the refusal text with %1 filled by the name of the file's kind.
        const QString told = skin->texts()
                                 .text(QStringLiteral("profile_import_refused_text"))
                                 .arg(skin->texts().text(QLatin1String(c.what)));
        EXPECT_EQ(shown, QStringList{told}) << c.file;
    }
}

} // namespace
