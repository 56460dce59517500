/*
 * Checks that a DpiScaler applied to a window scales the window along with the fixed sizes, icon
 * sizes and layout margins of widgets added after it, whether they are shown at once or later.
 * Returning to 96 must restore the kept 1x values, and a window owned by the scaled one keeps its
 * own scale.
 */
#include "ui/kit/dpi_scaler.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using vantorix::ui::DpiScaler;

namespace {

// A page as the skin builds it at 1x: a fixed-size button in a layout with margins.
QWidget* addPage(QWidget* parent)
{
    // The parent must already have a layout, because the page is added to it at the end.
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    auto* button = new QPushButton(page);
    button->setObjectName(QStringLiteral("late_btn"));
    button->setFixedSize(28, 28);
    button->setIconSize(QSize(16, 16));
    layout->addWidget(button);
    parent->layout()->addWidget(page);
    return page;
}

class DpiScalerTest : public ::testing::Test {
protected:
    DpiScalerTest()
    {
        new QVBoxLayout(&window);
        window.resize(300, 200);
        window.show();
    }
    QWidget window;
};

} // namespace

TEST_F(DpiScalerTest, WidgetsAddedLaterTakeTheWindowsScaleAndFollowIt)
{
    DpiScaler scaler(&window);
    // 144 is 1.5 times 96, so the 300×200 window becomes 450×300, the 28 button 42, the 16 icon 24
    // and the 10 margins 15.
    scaler.apply(144);
    EXPECT_EQ(window.size(), QSize(450, 300));

    // Shown at once (polished) or first built and shown later: both scale.
    QWidget* shown = addPage(&window);
    shown->show();
    QWidget* later = addPage(&window);
    // The page added without a show call is scaled only some time after it is added, so the test
    // waits up to two seconds for its button to reach 42.
    ASSERT_TRUE(QTest::qWaitFor([&] { return later->findChild<QPushButton*>()->minimumWidth() == 42; }, 2000));
    for (QWidget* page : {shown, later}) {
        auto* button = page->findChild<QPushButton*>();
        EXPECT_EQ(button->minimumSize(), QSize(42, 42));
        EXPECT_EQ(button->iconSize(), QSize(24, 24));
        EXPECT_EQ(page->layout()->contentsMargins(), QMargins(15, 15, 15, 15));
    }

    // Going back to 96 restores the kept 1x sizes rather than dividing the scaled ones.
    scaler.apply(96);
    for (QWidget* page : {shown, later}) {
        EXPECT_EQ(page->findChild<QPushButton*>()->minimumSize(), QSize(28, 28)) << "the 1x form was kept";
        EXPECT_EQ(page->layout()->contentsMargins(), QMargins(10, 10, 10, 10));
    }
    EXPECT_EQ(window.size(), QSize(300, 200));
}

TEST_F(DpiScalerTest, AWindowOwnedByTheScaledOneKeepsItsOwnScale)
{
    DpiScaler scaler(&window);
    scaler.apply(144);
    QDialog owned(&window);
    new QVBoxLayout(&owned);
    QWidget* page = addPage(&owned);
    owned.show();
    QApplication::processEvents();
    // The dialog is a window of its own, so its page stays at 28 although the window that owns it
    // is at 1.5.
    EXPECT_EQ(page->findChild<QPushButton*>()->minimumSize(), QSize(28, 28));
}
