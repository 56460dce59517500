// The profile bar in the whole window on a simulated mouse: its buttons and
// its combo go through the window's routes to the bar of their page, and a
// switch puts the other profile's settings on the mouse.
#include "main_wnd_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QLineEdit>
#include <QTimer>

#include "devicelink/mouse_settings_record.h"
#include "devices/quillon_mouse_device.h"
#include "profiles/json_file.h"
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

class ProfileBarTest : public MainWndFixture {
protected:
    ProfileBarTest() : MainWndFixture("ms")
    {
        // Answers every message box as the user would, noting what it said.
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<ui::CMsgWnd*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown.push_back(box->messageLabel()->text());
            (confirm ? box->confirmButton() : box->cancelButton())->click();
        });
        answer.start();
    }

    QTimer answer;
    QStringList shown;
    bool confirm = true;

    // The mouse's page, current, with its bar loaded, the mouse ready (its
    // capabilities read) and no write pending.
    ui::DevicePageView* readyMousePage()
    {
        ui::DevicePageView* page = nullptr;
        waitFor([&] {
            for (const auto& item : window->deviceManager().items())
                if (item.shown && item.device->objectKind() == DeviceKind::Mouse)
                    page = window->deviceList().pageOf(item.device);
            const ui::CDeviceProfileUI* bar = ui::CDeviceProfileUI::of(page);
            return bar && bar->combo() && bar->combo()->count() > 0 && !page->writes().busy()
                && static_cast<CQuillonMouseDevice&>(page->device()).dpiScale().highestPosition > 0;
        });
        if (page) {
            const int item = window->deviceManager().itemOf(&page->device());
            window->deviceList().option(item)->selectButton()->click();
            waitFor([&] { return window->deviceManager().CurrentDevice() == &page->device(); });
        }
        return page;
    }

    void click(ui::DevicePageView* page, const char* name)
    {
        auto* button = ui::findControl<QAbstractButton>(page, QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    int settingsWrites()
    {
        int writes = 0;
        for (const CommandReport& report : sim->receivedCommands("ms"))
            writes += report[command_report::kCommandAt] == static_cast<std::uint8_t>(CommandCode::WriteSettings);
        return writes;
    }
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
    ASSERT_EQ(combo->count(), count + 1);
    const std::uint8_t rate = pollingRate() == 1 ? 2 : 1;
    const std::filesystem::path file = bar->list().ProfileFilePath(count);
    Json::Value profile = readjsonFile(file);
    profile["Device"][0]["ReportStages"]["StageActive"] = rate;
    ASSERT_TRUE(writejsonFile(file, profile));

    combo->setCurrentIndex(count);
    emit combo->activated(count);
    ASSERT_TRUE(waitFor([&] {
        return pollingRate() == rate && page->device().GetProfileName() == file.stem().string()
            && !page->writes().busy();
    })) << "the mouse did not get the picked profile";

    click(page, "device_sub_btn");
    EXPECT_EQ(combo->count(), count);
    // The file goes once the mouse has left the profile.
    EXPECT_TRUE(waitFor([&] {
        return page->device().GetProfileName() == bar->list().selectedId() && !page->writes().busy()
            && !std::filesystem::exists(file);
    }));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral("; ")).toStdString();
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
    const QString name = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789ABCD"); // 40 characters
    edit->clear();
    QTest::keyClicks(edit, name);
    click(page, "device_profile_edit_save_btn");
    ASSERT_TRUE(waitFor([&] { return combo->currentText() == name; })) << combo->currentText().toStdString();

    click(page, "device_copy_btn");
    const QString copy = name + QStringLiteral(" copy");
    const int last = combo->count() - 1;
    ASSERT_EQ(combo->itemText(last), copy);
    combo->setCurrentIndex(last);
    emit combo->activated(last);
    ASSERT_TRUE(waitFor([&] { return edit->text() == copy && !page->writes().busy(); }))
        << edit->text().toStdString();
    click(page, "device_profile_edit_save_btn");
    QTest::qWait(20);
    EXPECT_EQ(combo->currentText(), copy) << "the tick renamed the copy to what the box cut";
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral("; ")).toStdString();
}

TEST_F(ProfileBarTest, BothRestoreButtonsAskFirst)
{
    ui::DevicePageView* page = readyMousePage();
    ASSERT_TRUE(page);
    confirm = false;
    const int writes = settingsWrites();
    for (const char* name : {"device_reset_btn", "default_btn"})
        click(page, name);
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
    auto cli = [&folder](const QStringList& arguments) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(folder.parent_path().parent_path().string()));
        tool.setProcessEnvironment(environment);
        tool.start(QString::fromUtf8(VANTORIX_CLI), arguments);
        EXPECT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    };
    const QString device = QString::fromStdString(folder.filename().string());

    const QString made = cli({QStringLiteral("profile"), QStringLiteral("copy"), device});
    ASSERT_FALSE(made.isEmpty());
    EXPECT_TRUE(waitFor([&] { return combo->count() == count + 1 && combo->itemText(count) == made; }));

    cli({QStringLiteral("profile"), QStringLiteral("delete"), device, made});
    EXPECT_TRUE(waitFor([&] { return combo->count() == count; }));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral("; ")).toStdString();
}

} // namespace
