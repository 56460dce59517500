/*
 * Tests the screen drawing window and the keyboard's screen tab. The ScreenWnd tests check that
 * the window and cell size follow the frame's size and the display scale. The fixture makes the
 * simulated "kb-b" screen 80 by 40 through its device-info bytes, builds the keyboard and its
 * page, and replaces every dialog with a lambda. Those lambdas answer from fixture fields and note
 * each message key in m_told. The tests draw with synthetic mouse strokes and click buttons by
 * object name. They wait with idle() for the tab's and the page's jobs, then check the device's
 * current frame, the thumbnails and the simulated firmware areas.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "devicelink/device_info.h"
#include "devicelink/keyboard_settings_record.h"
#include "devices/quillon_keyboard_device.h"
#include "platform/manual_clock.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/keyboard_screen_view.h"
#include "ui/pages/screen_view_control_ui.h"
#include "ui/windows/screen_wnd.h"
#include "test_locations.h"

using namespace std::chrono_literals;
using namespace vantorix;
using namespace vantorix::ui;

namespace {

constexpr int kKbBSlot = 2; // the keyboard with the colour screen
constexpr int kKeyboardXmlRow = 1;

// Each row pairs a screen size with the window size and cell it should get: 80 by 40 gets 6-pixel
// cells, giving 480 by 240, while the two larger screens get 2-pixel cells.
TEST(ScreenWnd, WindowSizeFollowsTheScreen)
{
    struct Row {
        int width;
        int height;
        QSize window;
        int cell;
    };
    const Row rows[] = {
        {80, 40, {480, 240}, 6},
        {128, 64, {256, 128}, 2},
        {160, 80, {320, 160}, 2},
    };
    for (const Row& row : rows) {
        ScreenWnd window;
        window.load(ScreenFrame(row.width, row.height));
        EXPECT_EQ(window.size(), row.window) << row.width << "x" << row.height;
        EXPECT_EQ(window.cellSize(), row.cell) << row.width << "x" << row.height;
    }
}

// 110 is not a supported scale, so the window keeps the 96 sizes. At 192 the cell doubles from 6
// to 12, giving 960 by 480.
TEST(ScreenWnd, UnsupportedScaleIsTakenAs96)
{
    ScreenWnd window;
    window.load(ScreenFrame(80, 40));
    window.setScale(110);
    EXPECT_EQ(window.scale(), 96);
    EXPECT_EQ(window.size(), QSize(480, 240));
    window.setScale(192);
    EXPECT_EQ(window.size(), QSize(960, 480));
    EXPECT_EQ(window.cellSize(), 12);
}

// A keyboard page over the simulated screen keyboard (80 x 40), its Screen
// tab shown, with stand-ins for the boxes and dialogs.
class KeyboardScreenViewTest : public ::testing::Test {
protected:
    KeyboardScreenViewTest()
    {
        Skin::setCurrent(&skin);
        registerControls(skin.controls());
        skin.texts().load(QStringLiteral("lan_en.xml"));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "keyboard");
        sim::FirmwareModel& firmware = *sim->firmware("kb-b");
        // The screen size is set in the firmware before the keyboard attaches, so the device sees
        // an 80 by 40 screen.
        firmware.setDeviceInfoByte(device_info::kScreenWidthAt, 80);
        firmware.setDeviceInfoByte(device_info::kScreenHeightAt, 40);
        m_timings.endConfigPause = 0ms;
        // Short, but long enough that the window is seen going on meanwhile.
        m_timings.screenFirstPiecePause = 200ms;

        m_keyboard = MakeDevice<CQuillonKeyboardDevice>(DeviceServices{*sim, clock, m_timings});
        m_keyboard->setKindName("keyboard");
        m_keyboard->setKeyCount(170);
        m_keyboard->setLedCount(170);
        m_keyboard->setDataFolder(m_root / "keyboard");
        m_keyboard->setDefaultDataFolder(m_root / "default");
        m_keyboard->setPageLayoutFile(std::string(DeviceCatalogue::xmlRow(kKeyboardXmlRow)->pageLayoutFile));
        m_keyboard->setIdentity(DeviceIdentity::fromRow(*DeviceCatalogue::matchRow(kKbBSlot)));
        EXPECT_TRUE(m_keyboard->channel().Attach(*sim->commandPath("kb-b"), kSelectWired));
        EXPECT_TRUE(m_keyboard->ReadKeyTables());
        m_page = std::make_unique<DevicePageView>(skin, *m_keyboard);
        m_page->setAttribute(Qt::WA_StyledBackground);
        m_page->setStyleSheet(skin.styleSheet() + QStringLiteral(" vantorix--ui--DevicePageView { background: #0f1115; }"));
        m_page->resize(900, 620);
        // Each lambda reads its fixture field when called, so a test sets m_file or m_colour
        // before the click that opens the dialog.
        ScreenViewDialogs dialogs;
        dialogs.ask = [this](const QString&) { return m_answer; };
        dialogs.tell = [this](const QString& key) { m_told.push_back(key); };
        dialogs.openFile = [this](const QString&) { return m_file; };
        dialogs.saveFile = [this](const QString&) { return m_file; };
        dialogs.chooseColour = [this](std::uint32_t) { return m_colour; };
        view().setDialogs(dialogs);
        // The tip is set to the Screen page before refresh, and the drawing window is opened
        // before the page is shown.
        m_keyboard->UpdateTip(FunctionPage::Screen);
        m_page->refresh();
        view().showDrawingWindow();
        m_page->show();
        EXPECT_TRUE(idle());
    }
    ~KeyboardScreenViewTest() override
    {
        m_page.reset();
        m_keyboard.reset();
        std::filesystem::remove_all(m_root);
        Skin::setCurrent(nullptr);
    }

    KeyboardScreenView& view() const { return *m_page->keyboardScreen(); }
    ScreenWnd& drawing() const { return *view().drawingWindow(); }
    template <class T = QWidget>
    T* control(const char* name) const
    {
        T* found = findControl<T>(m_page.get(), QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Runs the UI thread until the tab's and the page's jobs are done (bounded).
    bool idle()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while ((view().busy() || m_page->writes().busy()) && elapsed.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
        return !view().busy() && !m_page->writes().busy();
    }
    void click(const char* name)
    {
        QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton);
    }
    // A stroke from cell `from` to cell `to` along the row.
    void stroke(CanvasCell from, CanvasCell to)
    {
        const int cell = drawing().cellSize();
        auto centre = [cell](CanvasCell c) { return QPoint(c.column * cell + cell / 2, c.row * cell + cell / 2); };
        QTest::mousePress(&drawing(), Qt::LeftButton, {}, centre(from));
        for (int column = from.column + 1; column <= to.column; ++column) {
            QMouseEvent move(QEvent::MouseMove, centre({from.row, column}), drawing().mapToGlobal(centre({from.row, column})),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&drawing(), &move);
        }
        QTest::mouseRelease(&drawing(), Qt::LeftButton, {}, centre(to));
    }
    void save(const QString& name)
    {
        // Pending events, such as a change of texts, are handled before the grab.
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_page->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/%1.png")).arg(name)));
    }

    Skin skin{QString::fromUtf8(VANTORIX_SKIN_DIR)};
    ManualClock clock;
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("kb-b");
    CommandTimings m_timings;
    std::filesystem::path m_root =
        std::filesystem::temp_directory_path() / ("vantorix-screen-view-test-" + std::to_string(::getpid()));
    std::unique_ptr<CQuillonKeyboardDevice, DeviceDeleter> m_keyboard;
    std::unique_ptr<DevicePageView> m_page;
    // Answer returned by the ask dialog.
    bool m_answer = false;
    std::vector<QString> m_told;
    // An empty m_file or m_colour is what the dialog returns, as a closed dialog would.
    std::optional<std::filesystem::path> m_file;
    std::optional<std::uint32_t> m_colour;
};

TEST_F(KeyboardScreenViewTest, StrokesReachTheFrameAndItsThumbnail)
{
    // A new tab starts with one frame and one thumbnail.
    ASSERT_EQ(view().thumbnails().size(), 1u);
    EXPECT_EQ(drawing().size(), QSize(480, 240));
    QSignalSpy started(&drawing(), &ScreenWnd::strokeStarted);
    QSignalSpy ended(&drawing(), &ScreenWnd::strokeEnded);
    EXPECT_FALSE(control<QAbstractButton>("screen_undo_btn")->isEnabled());
    stroke({2, 2}, {2, 6});
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(control<QAbstractButton>("screen_undo_btn")->isEnabled());
    // Columns 2 to 6 are drawn in both the device's frame and the thumbnail, and column 7, past
    // the stroke's end, is not.
    for (int column = 2; column <= 6; ++column) {
        EXPECT_TRUE(m_keyboard->screen().currentFrame().cell(2, column).drawn) << column;
        EXPECT_TRUE(view().thumbnails()[0]->frame().cell(2, column).drawn) << column;
    }
    EXPECT_FALSE(m_keyboard->screen().currentFrame().cell(2, 7).drawn);
}

TEST_F(KeyboardScreenViewTest, UndoTakesBackTheLastStrokeOnly)
{
    stroke({1, 1}, {1, 3});
    const ScreenFrame afterFirst = m_keyboard->screen().currentFrame();
    stroke({5, 1}, {5, 3});
    click("screen_undo_btn");
    // Undo restores the frame as it was after the first stroke, and the thumbnail follows.
    EXPECT_TRUE(m_keyboard->screen().currentFrame().sameCells(afterFirst));
    EXPECT_TRUE(view().thumbnails()[0]->frame().sameCells(afterFirst));
    // Only one step is kept: after one undo the button is off.
    EXPECT_FALSE(control<QAbstractButton>("screen_undo_btn")->isEnabled());
    view().undo(); // a second undo does nothing
    EXPECT_TRUE(m_keyboard->screen().currentFrame().sameCells(afterFirst));
}

TEST_F(KeyboardScreenViewTest, ColoursFromTheColourWindow)
{
    m_colour = 0x102030;
    click("Pen_Color_Opation");
    stroke({0, 0}, {0, 0});
    // 0x102030 is split byte by byte into red 0x10, green 0x20 and blue 0x30.
    EXPECT_EQ(m_keyboard->screen().currentFrame().cell(0, 0).colour, (PixelColour{0x10, 0x20, 0x30}));
    m_colour = 0x000080;
    click("Bkground_Color_Opation");
    // The background colour changes only undrawn cells; cell (0, 0), drawn with the pen, keeps its
    // colour.
    const ScreenFrame frame = m_keyboard->screen().currentFrame();
    EXPECT_EQ(frame.cell(0, 0).colour, (PixelColour{0x10, 0x20, 0x30})); // drawn: kept
    EXPECT_EQ(frame.cell(3, 3).colour, (PixelColour{0, 0, 0x80}));
    EXPECT_EQ(view().thumbnails()[0]->frame().cell(3, 3).colour, (PixelColour{0, 0, 0x80}));
    m_colour.reset(); // the window closed: nothing changes
    click("Pen_Color_Opation");
    EXPECT_EQ(m_keyboard->screen().currentFrame().pen(), (PixelColour{0x10, 0x20, 0x30}));
}

TEST_F(KeyboardScreenViewTest, FramesAddedSelectedAndDeleted)
{
    click("add_frame_btn");
    click("add_frame_btn");
    ASSERT_EQ(view().thumbnails().size(), 3u);
    // Thumbnails are named frame_option_ followed by their zero-based index.
    EXPECT_EQ(view().thumbnails()[2]->objectName(), QStringLiteral("frame_option_2"));
    EXPECT_EQ(control<QLabel>("frame_count_label")->text(), QStringLiteral("Frames: 3"));
    // Clicking a thumbnail makes its frame the device's current frame and checks that thumbnail.
    QTest::mouseClick(view().thumbnails()[1], Qt::LeftButton);
    EXPECT_EQ(m_keyboard->screen().currentIndex(), 1u);
    EXPECT_TRUE(view().thumbnails()[1]->isChecked());
    click("delete_frame_btn");
    ASSERT_TRUE(idle());
    EXPECT_EQ(view().thumbnails().size(), 2u);
    click("delete_all_frame_btn");
    ASSERT_TRUE(idle());
    // Once only one frame is left it cannot be deleted; the single key in m_told is the refusal,
    // so the earlier deletes told nothing.
    click("delete_frame_btn"); // the last frame stays
    ASSERT_TRUE(idle());
    EXPECT_EQ(view().thumbnails().size(), 1u);
    EXPECT_EQ(m_told, (std::vector<QString>{QStringLiteral("delete_erro_text")}));
}

TEST_F(KeyboardScreenViewTest, PictureImportAndItsRefusal)
{
    const std::filesystem::path picture = m_root / "p.png";
    // OpenCV colours are BGR, so Scalar(0, 0, 255) is red. The picture has 40 rows and 80 columns,
    // the screen's size.
    ASSERT_TRUE(cv::imwrite(picture.string(), cv::Mat(40, 80, CV_8UC3, cv::Scalar(0, 0, 255))));
    m_file = picture;
    click("import_pictrue_btn");
    ASSERT_TRUE(idle());
    EXPECT_EQ(view().thumbnails()[0]->frame().cell(10, 10), (ScreenCell{{255, 0, 0}, true}));
    EXPECT_EQ(drawing().frame().cell(10, 10), (ScreenCell{{255, 0, 0}, true}));

    // A file named .png that holds text is refused with import_erro_text, and the frame keeps the
    // earlier picture.
    std::ofstream(m_root / "bad.png") << "no picture";
    m_file = m_root / "bad.png";
    click("import_pictrue_btn");
    ASSERT_TRUE(idle());
    EXPECT_EQ(m_told, (std::vector<QString>{QStringLiteral("import_erro_text")}));
    EXPECT_EQ(view().thumbnails()[0]->frame().cell(10, 10), (ScreenCell{{255, 0, 0}, true}));
}

TEST_F(KeyboardScreenViewTest, UploadShowsProgressWhileTheWindowGoesOn)
{
    stroke({0, 0}, {0, 9});
    // The upload option switches the tab's stack to page 1.
    click("uploading_option");
    EXPECT_EQ(control<QStackedWidget>("screen_function_switch")->currentIndex(), 1);
    int ticks = 0;
    QTimer ticker;
    // The ticker counts 20 ms timeouts. Five or more show the event loop kept running for at least
    // 100 ms of the 200 ms first-piece pause.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    std::vector<int> progress;
    QProgressBar* bar = control<QProgressBar>("upload_progress");
    bool shot = false;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        progress.push_back(value);
        // The display part way through, as the user sees it.
        if (!shot && value >= 300 && value < 1000) {
            shot = true;
            // Grabbed at once: handling events now would run the upload's end.
            EXPECT_TRUE(m_page->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-screen-upload-progress-en.png"))));
        }
    });
    click("uploading_frame_btn");
    EXPECT_TRUE(control<QLabel>("uploading_tip")->isVisibleTo(m_page.get()));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(shot);
    EXPECT_TRUE(m_told.empty());
    // The window kept running its timers through the pause after the first piece.
    EXPECT_GE(ticks, 5);
    ASSERT_GE(progress.size(), 3u);
    // Progress never goes down and ends at 1000.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1000);
    EXPECT_FALSE(control<QLabel>("uploading_tip")->isVisibleTo(m_page.get()));
    // The stroke's cells, black on white, in the keyboard's first slot.
    const std::vector<std::uint8_t> memory = sim->firmware("kb-b")->area(sim::FirmwareArea::Screen);
    // Two bytes per cell: the stroke's cells 0 to 9 are 0x00, and cell 10 starts at byte 20 with
    // 0xFF.
    EXPECT_EQ(memory[0], 0x00);
    EXPECT_EQ(memory[1], 0x00);
    EXPECT_EQ(memory[20], 0xFF); // cell (0, 10): background
    EXPECT_EQ(memory[21], 0xFF);
}

TEST_F(KeyboardScreenViewTest, FailedUploadIsTold)
{
    // With the receiver interface selected, the upload fails and only upload_erro_text is told.
    m_keyboard->channel().SelectInterface(kSelectReceiver);
    click("uploading_all_frame_btn");
    ASSERT_TRUE(idle());
    EXPECT_EQ(m_told, (std::vector<QString>{QStringLiteral("upload_erro_text")}));
}

TEST_F(KeyboardScreenViewTest, Screenshots)
{
    click("add_frame_btn");
    click("add_frame_btn");
    QTest::mouseClick(view().thumbnails()[1], Qt::LeftButton);
    m_colour = 0xE0202A;
    click("Pen_Color_Opation");
    // Six strokes on rows 8 to 28 of the second frame, columns 10 to 60, in the pen colour set
    // just above.
    for (int row = 8; row < 32; row += 4)
        stroke({row, 10}, {row, 60});
    QTest::mouseClick(view().thumbnails()[2], Qt::LeftButton);
    m_colour = 0x20C0F0;
    click("Pen_Color_Opation");
    m_colour = 0x101828;
    click("Bkground_Color_Opation");
    stroke({20, 5}, {20, 70});
    stroke({24, 5}, {24, 70});
    save(QStringLiteral("screenshot-screen-tab-en"));
    // The Chinese texts are loaded before the second grab; save processes events first so the
    // widgets show them.
    skin.texts().load(QStringLiteral("lan_cn.xml"));
    save(QStringLiteral("screenshot-screen-tab-cn"));
    click("uploading_option");
    save(QStringLiteral("screenshot-screen-upload-cn"));
}

TEST_F(KeyboardScreenViewTest, IntervalFieldGoesToTheRecordWhenLeft)
{
    struct Row {
        const char* text;
        const char* shown;
        int interval;
    };
    // "30" becomes 60 and an empty field becomes 100, while 250 is kept. The field shows the value
    // that was stored.
    const Row rows[] = {{"30", "60", 60}, {"", "100", 100}, {"250", "250", 250}};
    for (const Row& row : rows) {
        auto* field = control<QLineEdit>("frame_interval_time_edit");
        field->setText(QString::fromLatin1(row.text));
        // setText does not emit editingFinished, so it is emitted by hand, as leaving the field
        // would.
        emit field->editingFinished();
        ASSERT_TRUE(idle());
        EXPECT_EQ(field->text(), QString::fromLatin1(row.shown));
        EXPECT_EQ(m_keyboard->frameInterval(), row.interval);
        const std::vector<std::uint8_t> settings = sim->firmware("kb-b")->area(sim::FirmwareArea::Settings);
        // The interval is stored little-endian in two bytes, so 250 is 0xFA then 0x00.
        EXPECT_EQ(settings[keyboard_record::kFrameIntervalAt] | settings[keyboard_record::kFrameIntervalAt + 1] << 8,
                  row.interval)
            << row.text;
    }
}

TEST_F(KeyboardScreenViewTest, ModeComboShowsTheOtherList)
{
    click("add_frame_btn");
    ASSERT_EQ(view().thumbnails().size(), 2u);
    // Mode 1 switches to the other frame list, which is empty, so the tab shows one blank frame in
    // place of the two.
    control<QComboBox>("screen_mode_combo_Select")->setCurrentIndex(1);
    ASSERT_TRUE(idle());
    EXPECT_EQ(m_keyboard->screen().mode(), 1);
    EXPECT_EQ(view().thumbnails().size(), 1u); // list 2 is empty: one blank frame
}

} // namespace
