/*
 * Tests the audio style window that edits four named colour groups, and the level bar display.
 * `sampleSet` gives four groups with the second selected and a default name in the third. The
 * fixture opens a fresh `MusicWnd` without its modal loop for each case and waits until it is
 * active, so focus changes and key clicks reach it. Sliders are moved by arrow keys one step at a
 * time, and names are confirmed by moving focus away. The last tests cover `OpenStyleDialog`'s
 * one-at-a-time rule and `CAudioRecordUI`'s values and bar tops.
 */
#include "ui/windows/music_wnd.h"

#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/controls/audio_record_ui.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::ui;

namespace {

AudioStyleSet sampleSet()
{
    AudioStyleSet set;
    // Selected index 1 is shown as the second tab, with colour {2, 7, 9} on the sliders.
    set.selected = 1;
    // The third name is a default group name: the window shows it in its current language but
    // keeps the stored name as it is.
    set.names = {"Calm", "Party", "第三组", "Night"};
    set.colours = {Rgb{9, 0, 0}, Rgb{2, 7, 9}, Rgb{0, 9, 0}, Rgb{1, 1, 5}};
    return set;
}

class MusicWndTest : public ::testing::Test {
protected:
    MusicWndTest()
    {
        registerControls(skin.controls());
        skin.texts().load("lan_en.xml");
        Skin::setCurrent(&skin);
        qApp->setStyleSheet(skin.styleSheet());
    }
    ~MusicWndTest() override
    {
        window.reset();
        Skin::setCurrent(nullptr);
    }

    // The window as the opener builds it, shown without its modal loop.
    MusicWnd& open(const AudioStyleSet& set)
    {
        // Replacing the pointer destroys the window from the previous call.
        window = std::make_unique<MusicWnd>(skin, set);
        window->show();
        window->activateWindow();
        // Focus-driven name handling and key clicks need the window active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    template <class T = QWidget>
    T* part(const QString& name) const
    {
        T* control = findControl<T>(window.get(), name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    void click(const char* name) const { QTest::mouseClick(part<QAbstractButton>(QLatin1String(name)), Qt::LeftButton); }
    int slider(const char* name) const { return part<QSlider>(QLatin1String(name))->value(); }
    void moveSlider(const char* name, int value) const
    {
        auto* s = part<QSlider>(QLatin1String(name));
        s->setFocus();
        // Key presses move it as the user does, one step at a time.
        while (s->value() < value)
            QTest::keyClick(s, Qt::Key_Right);
        // Stops once the value is reached, from either side.
        while (s->value() > value)
            QTest::keyClick(s, Qt::Key_Left);
    }

    Skin skin{VANTORIX_SKIN_DIR};
    std::unique_ptr<MusicWnd> window;
};

TEST_F(MusicWndTest, OpensOnTheSelectedGroup)
{
    MusicWnd& w = open(sampleSet());
    EXPECT_TRUE(w.complete());
    // Tabs count from 1 and `selected` from 0.
    EXPECT_TRUE(part<QAbstractButton>(QStringLiteral("audio_select_tab2"))->isChecked());
    EXPECT_EQ(slider("audio_r_slider"), 2);
    EXPECT_EQ(slider("audio_g_slider"), 7);
    EXPECT_EQ(slider("audio_b_slider"), 9);
    EXPECT_EQ(part<QSlider>(QStringLiteral("audio_g_slider"))->maximum(), 9);
    EXPECT_EQ(part<QLineEdit>(QStringLiteral("audio_edit_name1"))->text(), QStringLiteral("Calm"));
    EXPECT_EQ(part<QLineEdit>(QStringLiteral("audio_edit_name3"))->text(), QStringLiteral("Group 3"))
        << "a default name shows in the window's language";
}

TEST_F(MusicWndTest, DefaultNamesShowInTheWindowsLanguageAndAreKeptAsTheyWere)
{
    // Each language opens a fresh window; focusing the default name and leaving it unchanged must
    // not overwrite the stored Chinese name.
    for (const auto& [language, shown] : {std::pair{"en", "Group 3"}, std::pair{"cn", "第三组"}}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(skin.texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language))));
        MusicWnd& w = open(sampleSet());
        auto* edit = part<QLineEdit>(QStringLiteral("audio_edit_name3"));
        EXPECT_EQ(edit->text(), QString::fromUtf8(shown));
        edit->setFocus();
        part(QStringLiteral("audio_edit_name1"))->setFocus();
        EXPECT_EQ(w.styles().names[2], "第三组") << "the files keep the default name";
    }
    // English again for the tests that follow.
    skin.texts().load(QStringLiteral("lan_en.xml"));
}

TEST_F(MusicWndTest, TabShowsItsColourAndSlidersWriteIntoIt)
{
    MusicWnd& w = open(sampleSet());
    // The fourth tab selects index 3 and loads {1, 1, 5}; green to 0 and red to 8 gives {8, 0, 5}
    // in that group only.
    click("audio_select_tab4");
    EXPECT_EQ(w.styles().selected, 3);
    EXPECT_EQ(slider("audio_b_slider"), 5);
    moveSlider("audio_g_slider", 0);
    moveSlider("audio_r_slider", 8);
    EXPECT_EQ(w.styles().colours[3], (Rgb{8, 0, 5}));
    EXPECT_EQ(w.styles().colours[1], (Rgb{2, 7, 9})); // the group left alone
    click("okbtn");
    EXPECT_EQ(w.result(), MusicWnd::Ok);
    // Green 0 goes to the companion as 1.
    EXPECT_EQ(styleColourBlock(w.styles())[1], 1);
}

TEST_F(MusicWndTest, ClearedNameTakesTheDefaultNameBack)
{
    struct Row {
        const char* edit;
        const char* leaveTo;
        const char* typed;
        std::size_t group;
        QString shown;
        QString expected;
    };
    // Emptying a name and leaving the field shows the English default and stores the Chinese one;
    // a typed name is kept as typed.
    const Row rows[] = {
        {"audio_edit_name1", "audio_edit_name2", "", 0, QStringLiteral("Group 1"), QStringLiteral("第一组")},
        {"audio_edit_name4", "audio_edit_name1", "", 3, QStringLiteral("Group 4"), QStringLiteral("第四组")},
        {"audio_edit_name2", "audio_edit_name3", "Bass", 1, QStringLiteral("Bass"), QStringLiteral("Bass")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edit);
        MusicWnd& w = open(sampleSet());
        auto* edit = part<QLineEdit>(QLatin1String(row.edit));
        edit->setFocus();
        edit->selectAll();
        // Select all and Delete empty the field before the row's text is typed.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromUtf8(row.typed));
        part(QLatin1String(row.leaveTo))->setFocus();
        EXPECT_EQ(edit->text(), row.shown);
        EXPECT_EQ(QString::fromStdString(w.styles().names[row.group]), row.expected);
    }
}

TEST_F(MusicWndTest, CancelAndCloseReturnClosed)
{
    // Both the later and the close button end with Closed.
    for (const char* button : {"laterbtn", "closebtn"}) {
        SCOPED_TRACE(button);
        MusicWnd& w = open(sampleSet());
        click(button);
        EXPECT_EQ(w.result(), MusicWnd::Closed);
    }
}

TEST_F(MusicWndTest, OnlyOneOpensAtATimeAndCancelKeepsTheSet)
{
    QWidget owner;
    std::optional<AudioStyleSet> second = sampleSet();
    // Runs inside the first dialog's loop: a second open returns empty at once, and `reject` makes
    // the first return empty too.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(IsStyleDialogOpen());
        // A second request while the window is open is refused at once.
        second = OpenStyleDialog(&owner, sampleSet(), 96);
        CurrentStyleDialog()->reject();
    });
    const std::optional<AudioStyleSet> first = OpenStyleDialog(&owner, sampleSet(), 96);
    // Cancelling gives no set back; the caller's set is left unchanged.
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(IsStyleDialogOpen());
}

TEST_F(MusicWndTest, Screenshots)
{
    for (const char* language : {"en", "cn"}) {
        // One screenshot per language, in the build folder.
        ASSERT_TRUE(skin.texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language))));
        open(sampleSet());
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(
            (QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-music-wnd-%1.png")).arg(QLatin1String(language))));
    }
}

TEST(AudioRecordUI, StartsWithARampAndDrawsBarsFromTheBottom)
{
    CAudioRecordUI display;
    // Initial values read 0 at index 0, 255 at index 255 and 0 at index 256.
    EXPECT_EQ(display.values()[0], 0);
    EXPECT_EQ(display.values()[255], 255);
    EXPECT_EQ(display.values()[256], 0);
    const int levels[] = {8192, 4096};
    // Only the given leading values change; index 2 keeps its 2.
    display.setValues(levels);
    EXPECT_EQ(display.values()[0], 8192);
    EXPECT_EQ(display.values()[2], 2); // the rest keep theirs
    struct Row {
        int value, top, height, expected;
    };
    // 0 gives the bottom, top plus height (50); 8192 gives the top (10); 4096 with top 0 and
    // height 40 gives 20, halfway down.
    for (const Row& row : {Row{0, 10, 40, 50}, Row{8192, 10, 40, 10}, Row{4096, 0, 40, 20}}) {
        EXPECT_EQ(CAudioRecordUI::BarTop(row.value, row.top, row.height), row.expected);
    }
    display.resize(20, 40);
    display.setBackgroundColour(Qt::white);
    display.setBarColour(Qt::black);
    // White background and black bars, so the pixels below can be read as bar or no bar.
    const QImage image = display.grab().toImage();
    // Full scale fills the first column; 4096 fills the lower half of the third.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(2, 19), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(2, 20), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 30), QColor(Qt::white));
}

} // namespace
