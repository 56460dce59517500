/*
 * Drives the colour selection window through its real skin controls, with a fresh pair of user and
 * default colour option files per test in a temporary folder. Each test opens the window through
 * the fixture's open(), acts on named controls with simulated clicks and key presses, and checks
 * the result, the colour, the slot and preset state, and what the window writes back to the user
 * file. The fixture makes the skin current before any window exists. It destroys the window before
 * clearing the skin and removing the folder. Screenshots go to the build folder.
 */
#include "ui/windows/color_select_wnd.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

#include "profiles/json_file.h"
#include "ui/controls/color_pallet_ui.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::ui;

namespace {

// Channel extractors for 0xAARRGGBB colours: 0xFF102030 gives red 0x10 = 16, green 0x20 = 32 and
// blue 0x30 = 48.
int redOf(quint32 c) { return static_cast<int>((c >> 16) & 0xFF); }
int greenOf(quint32 c) { return static_cast<int>((c >> 8) & 0xFF); }
int blueOf(quint32 c) { return static_cast<int>(c & 0xFF); }

// Each test gets its own skin, its own folder and at most one live window, which open() replaces.
class ColorSelectWndTest : public ::testing::Test {
protected:
    ColorSelectWndTest()
    {
        // Controls are registered, English texts loaded and the skin made current before any
        // window is built from it; the style sheet is applied to the whole application.
        registerControls(skin.controls());
        skin.texts().load("lan_en.xml");
        Skin::setCurrent(&skin);
        qApp->setStyleSheet(skin.styleSheet());
        // The folder name carries the process id and the test's name, so parallel runs and
        // separate tests do not share option files.
        root = std::filesystem::temp_directory_path()
               / ("vantorix-colour-window-" + std::to_string(::getpid()) + "-"
                  + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears whatever an earlier aborted run with the same name left behind.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "user");
        std::filesystem::create_directories(root / "default");
        // Only the default file is seeded from the data source; the user folder starts empty, so
        // each test begins from the default options.
        std::filesystem::copy_file(std::filesystem::path(VANTORIX_DEFAULT_DATA_SOURCE) / ColourOptionFile::kFileName,
                                   root / "default" / ColourOptionFile::kFileName);
    }
    ~ColorSelectWndTest() override
    {
        // The window goes first, while the skin is still current and its option files still exist.
        window.reset();
        Skin::setCurrent(nullptr);
        std::filesystem::remove_all(root);
    }

    // User folder first, default folder second; each call builds a new value over the same folder.
    ColourOptionFile options() const { return {root / "user", root / "default"}; }

    // Opens a window as the opener does, without its modal loop: the test
    // drives it and reads its result.
    CColorSelectWnd& open(quint32 colour)
    {
        // Assigning the unique_ptr destroys any earlier window, so a test can reopen and see what
        // the previous window saved.
        window = std::make_unique<CColorSelectWnd>(skin, options());
        window->SetColour(colour);
        // With seven-colour mode off, the tests expect its layout to be hidden.
        window->SetSevenColourAvailable(false);
        window->show();
        window->activateWindow();
        // Waiting for activation lets focus changes and typed keys reach the window's fields.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    template <class T = QWidget>
    T* part(const QString& name) const
    {
        // A missing control fails the current test with its name but still returns null to the
        // caller.
        T* control = findControl<T>(window.get(), name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    void click(const QString& name) const { QTest::mouseClick(part<QAbstractButton>(name), Qt::LeftButton); }
    QString edit(const char* name) const { return part<QLineEdit>(QLatin1String(name))->text(); }
    void type(const char* name, const QString& text) const
    {
        auto* field = part<QLineEdit>(QLatin1String(name));
        // Focus and a full selection make typed text replace the field; empty text is entered as a
        // Delete press over the selection.
        field->setFocus();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, text);
    }
    void saveScreenshot(const QString& name) const
    {
        // Saves to <build dir>/<name>.png; a failed grab or write fails the test.
        EXPECT_TRUE(window->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/%1.png")).arg(name)));
    }

    Skin skin{VANTORIX_SKIN_DIR};
    std::filesystem::path root;
    std::unique_ptr<CColorSelectWnd> window;
};

TEST_F(ColorSelectWndTest, OpensOnTheOpenersColourAndOkReturnsItUnchanged)
{
    CColorSelectWnd& w = open(0xFF102030u);
    // 0x10, 0x20 and 0x30 shown in decimal.
    EXPECT_EQ(edit("color_edit_r"), QStringLiteral("16"));
    EXPECT_EQ(edit("color_edit_g"), QStringLiteral("32"));
    EXPECT_EQ(edit("color_edit_b"), QStringLiteral("48"));
    EXPECT_EQ(part<CColorPalletUI>(QStringLiteral("Pallet"))->colour(), 0xFF102030u);
    EXPECT_EQ(w.swatchColour(), 0xFF102030u);
    // The seven-colour option is never offered.
    EXPECT_FALSE(part(QStringLiteral("7color_layout"))->isVisible());
    // Nothing in the file names a target yet: slot 0 is it, as the layout selects it.
    EXPECT_EQ(w.targetSlot(), 0);
    // Preset 4 is what a fresh user folder opens on; the broken-file test expects the same.
    EXPECT_EQ(w.presetIndex(), 4);
    click(QStringLiteral("okbtn"));
    // The OK button sets the Chosen result and keeps the opener's colour.
    EXPECT_EQ(w.result(), CColorSelectWnd::Chosen);
    EXPECT_EQ(w.GetColour(), 0xFF102030u);
}

TEST_F(ColorSelectWndTest, EditsCapAtTheTopAndReadEmptyAsZero)
{
    CColorSelectWnd& w = open(0xFF102030u);
    // 300 exceeds the channel maximum; it is clamped to 255 once red loses focus.
    type("color_edit_r", QStringLiteral("300"));
    type("color_edit_g", QString()); // leaving red commits it
    EXPECT_EQ(edit("color_edit_r"), QStringLiteral("255"));
    EXPECT_EQ(redOf(w.GetColour()), 255);
    part(QStringLiteral("color_edit_b"))->setFocus(); // leaving the emptied green
    EXPECT_EQ(edit("color_edit_g"), QStringLiteral("0"));
    // Red 0xFF, emptied green 0x00 and untouched blue 0x30 give 0xFFFF0030; the edits, swatch and
    // palette must all agree.
    EXPECT_EQ(w.GetColour(), 0xFFFF0030u);
    EXPECT_EQ(w.swatchColour(), 0xFFFF0030u);
    EXPECT_EQ(part<CColorPalletUI>(QStringLiteral("Pallet"))->colour(), 0xFFFF0030u);
    click(QStringLiteral("okbtn"));
    EXPECT_EQ(w.GetColour(), 0xFFFF0030u);
}

TEST_F(ColorSelectWndTest, EmptySlotThenPresetFillsTheSlotAndItIsThereAfterReopening)
{
    {
        CColorSelectWnd& w = open(0xFF000000u);
        // Choosing slot 3 makes it the target while it is still empty.
        click(QStringLiteral("collect_color_option_3"));
        EXPECT_EQ(w.targetSlot(), 3);
        EXPECT_FALSE(w.slotFilled(3));
        // A preset click records preset 8 and fills the target slot with that preset's colour.
        click(QStringLiteral("color_option_8"));
        const quint32 preset = *w.presetColour(8);
        EXPECT_EQ(w.presetIndex(), 8);
        EXPECT_TRUE(w.slotFilled(3));
        EXPECT_EQ(w.slotColour(3), preset);
        EXPECT_EQ(w.swatchColour(), preset);
        EXPECT_EQ(edit("color_edit_b"), QString::number(blueOf(preset)));
        // The other slots and the target that was there from the start stay empty.
        EXPECT_FALSE(w.slotFilled(0));
        // Closing with the later button gives Closed, yet the choices below are already in the
        // user file.
        click(QStringLiteral("laterbtn"));
        EXPECT_EQ(w.result(), CColorSelectWnd::Closed);
    }
    // The user file keeps the selected preset and marks slot 3 as filled through its UserData
    // entry.
    const Json::Value file = readjsonFile(options().userPath());
    EXPECT_EQ(file["coloroptioninfo"]["palletDialogcoloroption_selectitem"].asInt(), 8);
    EXPECT_EQ(file["coloroptioninfo"]["palletDialogcollectcoloroption"][3]["UserData"].asString(), "1");

    // Reopening replaces the first window and reads the saved state back.
    CColorSelectWnd& again = open(0xFF000000u);
    EXPECT_TRUE(again.slotFilled(3));
    EXPECT_EQ(again.slotColour(3), again.presetColour(8));
    // A filled slot's button is styled without a border.
    EXPECT_TRUE(part(QStringLiteral("collect_color_option_3"))->styleSheet().contains(QStringLiteral("border: none")));
    // The file now names a target: the window opens with no slot chosen.
    EXPECT_EQ(again.targetSlot(), CColorSelectWnd::kNoSlot);
    // None of the slot buttons is checked.
    for (int n = 0; n < CColorSelectWnd::kSlotCount; ++n)
        EXPECT_FALSE(part<QAbstractButton>(QStringLiteral("collect_color_option_%1").arg(n))->isChecked()) << n;
    // With no slot chosen a new colour fills none.
    click(QStringLiteral("color_option_0"));
    EXPECT_FALSE(again.slotFilled(0));
}

TEST_F(ColorSelectWndTest, FilledSlotShowsItsColourAndOkReturnsIt)
{
    {
        CColorSelectWnd& w = open(0xFF000000u);
        click(QStringLiteral("collect_color_option_1"));
        type("color_edit_r", QStringLiteral("12"));
        type("color_edit_g", QStringLiteral("34"));
        type("color_edit_b", QStringLiteral("56"));
        // Moving focus back to red commits the blue edit.
        part(QStringLiteral("color_edit_r"))->setFocus();
        // 12, 34 and 56 are 0x0C, 0x22 and 0x38, so slot 1 holds 0xFF0C2238.
        EXPECT_EQ(w.slotColour(1), 0xFF0C2238u);
        click(QStringLiteral("laterbtn"));
    }
    // Opened on white, so after slot 1 is chosen the swatch must show the slot's colour, not the
    // opener's.
    CColorSelectWnd& w = open(0xFFFFFFFFu);
    click(QStringLiteral("collect_color_option_1"));
    EXPECT_EQ(w.swatchColour(), 0xFF0C2238u);
    EXPECT_EQ(edit("color_edit_r"), QStringLiteral("12"));
    EXPECT_EQ(edit("color_edit_g"), QStringLiteral("34"));
    EXPECT_EQ(edit("color_edit_b"), QStringLiteral("56"));
    click(QStringLiteral("okbtn"));
    EXPECT_EQ(w.result(), CColorSelectWnd::Chosen);
    EXPECT_EQ(w.GetColour(), 0xFF0C2238u);
}

TEST_F(ColorSelectWndTest, PaletteFillsTheTargetSlotChosenFromTheStart)
{
    CColorSelectWnd& w = open(0xFF000000u);
    auto* palette = part<CColorPalletUI>(QStringLiteral("Pallet"));
    // With the palette set to pure red, the test expects a click one pixel inside the field's
    // top-left corner to keep red at 255.
    palette->setColour(0xFFFF0000u);
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->fieldRect().topLeft() + QPoint(1, 1));
    const quint32 picked = palette->colour();
    EXPECT_EQ(redOf(picked), 255);
    EXPECT_EQ(w.swatchColour(), picked);
    EXPECT_EQ(edit("color_edit_g"), QString::number(greenOf(picked)));
    // The fresh file's target, slot 0, takes the picked colour.
    EXPECT_TRUE(w.slotFilled(0));
    EXPECT_EQ(w.slotColour(0), picked);
}

TEST_F(ColorSelectWndTest, WindowManagerCloseIsACancelNotTheEndOfTheProgram)
{
    CColorSelectWnd& w = open(0xFF102030u);
    bool quitAsked = false;
    // Records whether the application starts to quit.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quitAsked = true; });
    w.close();
    // Lets the queued close handling run before the checks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), CColorSelectWnd::Closed);
    // A window manager close gives the Closed result and must not end the application.
    EXPECT_FALSE(quitAsked);
}

TEST_F(ColorSelectWndTest, BrokenUserFileOpensOnTheDefaultCopy)
{
    {
        std::ofstream broken(options().userPath(), std::ios::binary);
        // A truncated JSON document that cannot be parsed.
        broken << "{ \"coloroptioninfo\" : { \"palletDialogcollectcoloroption\" : [ {\"color\" : ";
    }
    CColorSelectWnd& w = open(0xFF102030u);
    EXPECT_EQ(w.presetIndex(), 4);
    EXPECT_EQ(w.targetSlot(), 0);
    EXPECT_FALSE(w.slotFilled(0));
    // After opening, the user file reads the same as the default file.
    EXPECT_EQ(readjsonFile(options().userPath()), readjsonFile(options().defaultPath()));
}

TEST_F(ColorSelectWndTest, OnlyOneColourWindowAtATime)
{
    // The opener's file lives in the user's data folder.
    ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    // Starts with a value so that an empty result proves the second call cleared it.
    std::optional<quint32> second = 0u;
    bool secondAsked = false;
    // Polls every 5 ms from inside the first window's modal loop until that window is the visible
    // active modal widget.
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CColorSelectWnd*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before acting so the callback runs its checks only once.
        watcher.stop();
        EXPECT_TRUE(IsColourWindowOpen());
        // A second request while a window is open is expected to return no colour.
        second = ChooseColour(nullptr, 0xFF00FF00u, 96);
        secondAsked = true;
        // Pressing OK ends the first window's modal loop with its unchanged colour.
        QTest::mouseClick(findControl<QAbstractButton>(dialog, QStringLiteral("okbtn")), Qt::LeftButton);
    });
    watcher.start();
    // Blocks in the window's modal loop until the timer callback clicks OK.
    const std::optional<quint32> first = ChooseColour(nullptr, 0xFF102030u, 96);
    EXPECT_TRUE(secondAsked);
    EXPECT_FALSE(second.has_value());
    EXPECT_EQ(first, 0xFF102030u);
    // Once the call returns, no colour window counts as open.
    EXPECT_FALSE(IsColourWindowOpen());
    ::unsetenv("XDG_DATA_HOME");
}

TEST_F(ColorSelectWndTest, Screenshots)
{
    open(0xFF19C3FFu);
    // Fills slot 0 with preset 2 before the first shot.
    click(QStringLiteral("collect_color_option_0"));
    click(QStringLiteral("color_option_2"));
    saveScreenshot(QStringLiteral("screenshot-colour-window"));
    // The English window is destroyed before the Chinese texts load; the reopened window is shot
    // with them.
    window.reset();
    skin.texts().load("lan_cn.xml");
    open(0xFF19C3FFu);
    saveScreenshot(QStringLiteral("screenshot-colour-window-cn"));
}

} // namespace
