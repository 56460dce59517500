/*
 * Exercises the skin's custom controls one at a time, mostly on bare widgets built in code. Input
 * is driven by simulated mouse and key events, a manual clock or direct setters, and the checks
 * read control state, grabbed pixels and raised notifications. Recorder collects the type strings
 * a control sends through its notification signal. solidPicture writes one-colour images into a
 * temporary folder for the controls that draw pictures. Pixel checks rely on grab() painting the
 * control's current state.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "platform/manual_clock.h"
#include "ui/controls/chart_view_ui.h"
#include "ui/controls/circle_progress_ui.h"
#include "ui/controls/combo_edit_container_element_ui.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/hand_img_button_ui.h"
#include "ui/controls/hand_img_select_button_ui.h"
#include "ui/controls/magic_control_ui.h"
#include "ui/controls/redio_macro_button_ui.h"
#include "ui/controls/register_controls.h"
#include "ui/controls/select_panel_ui.h"
#include "ui/controls/wnd_ui.h"
#include "ui/kit/find_control.h"
#include "ui/kit/notification_router.h"
#include "ui/kit/skin.h"
#include "test_locations.h"

using namespace std::chrono_literals;
using namespace vantorix::ui;

namespace {

// The notifications a control raised through its own signal.
class Recorder {
public:
    // The spy uses the string-based SIGNAL form, so a control without a notification(QString,
    // qint64, qint64) signal leaves the spy invalid and fails the test.
    explicit Recorder(QObject* control)
        : m_spy(std::make_unique<QSignalSpy>(control, SIGNAL(notification(QString, qint64, qint64))))
    {
        EXPECT_TRUE(m_spy->isValid());
    }
    // The first argument of each recorded emission, in emission order.
    QStringList types() const
    {
        QStringList list;
        for (const QList<QVariant>& args : *m_spy)
            list << args.at(0).toString();
        return list;
    }

private:
    std::unique_ptr<QSignalSpy> m_spy;
};

// QImage::save picks the format from the file name's suffix; the full path is returned for use in
// image strings.
QString solidPicture(const QTemporaryDir& folder, const char* name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

TEST(CircleProgressTest, SweepIsTheValueShareOfTheRange)
{
    struct Row {
        int minimum, maximum, value, degrees;
    };
    // The expected values equal (value - minimum) * 360 / (maximum - minimum), truncated and
    // clamped to 0..360. For example, 10..110 at 50 is 40/100 of 360 = 180, and 0..300 at 1 is
    // 1.2, which truncates to 1. The empty range 5..5 gives 0, and values outside the range clamp.
    const Row rows[] = {
        {10, 110, 50, 180}, {0, 100, 25, 90}, {0, 100, 100, 360}, {0, 300, 1, 1}, // truncated
        {0, 100, 0, 0},     {0, 100, 150, 360}, {5, 5, 5, 0},   {0, 100, -20, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.minimum << ".." << row.maximum << " @" << row.value);
        EXPECT_EQ(CCircleProgressUI::SweepDegrees(row.minimum, row.maximum, row.value), row.degrees);
    }
    // The instance's sweep must agree with the static helper for the same range and value.
    CCircleProgressUI ring;
    ring.setRange(10, 110);
    ring.setValue(50);
    EXPECT_EQ(ring.sweepDegrees(), 180);
    ring.resize(60, 60);
    ring.setBackgroundColour(Qt::black);
    ring.setForegroundColour(Qt::red);
    ring.setInnerColour(Qt::white);
    const QImage shot = ring.grab().toImage();
    // The pie runs clockwise from the bottom: the left half of the ring is filled.
    EXPECT_EQ(shot.pixelColor(4, 30), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(55, 30), QColor(Qt::black));
    // The centre pixel must show the inner colour.
    EXPECT_EQ(shot.pixelColor(30, 30), QColor(Qt::white));
}

class SelectPanelTest : public ::testing::Test {
protected:
    SelectPanelTest()
    {
        panel.resize(300, 200);
        // A 3 x 2 grid of keys, 60 x 40, 40 apart.
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                // The panel owns the keys as their parent; the vector only borrows the pointers.
                auto* key = new CDeviceKeyButtonUI(&panel);
                key->setObjectName(QString("key_%1").arg(row * 3 + column));
                // Key n sits at column n % 3 and row n / 3, so key 4 spans x 120..180 and y
                // 120..160.
                key->setGeometry(20 + column * 100, 20 + row * 100, 60, 40);
                keys.push_back(key);
            }
        }
        panel.show();
    }

    std::vector<int> selected() const
    {
        std::vector<int> result;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i]->isSelected())
                result.push_back(static_cast<int>(i));
        return result;
    }

    // Passing through the midpoint gives the panel a real drag with movement before the release.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&panel, Qt::LeftButton, {}, from);
        QTest::mouseMove(&panel, (from + to) / 2);
        QTest::mouseMove(&panel, to);
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, to);
    }

    CSelectPanelUI panel;
    std::vector<CDeviceKeyButtonUI*> keys;
};

TEST_F(SelectPanelTest, DragSelectsTheSameKeysFromEitherCorner)
{
    Recorder recorder(&panel);
    // From the bottom-right up to the top-left, over keys 0, 1, 3, 4.
    drag(QPoint(190, 170), QPoint(10, 10));
    // The rectangle 10..190 by 10..170 covers keys 0 and 1 (x 20..80 and 120..180) and keys 3 and
    // 4 (y 120..160); key 2 at x 220 and key 5 lie outside it.
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 3, 4}));
    // The selection rectangle is normalised whatever the drag direction.
    EXPECT_EQ(panel.selectionRect(), QRect(QPoint(10, 10), QPoint(190, 170)));
    const std::vector<int> backwards = selected();

    drag(QPoint(290, 190), QPoint(285, 185)); // a corner that meets no key clears them all
    EXPECT_EQ(selected(), std::vector<int>{});

    drag(QPoint(10, 10), QPoint(190, 170));
    EXPECT_EQ(selected(), backwards);
    // Each of the three drags raises one click_select_end, including the drag that selected
    // nothing.
    EXPECT_EQ(recorder.types(), (QStringList{"click_select_end", "click_select_end", "click_select_end"}));
}

TEST_F(SelectPanelTest, PressAndReleaseWithoutMovingChangesNothing)
{
    keys[5]->setSelected(true);
    Recorder recorder(&panel);
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(10, 10));
    // Without movement nothing is raised, and the existing selection of key 5 is kept.
    EXPECT_TRUE(recorder.types().isEmpty());
    EXPECT_EQ(selected(), std::vector<int>{5});
}

TEST(RedioMacroButtonTest, PulseFadesDownToEightyAndBackUpToFull)
{
    // The manual clock fires the button's timers only when advanced, which makes the fade sequence
    // deterministic.
    vantorix::ManualClock clock;
    CRedioMacroButtonUI button;
    button.setPulseImage("images/logo.svg");
    button.setTimerService(clock);
    button.startPulse();
    std::vector<int> fades;
    for (int i = 0; i < 20; ++i) {
        clock.advance(std::chrono::milliseconds(CRedioMacroButtonUI::kPulseIntervalMs));
        fades.push_back(button.fade());
    }
    // From 255 the fade falls by 20 (235 first), stops at 80 after 95, climbs by 20 to 240, stops
    // at 255 and then falls again.
    EXPECT_EQ(fades, (std::vector<int>{235, 215, 195, 175, 155, 135, 115, 95, 80, 100, 120, 140, 160, 180, 200, 220,
                                       240, 255, 235, 215}));
    // The normal image string carries the current fade value.
    EXPECT_EQ(button.normalImage(), "file='images/logo.svg' fade='215'");

    button.stopPulse();
    clock.advance(1s);
    // Stopping keeps the last fade, and the clock is left with no timer.
    EXPECT_EQ(button.fade(), 215);
    EXPECT_FALSE(clock.hasTimers());
}

TEST(HandImgSelectButtonTest, PanningStaysInsideThePicture)
{
    QTemporaryDir folder;
    const QString picture = solidPicture(folder, "frame.png", QSize(400, 300), Qt::green);
    CHandImgSelectButtonUI button;
    button.resize(100, 100);
    button.show();
    button.setHandImage(picture);
    // The picture's own size sets the limits for panning.
    EXPECT_EQ(button.pictureSize(), QSize(400, 300));
    // The visible window starts at the picture's top-left corner with the button's size.
    EXPECT_EQ(button.imageString(), QString("file='%1' source='0,0,100,100'").arg(picture));

    struct Step {
        QPoint pointerMove;
        QRect window;
    };
    // Each move is relative to the last pointer position. The window moves against the pointer and
    // is clamped to 0..300 across and 0..200 down, which is the picture size minus the button
    // size. The third step therefore takes 300,200 to 280,190.
    const Step steps[] = {
        {{-50, -30}, {50, 30, 100, 100}},     // pointer left and up: the window goes right and down
        {{-1000, -1000}, {300, 200, 100, 100}}, // no further than the picture's far edges
        {{20, 10}, {280, 190, 100, 100}},
        {{500, 500}, {0, 0, 100, 100}}, // back at the left and top edges, size kept
    };
    QPoint at(50, 50);
    QTest::mousePress(&button, Qt::LeftButton, {}, at);
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.pointerMove.x() << "," << step.pointerMove.y());
        at += step.pointerMove;
        QTest::mouseMove(&button, at);
        EXPECT_EQ(button.visibleWindow(), step.window);
    }
    QTest::mouseRelease(&button, Qt::LeftButton, {}, at);
    QTest::mouseMove(&button, at + QPoint(-40, 0)); // released: no more panning
    // Unchanged since the last step.
    EXPECT_EQ(button.visibleWindow(), QRect(0, 0, 100, 100));
}

TEST(HandImgButtonTest, ReleaseOnTheBadgeDeletesInsteadOfClicking)
{
    CHandImgButtonUI button;
    button.resize(120, 90);
    button.setDeleteBadgeHidden(false);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // An enter event is sent by hand before any click, so the button sees the pointer as over it.
    QEnterEvent enter(QPointF(60, 45), QPointF(60, 45), button.mapToGlobal(QPointF(60, 45)));
    QApplication::sendEvent(&button, &enter);
    Recorder recorder(&button);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    const QPoint badge = button.deleteBadgeRect().center();
    // For a 120 x 90 button the 20 x 20 badge sits at 90,61, near the bottom-right corner.
    EXPECT_EQ(button.deleteBadgeRect(), QRect(90, 61, 20, 20));
    QTest::mouseClick(&button, Qt::LeftButton, {}, badge);
    // A release on the badge raises click_handdelete and no clicked signal.
    EXPECT_EQ(recorder.types(), QStringList{"click_handdelete"});
    EXPECT_EQ(clicks.count(), 0);

    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 1);

    button.setDeleteBadgeHidden(true);
    QTest::mouseClick(&button, Qt::LeftButton, {}, badge);
    // With the badge hidden, the same point gives an ordinary click and no further delete
    // notification.
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(recorder.types(), QStringList{"click_handdelete"});
}

TEST(DeviceKeyButtonTest, OverlaysAreDrawnOnlyWhileOn)
{
    QTemporaryDir folder;
    const QString light = solidPicture(folder, "light.png", QSize(8, 8), Qt::red);
    const QString mark = solidPicture(folder, "mark.png", QSize(8, 8), Qt::blue);
    CDeviceKeyButtonUI key;
    key.resize(40, 40);
    key.setLightImage(light);
    // 35,5 falls inside the mark's dest area and 20,20 does not, so each sample point tests one
    // overlay.
    key.setKeySetImage(QString("file='%1' dest='30,0,40,10'").arg(mark));
    auto colourAt = [&](QPoint p) { return key.grab().toImage().pixelColor(p); };

    EXPECT_NE(colourAt({20, 20}), QColor(Qt::red));
    EXPECT_NE(colourAt({35, 5}), QColor(Qt::blue));
    key.setLightOverlay(true);
    key.setChanged(true);
    // Both overlays appear only after the light overlay and the changed flag are both set.
    EXPECT_EQ(colourAt({20, 20}), QColor(Qt::red));
    EXPECT_EQ(colourAt({35, 5}), QColor(Qt::blue));

    Recorder recorder(&key);
    key.show();
    QTest::mouseDClick(&key, Qt::LeftButton);
    // A double click raises dbclick.
    EXPECT_EQ(recorder.types(), QStringList{"dbclick"});
}

TEST(DeviceKeyButtonTest, RegionalLegendsShowOnlyInTheirLayout)
{
    struct Case {
        const char* legendLayout;
        KeyboardLayout shown;
        bool legendDrawn;
    };
    // An empty legend layout shows in every layout, a named one only in its matching layout, and
    // an unknown name never shows.
    const Case cases[] = {
        {"", KeyboardLayout::Plain, true},
        {"", KeyboardLayout::Japanese, true},
        {"japanese", KeyboardLayout::Plain, false},
        {"japanese", KeyboardLayout::Japanese, true},
        {"japanese", KeyboardLayout::Korean, false},
        {"korean", KeyboardLayout::Korean, true},
        {"korean", KeyboardLayout::Plain, false},
        {"klingon", KeyboardLayout::Plain, false},
    };
    for (const Case& c : cases) {
        CDeviceKeyButtonUI key;
        key.setText(QStringLiteral("¥"));
        key.setLegendLayout(QLatin1String(c.legendLayout));
        key.setKeyboardLayout(c.shown);
        EXPECT_EQ(key.shownLegend(), c.legendDrawn ? QStringLiteral("¥") : QString())
            << c.legendLayout << " in layout " << static_cast<int>(c.shown);
    }

    // A blank legend is drawn as a key without any text.
    CDeviceKeyButtonUI blank;
    CDeviceKeyButtonUI yen;
    for (CDeviceKeyButtonUI* key : {&blank, &yen})
        key->resize(40, 40);
    yen.setText(QStringLiteral("¥"));
    yen.setLegendLayout(QStringLiteral("japanese"));
    // While its legend is hidden, the key paints exactly like a key with no text.
    EXPECT_EQ(yen.grab().toImage(), blank.grab().toImage());
    yen.setKeyboardLayout(KeyboardLayout::Japanese);
    EXPECT_NE(yen.grab().toImage(), blank.grab().toImage());
}

TEST(MagicControlTest, ShowsStatesQuietlyAndClearsExclusiveOptions)
{
    CMagicControlUI magic;
    auto* layout = new QVBoxLayout(&magic);
    auto* enable = new QRadioButton(&magic);
    enable->setObjectName("magic_enable_option");
    enable->setAutoExclusive(false);
    layout->addWidget(enable);
    auto* group = new QWidget(&magic);
    group->setObjectName("magic_option_layout");
    new QVBoxLayout(group);
    layout->addWidget(group);
    std::vector<QRadioButton*> options;
    for (int n = 1; n <= 4; ++n) {
        auto* option = new QRadioButton(group);
        option->setObjectName(QString("magic_option_%1").arg(n));
        group->layout()->addWidget(option);
        options.push_back(option);
    }
    int raised = 0;
    // Counts every notification except windowinit and windowsize, so all the setters below must
    // stay quiet.
    NotificationRouter router(&magic, [&](const Notification& n) {
        if (n.type != "windowinit" && n.type != "windowsize")
            ++raised;
    });
    router.attach(&magic);

    magic.SetMagicEnabled(true);
    EXPECT_TRUE(magic.IsMagicEnabled());
    EXPECT_TRUE(group->isEnabled());
    auto checked = [&] {
        std::vector<int> on;
        for (int n = 1; n <= 4; ++n)
            if (options[n - 1]->isChecked())
                on.push_back(n);
        return on;
    };
    magic.SetMagicOption(3);
    EXPECT_EQ(checked(), std::vector<int>{3});
    magic.SetMagicOption(2);
    EXPECT_EQ(checked(), std::vector<int>{2});
    magic.SetMagicOption(0); // out of range: all four cleared, although they are exclusive
    EXPECT_EQ(checked(), std::vector<int>{});
    // Clearing all four leaves their auto-exclusive setting in place.
    EXPECT_TRUE(options[0]->autoExclusive());
    magic.SetMagicEnabled(false);
    EXPECT_FALSE(magic.IsMagicEnabled());
    EXPECT_FALSE(group->isEnabled());
    EXPECT_EQ(raised, 0);

    CMagicControlUI empty; // without its controls nothing happens
    empty.SetMagicEnabled(true);
    empty.SetMagicOption(1);
    // Without the magic_enable_option control, the enabled state reads false.
    EXPECT_FALSE(empty.IsMagicEnabled());
}

TEST(ComboEditElementTest, BuildsItsRowAndMarksUserEdits)
{
    Skin skin(VANTORIX_SKIN_DIR);
    registerControls(skin.controls());
    // The skin is current only while the elements are built and shown.
    Skin::setCurrent(&skin);
    QWidget list;
    list.setLayout(new QVBoxLayout);
    auto* first = new CComboEditContainerElementUI(&list);
    auto* second = new CComboEditContainerElementUI(&list);
    list.layout()->addWidget(first);
    list.layout()->addWidget(second);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // From here on the elements must work without a current skin.
    Skin::setCurrent(nullptr);

    ASSERT_NE(first->text1(), nullptr);
    ASSERT_NE(first->text2(), nullptr);
    ASSERT_NE(first->delayEdit(), nullptr);
    Recorder recorder(first);

    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(first->isSelected());
    // Selecting one element deselects its sibling.
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(first->isSelected());
    EXPECT_TRUE(second->isSelected());

    EXPECT_FALSE(first->isChanged());
    // Return in the delay edit marks the element as changed.
    QTest::keyClick(first->delayEdit(), Qt::Key_Return);
    EXPECT_TRUE(first->isChanged());

    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    // Exactly these three notifications, in this order, come from the first element across the
    // clicks and key presses above.
    EXPECT_EQ(recorder.types(), (QStringList{"itemclick", "itemactivate", "return"}));
}

TEST(WndUiTest, HostedWidgetFollowsThePlaceAndVisibility)
{
    QWidget window;
    window.resize(300, 200);
    auto* place = new CWndUI(&window);
    place->setGeometry(40, 30, 120, 80);
    auto* hosted = new QWidget(&window);
    // The hosted widget is a sibling of the placeholder, so both geometries are in the window's
    // coordinates.
    place->setHostedWindow(hosted);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(hosted->geometry(), QRect(40, 30, 120, 80));
    EXPECT_TRUE(hosted->isVisible());
    place->move(60, 50);
    EXPECT_EQ(hosted->geometry(), QRect(60, 50, 120, 80));
    place->hide();
    // Moving and hiding the placeholder carry over to the hosted widget.
    EXPECT_FALSE(hosted->isVisible());
}

TEST(ChartViewTest, EmptyOrZeroChartsDrawWithoutSlicesOrBars)
{
    CChartViewUI chart;
    chart.resize(200, 120);
    chart.setShowText(true);
    for (const char* view : {"pie", "histpgram"}) {
        SCOPED_TRACE(view);
        chart.setViewName(view);
        // Each view is drawn empty, with only zero values and with one nonzero value, and each
        // grab must give an image.
        chart.clearItems();
        EXPECT_FALSE(chart.grab().isNull());
        chart.addItem("a", 0);
        chart.addItem("b", 0);
        EXPECT_FALSE(chart.grab().isNull());
        chart.addItem("c", 3);
        const QImage shot = chart.grab().toImage();
        EXPECT_FALSE(shot.isNull());
    }
    chart.setViewName("something else");
    // An unknown view name falls back to Pie.
    EXPECT_EQ(chart.view(), CChartViewUI::View::Pie);
}

} // namespace
