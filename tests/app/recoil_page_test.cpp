// The mouse's recoil panel in the window: bullets edited into the gun's file
// as the edits are left, moved through within bounds, written to the mouse,
// and files chosen by the user imported and exported.
#include "device_pages_fixture.h"

#include <fstream>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

#include "devicelink/macro_block.h"
#include "devices/quillon_mouse_device.h"
#include "macros/macro_file.h"
#include "profiles/json_file.h"
#include "ui/pages/shoot_control_ui.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

// Fixture over the simulated mouse's device page. Its helpers drive the page's controls the way a
// user would.
class RecoilPageTest : public DevicePagesTest {
protected:
    // The name given to the base is the same one used later to look up the simulated mouse's
    // firmware.
    RecoilPageTest() : DevicePagesTest("ms") {}

    // QLineEdit::setText does not emit editingFinished, so the signal is emitted by hand to make
    // the page store the value as if focus had left the field.
    void type(ui::DevicePageView* page, const char* edit, const QString& text)
    {
        auto* field = pageControl<QLineEdit>(page, edit);
        field->setText(text);
        emit field->editingFinished();
    }
    void click(ui::DevicePageView* page, const char* name) { pageControl<QAbstractButton>(page, name)->click(); }
};

TEST_F(RecoilPageTest, BulletsAreEditedIntoTheGunsFileAndWrittenToTheMouse)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    ui::CShootControlUI* shoot = page->shootControl();
    ASSERT_TRUE(shoot);
    // The cast relies on the mouse page's device being the Quillon mouse class. Its data folder is
    // where the gun files are read from.
    auto& mouse = static_cast<CQuillonMouseDevice&>(page->device());
    answerBoxes();
    select(page);
    click(page, "key_Op_tab");
    click(page, "shoot_open_btn");
    auto* keyPages = pageControl<QStackedWidget>(page, "device_key_function_switch");
    // Opening the recoil panel from the key tab must switch the key-function stack to its third
    // page, index 2.
    ASSERT_EQ(keyPages->currentIndex(), 2);

    click(page, "shoot_gun_op_2");
    EXPECT_EQ(shoot->selectedGun(), 2);
    click(page, "shootdate_reset_btn"); // the factory pattern to start from
    // Bullet 28, then next twice: the first next moves to 29, the last bullet, and the second next
    // leaves it at 29.
    click(page, "bullet_op_28");
    click(page, "bullet_selected_next");
    click(page, "bullet_selected_next");
    EXPECT_EQ(shoot->selectedBullet(), 29) << "next on the last bullet stays there";
    // The label counts from one, so bullet index 29 shows as 30.
    EXPECT_EQ(pageControl<QLabel>(page, "bullet_select_index")->text(), QStringLiteral("30"));

    // The box's label says the direction it stands for.
    auto* left = pageControl<QCheckBox>(page, "bullet_x_check");
    // Two clicks take the box through both states, and after each click the label must name the
    // direction that matches the new state.
    for (int click = 0; click < 2; ++click) {
        left->click();
        EXPECT_EQ(left->text(), skin->texts().text(left->isChecked() ? QStringLiteral("mouse_move_to_left_text")
                                                                      : QStringLiteral("mouse_move_to_right_text")));
    }
    // setChecked leaves the box ticked without a click, so the bullet stored next has its left
    // flag set.
    left->setChecked(true);
    type(page, "bullet_x_eidt", QStringLiteral("7"));
    type(page, "bullet_y_eidt", QStringLiteral("11"));
    // Each edit is stored when its editingFinished fires, so the bullet is complete after the
    // third edit.
    type(page, "bullet_delay_eidt", QStringLiteral("abc"));
    const RecoilBullet stored = shoot->patterns().ShowBullet(2, 29);
    // The bullet's fields are compared in the order sideways, vertical, delay, left, up, the same
    // order the second test uses to build its expected bullet.
    EXPECT_EQ(stored, (RecoilBullet{7, 11, 0, true, false})) << "a delay that is no number is 0";
    EXPECT_EQ(pageControl<QLineEdit>(page, "bullet_delay_eidt")->text(), QStringLiteral("0"))
        << "the field shows what the file holds";

    // Jumping to the first bullet and pressing previous checks the lower bound, as the earlier
    // steps checked the upper one.
    click(page, "bullet_op_0");
    click(page, "bullet_selected_prev");
    EXPECT_EQ(shoot->selectedBullet(), 0) << "previous on the first bullet stays there";
    // Selecting bullet 29 again reloads the fields from the file, so they show what was stored
    // rather than what was typed.
    click(page, "bullet_op_29");
    EXPECT_EQ(pageControl<QLineEdit>(page, "bullet_x_eidt")->text(), QStringLiteral("7"));
    EXPECT_EQ(pageControl<QLineEdit>(page, "bullet_delay_eidt")->text(), QStringLiteral("0"));

    click(page, "shootdate_save_btn");
    // The expected bytes are rebuilt from the gun files as saved on disk, one event list per gun,
    // and encoded into the recoil block.
    std::array<MacroEvents, macro_block::kRecoilPatterns> patterns;
    for (int gun = 0; gun < kRecoilGuns; ++gun) {
        const Json::Value document = readjsonFile(ShootFilePath(mouse.dataFolder(), gun));
        for (const Json::Value& event : document["Events"])
            patterns[gun].push_back(MacroEventOf(event));
    }
    const std::vector<std::uint8_t> block = *EncodeRecoilBlock(patterns);
    // Waits until no write is pending and the firmware's recoil area starts with the expected
    // block. The area may be longer, so only its leading bytes are compared.
    ASSERT_TRUE(waitFor([&] {
        const auto area = sim->firmware("ms")->area(sim::FirmwareArea::Recoil);
        return !page->writes().busy() && area.size() >= block.size()
               && std::equal(block.begin(), block.end(), area.begin());
    })) << "the mouse did not take the four patterns: " << shown.join(QStringLiteral(" / ")).toStdString();
    // No message may have been shown while saving.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral(" / ")).toStdString();

    // Pictures the panel in both languages. The short wait lets the reloaded texts be painted
    // before the grab.
    for (const char* language : {"en", "cn"}) {
        skin->texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language)));
        QTest::qWait(30);
        const QString path = (QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-page-mouse-recoil-%1.png"))
                                 .arg(QLatin1String(language));
        EXPECT_TRUE(window->grab().save(path));
    }
    // English is loaded again so the tests that follow find the texts they expect.
    skin->texts().load(QStringLiteral("lan_en.xml"));
}

// "Save to mouse" right after a tick or a number typed, the number box still
// in focus: the mouse gets what the page shows.
TEST_F(RecoilPageTest, SaveToMouseTakesWhatThePageShows)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    ui::CShootControlUI* shoot = page->shootControl();
    answerBoxes();
    select(page);
    click(page, "key_Op_tab");
    click(page, "shoot_open_btn");
    click(page, "shoot_gun_op_1");
    click(page, "shootdate_reset_btn");
    click(page, "bullet_op_3");
    // The reset bullet is read first, so the expected values follow from whatever the factory
    // pattern holds.
    const RecoilBullet before = shoot->patterns().ShowBullet(1, 3);
    auto* up = pageControl<QCheckBox>(page, "bullet_y_check");
    // The tick flips the up flag. The sideways number is then set without editingFinished, so the
    // edit stays unsaved until the save button is pressed.
    up->click();
    pageControl<QLineEdit>(page, "bullet_x_eidt")->setText(QString::number(before.sideways + 5));
    click(page, "shootdate_save_btn");

    // Only sideways and up change: a factory sideways of 2 must arrive as 7, with up inverted and
    // the other fields as before.
    const RecoilBullet expected{before.sideways + 5, before.vertical, before.delay, before.left, !before.up};
    EXPECT_EQ(shoot->patterns().ShowBullet(1, 3), expected) << "the upload reads the bullets kept";
    // Waiting for the writer to finish gives any failure message time to appear before shown is
    // checked.
    EXPECT_TRUE(waitFor([&] { return !page->writes().busy(); }));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral(" / ")).toStdString();
}

TEST_F(RecoilPageTest, ResetImportAndExportWorkOnTheSelectedGunAndABadFileIsRefusedAndTold)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    ui::CShootControlUI* shoot = page->shootControl();
    ASSERT_TRUE(shoot);
    answerBoxes();
    const std::filesystem::path folder = std::filesystem::path(VANTORIX_BUILD_DIR) / "tests" / "recoil-files";
    // The folder is cleared first, so a file left from an earlier run cannot be imported by
    // mistake.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    QString answer;
    // Both dialogs return whatever answer holds at the moment they are asked, since the lambdas
    // capture it by reference. Assigning answer chooses the next file.
    shoot->setFileDialogs({[&] { return answer; }, [&] { return answer; }});

    click(page, "shoot_gun_op_1");
    // The change goes into gun 1's selected bullet, which the export then writes out.
    type(page, "bullet_y_eidt", QStringLiteral("42"));
    answer = QString::fromStdString((folder / "gun.shoot").string());
    click(page, "shootdate_export_btn");
    ASSERT_TRUE(std::filesystem::exists(folder / "gun.shoot"));

    // Reset must change the field, or the import that follows would prove nothing.
    click(page, "shootdate_reset_btn");
    EXPECT_NE(pageControl<QLineEdit>(page, "bullet_y_eidt")->text(), QStringLiteral("42")) << "the factory pattern";
    click(page, "shootdate_import_btn");
    EXPECT_EQ(pageControl<QLineEdit>(page, "bullet_y_eidt")->text(), QStringLiteral("42"));

    // A file whose text is no pattern, for the import to refuse.
    std::ofstream(folder / "bad.shoot") << "not a pattern";
    answer = QString::fromStdString((folder / "bad.shoot").string());
    click(page, "shootdate_import_btn");
    // Exactly one message must be shown, and it must carry the failure text of the current
    // language.
    ASSERT_EQ(shown.size(), 1) << "the refusal is told";
    EXPECT_TRUE(shown.front().contains(skin->texts().text(QStringLiteral("shoot_file_failed_text"))));
    EXPECT_EQ(pageControl<QLineEdit>(page, "bullet_y_eidt")->text(), QStringLiteral("42")) << "nothing changed";
}

TEST_F(RecoilPageTest, NumbersBeyondTheirFieldsAreHeldToWhatTheMouseTakes)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    ui::CShootControlUI* shoot = page->shootControl();
    ASSERT_TRUE(shoot);
    answerBoxes();
    select(page);
    click(page, "key_Op_tab");
    click(page, "shoot_open_btn");
    click(page, "shoot_gun_op_0");
    click(page, "bullet_op_0");

    // These values lie outside the mouse's ranges: 300 is above a byte, -5 is below zero, and the
    // delay is above even a 32-bit int.
    type(page, "bullet_x_eidt", QStringLiteral("300"));
    type(page, "bullet_y_eidt", QStringLiteral("-5"));
    type(page, "bullet_delay_eidt", QStringLiteral("99999999999"));
    // Shown as held, and held in the file.
    EXPECT_EQ(pageControl<QLineEdit>(page, "bullet_x_eidt")->text(), QStringLiteral("255"));
    EXPECT_EQ(pageControl<QLineEdit>(page, "bullet_y_eidt")->text(), QStringLiteral("0"));
    EXPECT_EQ(pageControl<QLineEdit>(page, "bullet_delay_eidt")->text(), QStringLiteral("65535"));
    // The held values are 300 to 255, -5 to 0 and the delay to 65535, and the stored bullet must
    // hold those same numbers.
    EXPECT_EQ(shoot->patterns().ShowBullet(0, 0), (RecoilBullet{255, 0, 65535, false, false}));

    // And what the mouse gets: gun 0's first bullet opens the block's first record.
    click(page, "shootdate_save_btn");
    namespace mb = macro_block;
    // The first event of the first record lies past the record's header and the offset table,
    // which starts at kOffsetsAt and has one entry of kOffsetSize per pattern.
    const std::size_t firstEvent = mb::kOffsetsAt + mb::kRecoilPatterns * mb::kOffsetSize + mb::kRecordHeaderSize;
    // The sideways value is read from the third event and the vertical one from the fourth, each
    // at the event's button position.
    const std::size_t sideways = firstEvent + 2 * mb::kEventSize + mb::kEventButtonAt;
    const std::size_t vertical = firstEvent + 3 * mb::kEventSize + mb::kEventButtonAt;
    ASSERT_TRUE(waitFor([&] {
        const auto area = sim->firmware("ms")->area(sim::FirmwareArea::Recoil);
        // Requiring the area to be longer than the larger index keeps both reads inside it.
        return !page->writes().busy() && area.size() > vertical && area[sideways] == 255 && area[vertical] == 0;
    })) << "the mouse got " << int(sim->firmware("ms")->area(sim::FirmwareArea::Recoil)[sideways]) << " and "
        << int(sim->firmware("ms")->area(sim::FirmwareArea::Recoil)[vertical]);
}

} // namespace
