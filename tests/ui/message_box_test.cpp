/*
 * Checks the modal message box and the about window built from the skin: the result for each way
 * out, which buttons and texts show, centring on the owner, DPI scaling and the one-at-a-time rule
 * of `ModalSlot`. These windows run their own event loop, so each test arms `whenModalShown`
 * before the blocking call. A 5 ms timer then polls for the active modal dialog, runs the test's
 * action on it once, and ends it with -1 if it is still up. The fixture loads English texts and
 * puts the skin's style sheet on the whole application.
 */
#include "ui/kit/msg_wnd.h"

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/controls/about_wnd.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/modal.h"
#include "ui/kit/skin.h"
#include "test_locations.h"

using namespace vantorix::ui;

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    MessageBoxTest()
    {
        registerControls(skin.controls());
        skin.texts().load("lan_en.xml");
        Skin::setCurrent(&skin);
        qApp->setStyleSheet(skin.styleSheet());
        // The modal dialog is looked for every 5 ms.
        watcher.setInterval(5);
    }
    ~MessageBoxTest() override { Skin::setCurrent(nullptr); }

    // Runs `action` on the modal window once it is up; the window runs its
    // own event loop, so the test acts from a timer.
    void whenModalShown(std::function<void(QDialog*)> action)
    {
        // Drops the action of an earlier row, so each timeout runs only the newest one.
        QObject::disconnect(&watcher, nullptr, nullptr, nullptr);
        QObject::connect(&watcher, &QTimer::timeout, [this, action] {
            // Ticks before the dialog exists or is visible do nothing and keep polling.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the action, since clicks process events and could let the timer fire
            // again into the same dialog.
            watcher.stop();
            action(dialog);
            // A window the action failed to close ends with a result no caller expects.
            if (dialog->isVisible())
                dialog->done(-1);
        });
        watcher.start();
    }

    static void click(QDialog* dialog, const char* name)
    {
        auto* button = findControl<QAbstractButton>(dialog, name);
        ASSERT_NE(button, nullptr) << name;
        // A real press and release, so the button's own clicked handling runs.
        QTest::mouseClick(button, Qt::LeftButton);
    }

    Skin skin{VANTORIX_SKIN_DIR};
    QTimer watcher;
};

TEST_F(MessageBoxTest, ResultIsOneForConfirmAndZeroForEveryOtherWayOut)
{
    struct Row {
        MessageButtons buttons;
        const char* press; // a button name, or null for Escape
        int expected;
        bool cancelShown;
    };
    const Row rows[] = {
        {MessageButtons::Notice, "confirm_btn", 1, false},
        {MessageButtons::Notice, "closebtn", 0, false},
        {MessageButtons::Question, "confirm_btn", 1, true},
        {MessageButtons::Question, "cancel_btn", 0, true},
        {MessageButtons::Question, "closebtn", 0, true},
        {MessageButtons::Question, nullptr, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.press ? row.press : "Escape");
        // Starts out as the opposite of the expected value, so a row whose action never ran fails.
        bool cancelVisible = !row.cancelShown;
        bool confirmVisible = false;
        QString shownText;
        whenModalShown([&](QDialog* box) {
            cancelVisible = findControl<QAbstractButton>(box, "cancel_btn")->isVisible();
            confirmVisible = findControl<QAbstractButton>(box, "confirm_btn")->isVisible();
            shownText = findControl<QLabel>(box, "MessageText")->text();
            if (row.press)
                click(box, row.press);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        // Blocks until the action closes the box; only confirm gives 1.
        EXPECT_EQ(ShowMessageBox(nullptr, "message_text_22", row.buttons), row.expected);
        EXPECT_EQ(cancelVisible, row.cancelShown);
        EXPECT_TRUE(confirmVisible);
        EXPECT_EQ(shownText, skin.texts().text("message_text_22"));
    }
}

TEST_F(MessageBoxTest, TextIsAKeyOrFinishedAndTheTitleIsOptional)
{
    struct Row {
        QString title;
        QString text;
        TextIs textIs;
        QString expectedTitle;
        QString expectedText;
    };
    // An empty title falls back to the layout's own title text.
    const QString layoutTitle = skin.texts().text("message_title_text");
    const Row rows[] = {
        {"", "message_text_7", TextIs::Key, layoutTitle, skin.texts().text("message_text_7")},
        {"", "message_text_7", TextIs::Finished, layoutTitle, "message_text_7"},
        {"Export", "3 macros do not fit", TextIs::Finished, "Export", "3 macros do not fit"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        QString title, text;
        whenModalShown([&](QDialog* box) {
            title = findControl<QLabel>(box, "MessageTitle")->text();
            text = findControl<QLabel>(box, "MessageText")->text();
            click(box, "confirm_btn");
        });
        EXPECT_EQ(ShowMessageBox(nullptr, row.title, row.text, 96, row.textIs, MessageButtons::Notice), 1);
        EXPECT_EQ(title, row.expectedTitle);
        EXPECT_EQ(text, row.expectedText);
    }
}

TEST_F(MessageBoxTest, BoxIsCentredOnItsOwnerAndBlocksIt)
{
    QWidget owner;
    owner.setGeometry(100, 100, 800, 572);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QPoint boxCentre, ownerCentre;
    bool ownerBlocked = false;
    whenModalShown([&](QDialog* box) {
        boxCentre = box->frameGeometry().center();
        ownerCentre = owner.frameGeometry().center();
        // Either the owner is disabled or the box is the active modal widget.
        ownerBlocked = !owner.isEnabled() || QApplication::activeModalWidget() == box;
        click(box, "cancel_btn");
    });
    EXPECT_EQ(ShowMessageBox(&owner, "message_text_4", MessageButtons::Question), 0);
    EXPECT_TRUE(ownerBlocked);
    // Centres may differ by 2 pixels in all, for rounding.
    EXPECT_LE((boxCentre - ownerCentre).manhattanLength(), 2);
}

TEST_F(MessageBoxTest, DpiScalesTheBoxAndOddValuesFallBackTo96)
{
    CMsgWnd plain(skin);
    CMsgWnd large(skin);
    // 144 is 96 × 1.5, so the window and the confirm button's minimum size grow by 1.5; 100 is not
    // taken, reads back as 96 and leaves the size unchanged.
    large.setDpi(144);
    EXPECT_EQ(large.dpi(), 144);
    EXPECT_EQ(large.size(), plain.size() * 1.5);
    EXPECT_EQ(large.confirmButton()->minimumSize(), plain.confirmButton()->minimumSize() * 1.5);

    CMsgWnd odd(skin);
    odd.setDpi(100);
    EXPECT_EQ(odd.dpi(), 96);
    EXPECT_EQ(odd.size(), plain.size());
}

TEST_F(MessageBoxTest, AboutWindowShowsTheVersionInTheCurrentLanguage)
{
    CAboutWnd about(skin, "V1.0.0.0");
    // The line is the translated prefix plus the version; after a language reload it changes
    // without rebuilding the window.
    EXPECT_EQ(about.versionLine(), skin.texts().text("software_rev_text") + "V1.0.0.0");
    ASSERT_TRUE(skin.texts().load("lan_cn.xml"));
    EXPECT_EQ(about.versionLine(), skin.texts().text("software_rev_text") + "V1.0.0.0");
    EXPECT_TRUE(about.versionLine().startsWith(QString::fromUtf8("软件版本")));
    auto* hidden = findControl<QLabel>(&about, "text_test");
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->isHidden());
}

TEST_F(MessageBoxTest, AboutWindowOpensOnceAndCloses)
{
    ModalSlot slot;
    CAboutWnd first(skin, "V1.0.0.0");
    CAboutWnd second(skin, "V1.0.0.0");
    // Starts at 42, so the check shows the refused run returned nullopt.
    std::optional<int> secondResult = 42;
    bool maxHiddenWhileMaximised = false;
    whenModalShown([&](QDialog* shown) {
        // The menu asked again while it is open: refused, nothing shown.
        secondResult = slot.run(second);
        // Maximising hides the max button and shows restore; both are read before restoring and
        // closing.
        click(shown, "maxbtn");
        maxHiddenWhileMaximised = findControl<QAbstractButton>(shown, "maxbtn")->isHidden()
                                  && !findControl<QAbstractButton>(shown, "restorebtn")->isHidden();
        click(shown, "restorebtn");
        click(shown, "closebtn");
    });
    EXPECT_EQ(slot.run(first), 0);
    EXPECT_EQ(secondResult, std::nullopt);
    EXPECT_FALSE(second.isVisible());
    EXPECT_TRUE(maxHiddenWhileMaximised);
    EXPECT_FALSE(slot.isOpen());
}

} // namespace
