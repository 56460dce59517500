/*
 * Tests how the main window applies skin choices: the picture or colour the backdrop shows, the
 * root's style sheet, and the [SKINIMAGE] section of main.ini. The fixture creates a simulated
 * backend, a private XDG_DATA_HOME and the skin once. start() can be called again to replace the
 * window with a new one on the same folder, which is how the tests check that a stored choice
 * comes back. Choices are made by routing a click on "skinbtn" to open the CSkinFrame and clicking
 * its buttons, or by writing lines with storeSkin before start(). Screenshots are saved in the
 * build folder.
 */
#include "app/skin_binding.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QPainter>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/main_wnd.h"
#include "platform/settings_store.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/kit/skin_backdrop.h"
#include "test_locations.h"

namespace vantorix {
namespace {

// The main window with the keyboard attached and a data folder of its own,
// so that main.ini starts empty and each window can be started again on it.
class SkinBindingTest : public ::testing::Test {
protected:
    // mkdtemp replaces the XXXXXX in place and creates the folder; if it fails, data stays empty.
    SkinBindingTest() : sim(sim::SimulatedBackend::create("kb-b", nullptr, sim::ReportLog::Keep))
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-skin-binding-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            data = pattern;
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        skin = std::make_unique<ui::Skin>(QString::fromUtf8(VANTORIX_SKIN_DIR));
        // The skin is made current, and its controls, English texts and style sheet are installed,
        // before any window is built.
        ui::Skin::setCurrent(skin.get());
        ui::registerControls(skin->controls());
        skin->texts().load(QStringLiteral("lan_en.xml"));
        qApp->setStyleSheet(skin->styleSheet());
    }
    ~SkinBindingTest() override
    {
        // The window goes first, while the skin it was built from is still current; remove_all
        // takes an error_code so cleanup does not throw.
        window.reset();
        ui::Skin::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }

    void start()
    {
        // The old window is destroyed before the new one is built, so the new one reads main.ini
        // as the old one left it.
        window.reset();
        app::MainWndOptions options;
        options.simulated = true;
        options.startHidden = false;
        // A 5 ms discovery interval makes the simulated keyboard show up quickly.
        options.discoveryInterval = std::chrono::milliseconds(5);
        // The notification area is reported as absent for every window these tests build.
        options.notificationArea = [] { return false; };
        window = std::make_unique<app::CMainWnd>(*skin, *sim, options);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The window takes its final size and place once after start-up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == app::CMainWnd::kDesignSize; }, 5000));
        // A short wait lets events queued during start-up run before the test goes on.
        QTest::qWait(10);
    }

    // main.ini lives at <data>/Vantorix/main.ini.
    std::filesystem::path mainIni() const { return data / "Vantorix" / "main.ini"; }
    void storeSkin(const std::string& lines)
    {
        std::filesystem::create_directories(mainIni().parent_path());
        // Replaces any earlier file with the section header followed by the given lines; the
        // temporary stream is closed at the end of the statement, before start() reads the file.
        std::ofstream(mainIni()) << "[SKINIMAGE]\n" << lines;
    }

    ui::SkinBackdrop& backdrop() { return *window->skins().backdrop(); }
    QWidget* root() { return ui::findControl(window.get(), QStringLiteral("root")); }

    ui::CSkinFrame* openFrame()
    {
        // The same route that opens the frame also closes it; this returns null when no frame is
        // open afterwards.
        window->route({QStringLiteral("click"), QStringLiteral("skinbtn")});
        ui::CSkinFrame* frame = window->skins().skinFrame();
        if (frame) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        }
        return frame;
    }
    static void click(ui::CSkinFrame* frame, const QString& name, int n = 0)
    {
        // Finds buttons by object name and clicks the n-th; the assertion fails the test when
        // fewer than n+1 exist.
        const auto found = frame->findChildren<QAbstractButton*>(name);
        ASSERT_LT(n, found.size()) << name.toStdString();
        QTest::mouseClick(found[n], Qt::LeftButton);
    }

    // The window with the frame open over it, as the user sees both.
    QImage pictureWithFrame(ui::CSkinFrame* frame)
    {
        QImage picture = window->grab().toImage();
        QPainter painter(&picture);
        // The frame is a window of its own, so its grab is painted over the window's grab at the
        // frame's global position mapped into window coordinates.
        painter.drawPixmap(window->mapFromGlobal(frame->pos()), frame->grab());
        return picture;
    }
    void waitForKeyboardPage()
    {
        // Waits until at least one device is known, then 50 ms more so its page is built before a
        // screenshot.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->deviceManager().devices().empty(); }, 5000));
        QTest::qWait(50);
    }

    std::unique_ptr<sim::SimulatedBackend> sim;
    std::filesystem::path data;
    std::unique_ptr<ui::Skin> skin;
    std::unique_ptr<app::CMainWnd> window;
};

TEST_F(SkinBindingTest, FirstStartShowsTheDefaultBackgroundAndTheWindowsOwnSurfaces)
{
    start();
    ASSERT_NE(window->skins().backdrop(), nullptr);
    EXPECT_EQ(backdrop().imagePath(), QStringLiteral("common/background.png"));
    EXPECT_TRUE(backdrop().hasPicture());
    EXPECT_TRUE(root()->styleSheet().isEmpty());
    // No choice has been made yet, so nothing has been written.
    EXPECT_FALSE(std::filesystem::exists(mainIni()));
}

TEST_F(SkinBindingTest, SkinButtonOpensTheFrameUnderItAndAgainClosesIt)
{
    start();
    auto* button = ui::findControl<QAbstractButton>(window.get(), QStringLiteral("skinbtn"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->toolTip().isEmpty());
    ui::CSkinFrame* frame = openFrame();
    ASSERT_NE(frame, nullptr);
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
    // The frame's top-right corner sits on the button's bottom-right corner, in global
    // coordinates.
    EXPECT_EQ(QPoint(frame->x() + frame->width(), frame->y()), corner);
    window->route({QStringLiteral("click"), QStringLiteral("skinbtn")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->skins().skinFrame() == nullptr; }, 2000));
}

TEST_F(SkinBindingTest, ChoicesInTheFrameRepaintTheRootAndComeBackAtTheNextStart)
{
    start();
    waitForKeyboardPage();
    ui::CSkinFrame* frame = openFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(pictureWithFrame(frame).save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-skin-frame.png"))));

    // Choosing the first picture stores FLAGS=1 with that picture, clears the colour (alpha 0) and
    // gives the root a style sheet.
    click(frame, QStringLiteral("skin_image_btn"), 0);
    EXPECT_EQ(backdrop().imagePath(), QStringLiteral("images/backgrounds/nebula.png"));
    EXPECT_EQ(backdrop().colour().alpha(), 0);
    EXPECT_FALSE(root()->styleSheet().isEmpty());
    EXPECT_EQ(SettingsStore(mainIni()).value("SKINIMAGE", "FLAGS"), "1");
    EXPECT_EQ(SettingsStore(mainIni()).value("SKINIMAGE", "IMAGE"), "images/backgrounds/nebula.png");
    QTest::qWait(20);
    ASSERT_TRUE(window->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-skin-image.png"))));

    // The rebuilt window reads main.ini and shows the stored picture again.
    start();
    EXPECT_EQ(backdrop().imagePath(), QStringLiteral("images/backgrounds/nebula.png"));
    EXPECT_TRUE(backdrop().hasPicture());

    frame = openFrame();
    ASSERT_NE(frame, nullptr);
    // skin_color switches the frame to its colours, and the second colour button is then chosen; a
    // colour replaces the picture.
    click(frame, QStringLiteral("skin_color"));
    ASSERT_TRUE(pictureWithFrame(frame).save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-skin-frame-colours.png"))));
    click(frame, QStringLiteral("skin_color_btn"), 1);
    EXPECT_EQ(backdrop().colour(), QColor::fromRgba(0xFF2D1B3D));
    EXPECT_FALSE(backdrop().hasPicture());
    waitForKeyboardPage();
    ASSERT_TRUE(window->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-skin-colour.png"))));

    start();
    // The colour survives a restart as well.
    EXPECT_EQ(backdrop().colour(), QColor::fromRgba(0xFF2D1B3D));

    frame = openFrame();
    ASSERT_NE(frame, nullptr);
    // Reset brings back the default picture with no colour and an empty root style sheet, and the
    // restart after it shows the same.
    click(frame, QStringLiteral("skin_reset"));
    EXPECT_EQ(backdrop().imagePath(), QStringLiteral("common/background.png"));
    EXPECT_EQ(backdrop().colour().alpha(), 0);
    EXPECT_TRUE(root()->styleSheet().isEmpty());
    start();
    EXPECT_EQ(backdrop().imagePath(), QStringLiteral("common/background.png"));
    EXPECT_EQ(backdrop().colour().alpha(), 0);
}

TEST_F(SkinBindingTest, AStoredPictureThatCannotBeShownGivesWayToTheDefault)
{
    std::filesystem::create_directories(data / "pictures");
    std::ofstream(data / "pictures" / "not-a-picture.png") << "<html>not a picture</html>";
    const std::string absent = (data / "pictures" / "gone.png").string();
    const std::string bogus = (data / "pictures" / "not-a-picture.png").string();
    // A PNG header in front of a file far larger than any picture (sparse:
    // it takes no room on the disk), which must not be read whole.
    const std::filesystem::path huge = data / "pictures" / "huge.png";
    std::filesystem::copy_file((std::string(VANTORIX_SKIN_DIR) + "/images/backgrounds/nebula.png"), huge);
    // The copy keeps the PNG header and is extended to 1 << 30 bytes (1 GiB); the extension holds
    // no data on disk.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    struct Case {
        const char* what;
        std::string lines;
    };
    // Each case stores a value that cannot be shown: a missing file, a file that is no picture, an
    // oversized file, a path out of the skin, a malformed colour, or no picture at all.
    const Case cases[] = {
        {"missing own picture", "FLAGS=1\nIMAGE=" + absent + "\n"},
        {"own file that is no picture", "FLAGS=1\nIMAGE=" + bogus + "\n"},
        {"own file far too large", "FLAGS=1\nIMAGE=" + huge.string() + "\n"},
        {"skin name leading out of the skin", "FLAGS=1\nIMAGE=../../etc/passwd\n"},
        {"colour that is no colour", "FLAGS=0\nIMAGE=common/background.png\nCOLOR=#zz\n"},
        {"nothing stored", "FLAGS=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeSkin(c.lines);
        start();
        // Every case falls back to the default picture with no colour.
        EXPECT_EQ(backdrop().imagePath(), QStringLiteral("common/background.png"));
        EXPECT_TRUE(backdrop().hasPicture());
        EXPECT_EQ(backdrop().colour().alpha(), 0);
    }
}

} // namespace
} // namespace vantorix
