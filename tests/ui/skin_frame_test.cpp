/*
 * Drives the skin chooser pop-up against a real, shown window. The fixture loads the skin's
 * controls, English texts and style sheet. It makes a temporary folder for the settings file and
 * shows a 900 x 650 owner whose right-aligned 34 x 32 "skinbtn" anchors the pop-up. Each test
 * calls open(), which passes the observer, the settings file and a picture chooser to
 * OpenSkinFrame, then clicks controls found by object name. Every choice is checked twice: as
 * SkinChangedParam values caught by the Recorder, and as SKINIMAGE entries read back from the
 * settings file.
 */
#include "ui/windows/skin_frame.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <vector>

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/settings_store.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/skin.h"
#include "test_locations.h"

namespace vantorix::ui {
namespace {

} // namespace

// Googletest finds this overload by argument-dependent lookup, so failed comparisons of
// SkinChangedParam values, including the vectors compared in the choice test, print readably;
// std::dec restores the stream after the hex colour.
void PrintTo(const SkinChangedParam& param, std::ostream* out)
{
    *out << "{flag " << int(param.colorFlag) << ", colour " << std::hex << param.bkColor << std::dec << ", \""
         << param.bkImage << "\"}";
}

namespace {

// Keeps every broadcast in arrival order, so a test can compare the whole sequence with one
// expected vector; tests clear got before each case.
class Recorder : public ReceiverImpl {
public:
    void Receive(SkinChangedParam param) override { got.push_back(std::move(param)); }
    std::vector<SkinChangedParam> got;
};

// A stand-in main window: a caption with "skinbtn" near its right edge.
class SkinFrameTest : public ::testing::Test {
protected:
    // The skin is made current and its style sheet applied to the whole application before any
    // widget is built, so the owner and frame are styled as the program styles them.
    SkinFrameTest()
    {
        registerControls(skin.controls());
        skin.texts().load("lan_en.xml");
        Skin::setCurrent(&skin);
        qApp->setStyleSheet(skin.styleSheet());
        // mkdtemp replaces the trailing XXXXXX in place, so on success pattern holds the created
        // folder; on failure folder stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-skin-frame-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            folder = pattern;
        owner = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(owner.get());
        // Stretch, button, then 120 px of spacing: the button sits near, but not at, the owner's
        // right edge, leaving room for a frame that hangs to its left.
        layout->addStretch();
        button = new QPushButton(QStringLiteral("skin"), owner.get());
        button->setObjectName(QStringLiteral("skinbtn"));
        button->setFixedSize(34, 32);
        layout->addWidget(button);
        layout->addSpacing(120);
        owner->setGeometry(200, 150, 900, 650);
        owner->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    }
    // The frame goes first, while the owner and button it was anchored to still exist; if the
    // frame already closed itself the QPointer is null and deleting it does nothing.
    ~SkinFrameTest() override
    {
        delete frame;
        owner.reset();
        Skin::setCurrent(nullptr);
        std::error_code ignored;
        // The error_code overload keeps a missing or empty folder from throwing out of a
        // destructor.
        std::filesystem::remove_all(folder, ignored);
    }

    // An empty chooser is the default for tests that never click the own-picture control.
    void open(SkinPictureChooser chooser = {})
    {
        SkinFrameEnvironment environment;
        environment.observer = &observer;
        environment.settingsFile = settingsFile();
        environment.choosePicture = std::move(chooser);
        frame = OpenSkinFrame(skin, button, std::move(environment));
        // Clicks are only sent once the frame is mapped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.data()));
    }

    std::filesystem::path settingsFile() const { return folder / "main.ini"; }
    // Reads one key of the SKINIMAGE section; the cases below expect std::nullopt for keys that
    // were never written.
    std::optional<std::string> stored(const char* key) const
    {
        return SettingsStore(settingsFile()).value("SKINIMAGE", key);
    }

    // The n-th control of that name (choices share their name).
    QAbstractButton* control(const QString& name, int n = 0) const
    {
        // The n-th of the buttons sharing that name, in the order findChildren returns them;
        // nullptr when there are fewer than n + 1.
        const auto found = frame->findChildren<QAbstractButton*>(name);
        return n < found.size() ? found[n] : nullptr;
    }

    // Members are destroyed in reverse order, so registration, declared after observer and
    // recorder, is torn down before either of them.
    Skin skin{QString::fromUtf8(VANTORIX_SKIN_DIR)};
    std::filesystem::path folder;
    std::unique_ptr<QWidget> owner;
    QPushButton* button = nullptr;
    ObserverImpl observer;
    Recorder recorder;
    SkinReceiverRegistration registration{observer, recorder};
    QPointer<CSkinFrame> frame;
};

TEST_F(SkinFrameTest, OpensWithItsTopRightCornerAtTheButtonsBottomRightCorner)
{
    open();
    // Bottom-right corner of the 34 x 32 button, i.e. its local point (34, 32), in global
    // coordinates.
    const QPoint buttonCorner = button->mapToGlobal(QPoint(button->width(), button->height()));
    EXPECT_EQ(frame->x() + frame->width(), buttonCorner.x());
    EXPECT_EQ(frame->y(), buttonCorner.y());
    EXPECT_EQ(frame->objectName(), QStringLiteral("skinframe"));
    // Four pictures and eight colours to choose from, each dressed as what it gives.
    EXPECT_EQ(frame->findChildren<QAbstractButton*>(QStringLiteral("skin_image_btn")).size(), 4);
    EXPECT_EQ(frame->findChildren<QAbstractButton*>(QStringLiteral("skin_color_btn")).size(), 8);
    EXPECT_FALSE(control(QStringLiteral("skin_image_btn"))->icon().isNull());
}

// Index 0 of the frame's tab widget holds the pictures, index 1 the colours.
TEST_F(SkinFrameTest, TabButtonsSwitchBetweenPicturesAndColours)
{
    open();
    ASSERT_NE(frame->tab(), nullptr);
    EXPECT_EQ(frame->tab()->currentIndex(), 0);
    QTest::mouseClick(control(QStringLiteral("skin_color")), Qt::LeftButton);
    EXPECT_EQ(frame->tab()->currentIndex(), 1);
    QTest::mouseClick(control(QStringLiteral("skin_image")), Qt::LeftButton);
    EXPECT_EQ(frame->tab()->currentIndex(), 0);
}

TEST_F(SkinFrameTest, EachChoiceIsBroadcastAndPicturesAreRemembered)
{
    const std::filesystem::path ownPicture = folder / "own picture.png";
    // A plain 64 x 40 image saved under a name with a space, to be offered through the chooser.
    ASSERT_TRUE(QImage(QSize(64, 40), QImage::Format_RGB32).save(QString::fromStdString(ownPicture.string())));
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> clicks; // control name, which of that name
        QString chosenFile;                              // what the file dialog answers
        std::optional<SkinChangedParam> broadcast;
        std::optional<std::string> flags, image, color;
    };
    // The default-constructed chosenFile stands for a cancelled dialog, so "own picture cancelled"
    // must broadcast and store nothing; the colour case opens the colour tab first and writes only
    // COLOR, as the hex text of the broadcast value, leaving FLAGS and IMAGE absent.
    const Case cases[] = {
        {"a picture", {{"skin_image_btn", 1}}, {}, SkinChangedParam{0, 0, "images/backgrounds/aurora.png"},
         "1", "images/backgrounds/aurora.png", ""},
        {"a colour", {{"skin_color", 0}, {"skin_color_btn", 0}}, {}, SkinChangedParam{1, 0xFF1B2A41, ""},
         std::nullopt, std::nullopt, "#FF1B2A41"},
        {"reset", {{"skin_reset", 0}}, {}, SkinChangedParam{0, 0, "common/background.png"},
         "0", "common/background.png", ""},
        {"own picture cancelled", {{"skin_Custom", 0}}, {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"own picture", {{"skin_Custom", 0}}, QString::fromStdString(ownPicture.string()),
         SkinChangedParam{0, 0, ownPicture.string()}, "1", ownPicture.string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no settings file and an empty recorder, so what is stored and
        // broadcast comes from its own clicks alone.
        std::filesystem::remove(settingsFile());
        recorder.got.clear();
        QWidget* dialogParent = nullptr;
        // The chooser records which widget it was given as parent and answers with the case's
        // file.
        open([&](QWidget* parent) {
            dialogParent = parent;
            return c.chosenFile;
        });
        for (const auto& [name, n] : c.clicks) {
            QAbstractButton* target = control(QLatin1String(name), n);
            ASSERT_NE(target, nullptr) << name;
            QTest::mouseClick(target, Qt::LeftButton);
        }
        if (c.broadcast)
            EXPECT_EQ(recorder.got, std::vector<SkinChangedParam>{*c.broadcast});
        else
            EXPECT_TRUE(recorder.got.empty());
        EXPECT_EQ(stored("FLAGS"), c.flags);
        EXPECT_EQ(stored("IMAGE"), c.image);
        EXPECT_EQ(stored("COLOR"), c.color);
        // Only the own-picture cases reach the chooser; qWaitFor polls for up to 2000 ms until the
        // frame has deleted itself.
        if (QLatin1String(c.clicks.front().first) == QLatin1String("skin_Custom")) {
            // The dialog belongs to the main window, and the frame is done.
            EXPECT_EQ(dialogParent, owner.get());
            EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isNull(); }, 2000));
        }
        // The other cases leave the frame open; a null QPointer makes this a no-op.
        delete frame;
    }
}

TEST_F(SkinFrameTest, AnOwnFileThatIsNoPictureIsRefusedWithANotice)
{
    // Named as a picture, but something else inside: never read as anything but a picture.
    const std::filesystem::path fake = folder / "page.png";
    std::ofstream(fake) << "<svg-less><script>not a picture</script>";
    open([&](QWidget*) { return QString::fromStdString(fake.string()); });
    // The notice is modal: it is read and confirmed as soon as it shows.
    QString notice;
    // mouseClick does not return while the modal notice runs its own event loop, so this timer,
    // firing every 5 ms inside that loop, reads and confirms the box.
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<CMsgWnd*>(QApplication::activeModalWidget())) {
            notice = box->messageLabel()->text();
            box->confirmButton()->click();
        }
    });
    answer.start();
    QTest::mouseClick(control(QStringLiteral("skin_Custom")), Qt::LeftButton);
    answer.stop();
    EXPECT_EQ(notice, skin.texts().text(QStringLiteral("skin_picture_unreadable_text")));
    EXPECT_TRUE(recorder.got.empty());
    // A refused file is neither broadcast nor written: the settings file is never created.
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

TEST_F(SkinFrameTest, AClickElsewhereClosesTheFrame)
{
    open();
    // Through the desktop, as a real click arrives: the pop-up sees it first.
    QTest::mouseClick(owner->windowHandle(), Qt::LeftButton, {}, QPoint(20, 300));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isNull(); }, 2000));
    EXPECT_TRUE(recorder.got.empty());
}

} // namespace
} // namespace vantorix::ui
