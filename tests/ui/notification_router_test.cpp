/*
 * Drives real Qt widgets through a NotificationRouter and checks the list of notifications its
 * callback receives, recorded as type, sender object name and wParam. Each test builds named
 * controls in the fixture's window, attaches the router and shows the window through
 * attachAndShow, then simulates user input with QTest and compares what was recorded. withoutFocus
 * drops focus and resize notifications from tests that are about something else. The tests expect
 * nothing from values set by the program, from unnamed controls, or from the controls of an owned
 * dialog.
 */
#include "ui/kit/notification_router.h"

#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ui/controls/select_panel_ui.h"

using vantorix::ui::Notification;
using vantorix::ui::NotificationRouter;

namespace {

// Keeps only the three notification fields the tests compare; the defaulted == lets EXPECT_EQ
// compare whole vectors element by element.
struct Seen {
    QString type;
    QString name;
    qint64 wParam;
    bool operator==(const Seen&) const = default;
};

// gtest finds this overload by argument-dependent lookup, so a failing EXPECT_EQ prints each entry
// as type:name:wParam instead of raw bytes.
void PrintTo(const Seen& s, std::ostream* os)
{
    *os << s.type.toStdString() << ":" << s.name.toStdString() << ":" << s.wParam;
}

// The object name set here is what the router reports as senderName. The parent must already have
// a layout, because the widget is added to it.
template <class W>
W* add(QWidget* parent, const char* name)
{
    // The parent owns the widget through Qt's parent-child tree, so tests delete a widget
    // themselves only when they must, as the slider loop does.
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    parent->layout()->addWidget(widget);
    return widget;
}

class RouterTest : public ::testing::Test {
protected:
    // The window gets a vertical layout first so add has somewhere to put children. The router's
    // callback records every notification and then calls onNotify, so a test can read a widget's
    // state at the moment of notification.
    RouterTest()
    {
        new QVBoxLayout(&window);
        router = new NotificationRouter(&window, [this](const Notification& n) {
            seen.push_back({n.type, n.senderName, n.wParam});
            if (onNotify)
                onNotify(n);
        });
    }

    // The router is attached before the window is shown so it sees the show. Waiting for exposure
    // lets later input events reach the widgets. Clearing seen at the end discards whatever
    // showing produced, so each test starts from an empty list.
    void attachAndShow()
    {
        router->attach(&window);
        window.show();
        // An ASSERT inside a void helper returns only from the helper; the calling test keeps
        // running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        seen.clear();
    }

    // Runs in the destructor body, before any member is destroyed, so seen and onNotify still
    // exist when the router stops.
    ~RouterTest() override { router->stop(); }

    std::vector<Seen> seen;
    // Optional extra hook; when it is empty, the check in the constructor's callback skips it.
    std::function<void(const Notification&)> onNotify;
    // Declared after seen and onNotify, so it is destroyed before them, and its child widgets go
    // with it.
    QWidget window;
    NotificationRouter* router;
};

// The clicks of these tests move the focus, and new widgets resize the
// window; that is not what they check.
std::vector<Seen> withoutFocus(std::vector<Seen> seen)
{
    // Works on the copy taken by value, so the fixture's own seen keeps the focus entries for
    // tests that want them.
    std::erase_if(seen, [](const Seen& s) {
        return s.type == "setfocus" || s.type == "killfocus" || s.type == "windowsize";
    });
    return seen;
}

TEST_F(RouterTest, ClickOnANamedButtonNotifiesByName)
{
    auto* ok = add<QPushButton>(&window, "ok_btn");
    attachAndShow();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(withoutFocus(seen), (std::vector<Seen>{{"click", "ok_btn", 0}}));
}

// The mouse click lands near the left edge, on the box itself, rather than at the widget's centre.
// The space key is expected to behave like the mouse: each toggle gives a click, then
// selectchanged with wParam 1 when checked and 0 when unchecked.
TEST_F(RouterTest, UserToggleOfACheckBoxNotifiesClickThenSelection)
{
    auto* check = add<QCheckBox>(&window, "DPI_enable_check_2");
    attachAndShow();
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_EQ(withoutFocus(seen), (std::vector<Seen>{{"click", "DPI_enable_check_2", 0},
                                       {"selectchanged", "DPI_enable_check_2", 1},
                                       {"click", "DPI_enable_check_2", 0},
                                       {"selectchanged", "DPI_enable_check_2", 0}}));
}

// Radio buttons in the same parent are mutually exclusive. first is checked before attach, so that
// change is never recorded.
TEST_F(RouterTest, ExclusiveOptionNotifiesOnlyWhenItBecomesSelected)
{
    auto* first = add<QRadioButton>(&window, "polling_rate_option_1");
    auto* second = add<QRadioButton>(&window, "polling_rate_option_2");
    first->setChecked(true);
    attachAndShow();
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, second->height() / 2));
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, second->height() / 2));
    // The option that lost its selection says nothing; a second click selects nothing new.
    EXPECT_EQ(withoutFocus(seen), (std::vector<Seen>{{"click", "polling_rate_option_2", 0},
                                       {"selectchanged", "polling_rate_option_2", 1},
                                       {"click", "polling_rate_option_2", 0}}));
    // Shows that the exclusive group really cleared the first option, so its absence from seen is
    // not because nothing happened to it.
    EXPECT_FALSE(first->isChecked());
}

TEST_F(RouterTest, ComboPickedByTheUserNotifiesItemSelectWithTheIndex)
{
    auto* combo = add<QComboBox>(&window, "light_combo_modeSelect");
    combo->addItems({"static", "breathing", "wave"});
    attachAndShow();
    // Down on a closed combo moves the current index from 0 to 1 without opening the list, hence
    // wParam 1.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(withoutFocus(seen), (std::vector<Seen>{{"itemselect", "light_combo_modeSelect", 1}}));
}

// Range 0..4, and Right adds one single step: 0 to 1. The handler reads the slider inside the
// callback, so a 1 there proves the notification comes after the slider stores the new value.
TEST_F(RouterTest, SliderStepNotifiesOnceTheSliderHoldsTheNewValue)
{
    auto* slider = add<QSlider>(&window, "deng_light_slider");
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, 4);
    int valueSeenByHandler = -1;
    onNotify = [&](const Notification&) { valueSeenByHandler = slider->value(); };
    attachAndShow();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(withoutFocus(seen), (std::vector<Seen>{{"valuechanged", "deng_light_slider", 1}}));
    EXPECT_EQ(valueSeenByHandler, 1);
}

TEST_F(RouterTest, SliderDragNotifiesMovesThenTheValueOnRelease)
{
    struct Case {
        bool tracking;
    };
    // The same expectation must hold with tracking on and off. Without tracking, Qt changes the
    // value only on release; with tracking, it changes on every move. The router is expected to
    // report both the same way.
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.tracking ? "tracking" : "no tracking");
        auto* slider = add<QSlider>(&window, "DPI_slider_1");
        slider->setOrientation(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setTracking(c.tracking);
        attachAndShow();
        // The steps a mouse drag takes on the handle.
        slider->setSliderDown(true);
        slider->setSliderPosition(30);
        slider->setSliderPosition(40);
        slider->setSliderDown(false);
        // Compared unfiltered: these programmatic slider calls move no focus.
        EXPECT_EQ(seen, (std::vector<Seen>{{"movevaluechanged", "DPI_slider_1", 30},
                                           {"movevaluechanged", "DPI_slider_1", 40},
                                           {"valuechanged", "DPI_slider_1", 40}}));
        EXPECT_EQ(slider->value(), 40);
        // Deleted so the next pass does not find two sliders with the same name; each pass calls
        // attachAndShow again, which clears seen.
        delete slider;
    }
}

// Each setter changes a value without user input, and the test expects nothing from any of them,
// not even focus or resize entries.
TEST_F(RouterTest, ValuesShownByTheProgramRaiseNothing)
{
    auto* slider = add<QSlider>(&window, "scroll_speed_slider");
    auto* check = add<QCheckBox>(&window, "scrolls_page_check");
    auto* option = add<QRadioButton>(&window, "frame_option_1");
    auto* combo = add<QComboBox>(&window, "device_profile_combo");
    auto* edit = add<QLineEdit>(&window, "DPI_edit_1");
    combo->addItems({"a", "b"});
    attachAndShow();

    slider->setValue(7);
    check->setChecked(true);
    option->setChecked(true);
    combo->setCurrentIndex(1);
    edit->setText("800");
    EXPECT_EQ(seen, std::vector<Seen>{});
}

// Each typed character is expected to give its own textchanged with wParam 0, and the Return key a
// single return.
TEST_F(RouterTest, TypingNotifiesTextChangedAndEnterReturn)
{
    auto* edit = add<QLineEdit>(&window, "macro_delay");
    attachAndShow();
    QTest::keyClicks(edit, "12");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(withoutFocus(seen), (std::vector<Seen>{{"textchanged", "macro_delay", 0},
                                       {"textchanged", "macro_delay", 0},
                                       {"return", "macro_delay", 0}}));
}

// The window must be active, or setFocus produces no focus events. The first setFocus and the
// clear that follows it leave only the move from first to second in seen.
TEST_F(RouterTest, FocusMovesNotifyKillFocusAndSetFocus)
{
    auto* first = add<QLineEdit>(&window, "deng_edit_R");
    auto* second = add<QLineEdit>(&window, "deng_edit_G");
    attachAndShow();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus(Qt::OtherFocusReason);
    seen.clear();
    second->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(seen, (std::vector<Seen>{{"killfocus", "deng_edit_R", 0}, {"setfocus", "deng_edit_G", 0}}));
}

// A press, move and release on this control is expected to give exactly one click_select_end and
// nothing else, unfiltered.
TEST_F(RouterTest, OwnControlsNotifyThroughTheirSignal)
{
    auto* panel = add<vantorix::ui::CSelectPanelUI>(&window, "device_key_light");
    panel->setMinimumSize(100, 100);
    attachAndShow();
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(panel, QPoint(50, 50));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(seen, (std::vector<Seen>{{"click_select_end", "device_key_light", 0}}));
}

// The button is created after attach, inside a nested page, and is expected to be routed once it
// is shown.
TEST_F(RouterTest, ControlsAddedAfterAttachAreRoutedOnceShown)
{
    auto* page = add<QWidget>(&window, "device_page");
    page->setLayout(new QVBoxLayout);
    attachAndShow();
    auto* late = add<QPushButton>(page, "device_add_btn");
    late->show();
    QTest::mouseClick(late, Qt::LeftButton);
    EXPECT_EQ(withoutFocus(seen), (std::vector<Seen>{{"click", "device_add_btn", 0}}));
}

// A QDialog with a parent is still its own top-level window; clicks in it are expected not to
// reach the router attached to window.
TEST_F(RouterTest, ControlsOfAnOwnedWindowAreLeftToItsOwnRouter)
{
    attachAndShow();
    QDialog owned(&window);
    owned.setLayout(new QVBoxLayout);
    auto* close = add<QPushButton>(&owned, "closebtn");
    owned.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owned));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(withoutFocus(seen).empty()) << "the owner would close itself along with the dialog";
}

// No objectName is set, and the test expects an empty list even without filtering focus.
TEST_F(RouterTest, UnnamedControlsRaiseNothing)
{
    auto* anonymous = new QPushButton(&window);
    window.layout()->addWidget(anonymous);
    attachAndShow();
    QTest::mouseClick(anonymous, Qt::LeftButton);
    EXPECT_TRUE(seen.empty());
}

// The router is attached to a named child rather than the window, and attachAndShow is not used,
// so seen is never cleared. Across a hide and a second show there must be exactly one windowinit,
// named after the attached widget.
TEST_F(RouterTest, WindowInitComesOnceWithTheFirstShow)
{
    auto* root = add<QWidget>(&window, "root");
    router->attach(root);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.hide();
    window.show();
    const auto inits = std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.type == "windowinit"; });
    EXPECT_EQ(inits, 1);
    const auto first = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.type == "windowinit"; });
    ASSERT_NE(first, seen.end());
    EXPECT_EQ(first->name, "root");
}

} // namespace
