/*
 * Tests how the program switches languages: which pairs of languages need a font rebuild, how
 * WindowFonts builds its font table and the application style sheet rule, and the main and
 * settings windows re-texted live on simulated devices. The choice is stored under a private
 * XDG_CONFIG_HOME, kept across a new LanguageBinding, and a language file that cannot be loaded
 * falls back to English. State is shared across the whole process: environment variables set
 * before the application exists, the application style sheet and the current Skin, so tests reset
 * what they change.
 */
#include "app/language_binding.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/main_wnd.h"
#include "platform/settings_store.h"
#include "profiles/language_setting.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/dpi_scaler.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/windows/set_wnd.h"
#include "test_locations.h"

namespace vantorix {
namespace {

using app::LanguageBinding;
using app::Remember;

// The shipped language list that every window and binding here reads; its order gives kChinese and
// kEnglish below.
const std::filesystem::path kLanguageConfig = (std::string(VANTORIX_DEFAULT_DATA_DIR) + "/Language.config");

// One 1600 x 1000 monitor, which takes the main window to 1.5x: a scaled
// window keeps a style sheet of its own, which must follow the face too.
// The offscreen desktop reads it from a file named on its platform argument
// before the application starts.
const bool g_largeScreen = [] {
    const std::string path = std::string(VANTORIX_BUILD_DIR) + "/tests/language_large_screen.json";
    std::ofstream(path) << R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 1600, "height": 1000,
        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    // Overwrites any platform already in the environment, so every test in this program runs on
    // the offscreen desktop with the one large screen.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + path.c_str());
    // The value only exists so that the lambda runs during this file's dynamic initialization.
    return true;
}();
constexpr int kChinese = 0; // indexes in the shipped list
constexpr int kEnglish = 1;

// The kNoLanguage rows stand for the first apply, when there are no fonts yet, and expect a
// rebuild in both cases shown.
TEST(LanguageFontsTest, FontsAreRebuiltWhenEitherSideHasAFaceOfItsOwn)
{
    struct Case {
        int current, next;
        bool rebuild;
    };
    constexpr Case kCases[] = {
        {3, 4, false},  {4, 3, false},  {1, 3, false}, // common face on both sides
        {3, 2, true},   {2, 3, true},   {0, 1, true},  {1, 0, true}, {15, 4, true}, {4, 15, true},
        {app::kNoLanguage, 1, true}, // the first apply
        {app::kNoLanguage, 0, true},
    };
    // The streamed pair, such as "3 -> 2", names the failing row.
    for (const Case& c : kCases)
        EXPECT_EQ(app::FontsNeedRebuild(c.current, c.next), c.rebuild) << c.current << " -> " << c.next;
}

// Each row is a font id and the size, underline and bold expected for it; id 42 is not in the
// table and gets the 14 px default.
TEST(LanguageFontsTest, SetWindowFontsBuildsTheTableInTheFaceAndMakesTheDefaultTheApplicationFont)
{
    app::WindowFonts fonts;
    fonts.SetWindowFonts(QStringLiteral("WenQuanYi Micro Hei"));
    struct Case {
        int id, size;
        bool underline, bold;
    };
    constexpr Case kCases[] = {
        {app::kDefaultFontId, 14, false, false}, {0, 15, false, false}, {1, 14, true, false},
        {3, 30, false, false}, {10, 10, false, false}, {50, 18, false, true},
        {42, 14, false, false}, // not in the table: the default font
    };
    for (const Case& c : kCases) {
        const QFont font = fonts.font(c.id);
        EXPECT_EQ(font.family(), QStringLiteral("WenQuanYi Micro Hei")) << c.id;
        EXPECT_EQ(font.pixelSize(), c.size) << c.id;
        EXPECT_EQ(font.underline(), c.underline) << c.id;
        EXPECT_EQ(font.bold(), c.bold) << c.id;
    }
    // The default font is also made the application font, so its pixel size matches the
    // kDefaultFontId row.
    EXPECT_EQ(QApplication::font().pixelSize(), 14);
    // QFontInfo reports the family actually resolved, so this holds only where the face is
    // installed.
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), QStringLiteral("WenQuanYi Micro Hei"));
    // Another face replaces the rule of the first instead of piling up.
    fonts.SetWindowFonts(QStringLiteral("DejaVu Sans"));
    // One font-family rule, listing the new face before the earlier one.
    EXPECT_EQ(qApp->styleSheet().count(QStringLiteral("font-family")), 1);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("\"DejaVu Sans\", \"WenQuanYi Micro Hei\"")));
    // Clears the application style sheet so tests that run later do not inherit these rules.
    qApp->setStyleSheet(QString());
}

// A settings folder of the test's own, so the user's choice goes there.
class ConfigFolder {
public:
    // mkdtemp replaces the XXXXXX in place and creates the folder; setenv overwrites, so every
    // settings store opened afterwards in the process writes beneath it.
    ConfigFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-language-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
        ::setenv("XDG_CONFIG_HOME", m_path.c_str(), 1);
    }
    // The error_code overload keeps the destructor from throwing; XDG_CONFIG_HOME is left pointing
    // at the removed folder.
    ~ConfigFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }
    // Where the user's settings file lands; tests check whether it exists to see if a choice was
    // stored.
    std::filesystem::path settingsFile() const { return m_path / "Vantorix" / "settings.ini"; }

private:
    std::filesystem::path m_path;
};

// The face a control's text is drawn in.
QString faceOf(QWidget* root, const char* name)
{
    QWidget* control = ui::findControl(root, QLatin1String(name));
    // An empty face when the control is missing, so the comparison fails instead of dereferencing
    // null.
    return control ? QFontInfo(control->font()).family() : QString();
}

QString labelText(QWidget* root, const char* name)
{
    QWidget* control = ui::findControl(root, QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    // The text as shown, read through the text resources; a missing control records a failure
    // naming it and yields an empty string.
    return control ? ui::TextResources::shownText(control) : QString();
}

// The main window on simulated devices with the shipped language list, and
// its settings window opened from the gear.
class LanguageSwitchTest : public ::testing::Test {
protected:
    // config is declared first, so its folder and XDG_CONFIG_HOME exist before the backend, skin
    // and window are built.
    LanguageSwitchTest() : sim(sim::SimulatedBackend::create("none", nullptr, sim::ReportLog::Keep))
    {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((config.path() / "data").string()));
        // The skin is made current and its controls registered before the window is constructed
        // from it.
        ui::Skin::setCurrent(&skin);
        ui::registerControls(skin.controls());
        qApp->setStyleSheet(skin.styleSheet());
        app::MainWndOptions options;
        options.simulated = true;
        options.startHidden = false;
        options.notificationArea = [] { return false; };
        options.languageConfig = kLanguageConfig;
        // The desktop's language file: with nothing stored the window starts in English.
        options.desktopLanguageFile = "lan_en.xml";
        window = std::make_unique<app::CMainWnd>(skin, *sim, options);
        window->show();
    }
    ~LanguageSwitchTest() override
    {
        // The window goes before the skin is cleared as current, since it uses the skin while it
        // is destroyed.
        window.reset();
        ui::Skin::setCurrent(nullptr);
    }

    // Runs `inspect` with the settings window open (it runs modally), then
    // closes it.
    void withSettingsWindow(const std::function<void(ui::CSetWnd&)>& inspect)
    {
        bool ran = false;
        // Queued before the click: the settings window runs its own event loop, and the timer
        // fires inside it while the window is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* settings = qobject_cast<ui::CSetWnd*>(QApplication::activeModalWidget());
            if (settings) {
                inspect(*settings);
                ran = true;
                // Closing ends the modal loop, so route below returns.
                settings->tryClose();
            }
        });
        window->route({QStringLiteral("click"), QStringLiteral("setbtn")});
        // ran stays false when no settings window was modal when the timer fired.
        EXPECT_TRUE(ran);
    }

    static QComboBox* languageList(ui::CSetWnd& settings)
    {
        return ui::findControl<QComboBox>(&settings, QStringLiteral("Language_combox_info"));
    }

    // The user picks a language in the list (with the keyboard, as a user
    // may: the list raises "itemselect" as it does for a mouse pick).
    static void pick(QComboBox* list, int index)
    {
        // One arrow press moves one item, so from English (1) to Chinese (0) is a single Up press.
        while (list->currentIndex() < index)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > index)
            QTest::keyClick(list, Qt::Key_Up);
    }

    void expectEnglish(ui::CSetWnd& settings)
    {
        EXPECT_EQ(labelText(window.get(), "device_list_title"), QStringLiteral("DEVICES"));
        EXPECT_EQ(labelText(window.get(), "no_device_title"), QStringLiteral("No device connected"));
        EXPECT_EQ(labelText(&settings, "set_title"), QStringLiteral("Settings"));
        EXPECT_EQ(labelText(&settings, "language_title"), QStringLiteral("Language"));
        EXPECT_EQ(labelText(&settings, "update_title"), QStringLiteral("Software and firmware updates"));
        EXPECT_EQ(languageList(settings)->currentIndex(), kEnglish);
        // Both windows draw in the English face, not only the settings window.
        EXPECT_EQ(faceOf(&settings, "set_title"), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(faceOf(window.get(), "device_list_title"), QStringLiteral("DejaVu Sans"));
    }
    void expectChinese(ui::CSetWnd& settings)
    {
        EXPECT_EQ(labelText(window.get(), "device_list_title"), QStringLiteral("设备"));
        EXPECT_EQ(labelText(window.get(), "no_device_title"), QStringLiteral("未连接设备"));
        EXPECT_EQ(labelText(&settings, "set_title"), QStringLiteral("设置"));
        EXPECT_EQ(labelText(&settings, "language_title"), QStringLiteral("语言"));
        EXPECT_EQ(labelText(&settings, "update_title"), QStringLiteral("软件和固件更新"));
        EXPECT_EQ(languageList(settings)->currentIndex(), kChinese);
        EXPECT_EQ(faceOf(&settings, "set_title"), QStringLiteral("WenQuanYi Micro Hei"));
        EXPECT_EQ(faceOf(window.get(), "device_list_title"), QStringLiteral("WenQuanYi Micro Hei"));
    }

    void saveScreenshot(ui::CSetWnd& settings, const char* language)
    {
        // Paints now so the grab holds the current texts; the file goes to the build folder as
        // screenshot-setwnd-en.png or -cn.png.
        settings.repaint();
        EXPECT_TRUE(settings.grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-setwnd-%1.png"))
                                             .arg(QLatin1String(language))));
    }

    ConfigFolder config;
    std::unique_ptr<sim::SimulatedBackend> sim;
    ui::Skin skin{QString::fromUtf8(VANTORIX_SKIN_DIR)};
    std::unique_ptr<app::CMainWnd> window;
};

TEST_F(LanguageSwitchTest, SwitchingReTextsTheMainAndTheSettingsWindowAtOnceAndKeepsTheChoice)
{
    app::LanguageBinding& languages = window->languages();
    // Nothing chosen yet: the desktop's language, and nothing stored.
    EXPECT_EQ(languages.currentIndex(), kEnglish);
    // No file yet: the desktop's language is not stored as a choice.
    EXPECT_FALSE(std::filesystem::exists(config.settingsFile()));

    withSettingsWindow([&](ui::CSetWnd& settings) {
        QComboBox* list = languageList(settings);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->itemText(0), QStringLiteral("简体中文"));
        EXPECT_EQ(list->itemText(1), QStringLiteral("English"));
        expectEnglish(settings);
        saveScreenshot(settings, "en");

        // Texts change while the settings window is still open, without reopening it.
        pick(list, kChinese);
        expectChinese(settings);
        EXPECT_EQ(languages.currentIndex(), kChinese);
        // After the Chinese pick the stored id reads as kDefaultLanguageId; after the English pick
        // it is English's own id from the list.
        EXPECT_EQ(StoredLanguageId(SettingsStore::user()), kDefaultLanguageId);
        saveScreenshot(settings, "cn");

        pick(list, kEnglish);
        expectEnglish(settings);
        EXPECT_EQ(StoredLanguageId(SettingsStore::user()),
                  languages.languages().at(kEnglish)->id);
    });
}

TEST_F(LanguageSwitchTest, AScaledMainWindowTakesTheFaceOfTheNewLanguage)
{
    // The screen is 96 dpi and the window scales it by 1.5, giving 144.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowDpi() == 144; }, 5000));
    EXPECT_EQ(faceOf(window.get(), "device_list_title"), QStringLiteral("DejaVu Sans"));
    // Remember::No, so the switch is not stored.
    window->languages().ApplyLanguage(kChinese, Remember::No);
    EXPECT_EQ(faceOf(window.get(), "device_list_title"), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_EQ(labelText(window.get(), "device_list_title"), QStringLiteral("设备"));
    // Still at its scale: the face rule did not undo the window's lengths.
    EXPECT_EQ(window->styleSheet(), ui::ScaleStyleSheet(qApp->styleSheet(), 1.5));
}

TEST_F(LanguageSwitchTest, ChoosingTheCurrentLanguageChangesNothing)
{
    // Counts every language change; choosing English while English is current should raise none.
    QSignalSpy changes(&skin.texts(), &ui::TextResources::languageChanged);
    withSettingsWindow([&](ui::CSetWnd& settings) {
        QComboBox* list = languageList(settings);
        ASSERT_NE(list, nullptr);
        // Both the list's pick signal and a direct apply name the language already shown.
        Q_EMIT list->activated(kEnglish);
        window->languages().ApplyLanguage(kEnglish);
    });
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(std::filesystem::exists(config.settingsFile()));
}

} // namespace
} // namespace vantorix

namespace vantorix {
namespace {

// The first binding lives in its own scope and is destroyed before the second reads the same
// settings folder.
TEST(LanguageRestartTest, TheChoiceIsKeptAcrossARestart)
{
    ConfigFolder config;
    {
        ui::Skin skin(QString::fromUtf8(VANTORIX_SKIN_DIR));
        LanguageBinding first(skin, LanguageList::read(kLanguageConfig));
        first.applyStartLanguage("lan_en.xml");
        first.ApplyLanguage(kChinese, Remember::Yes);
    }
    ui::Skin skin(QString::fromUtf8(VANTORIX_SKIN_DIR));
    LanguageBinding next(skin, LanguageList::read(kLanguageConfig));
    // The stored Chinese choice wins over the desktop's English file.
    next.applyStartLanguage("lan_en.xml");
    EXPECT_EQ(next.currentIndex(), kChinese);
    EXPECT_EQ(skin.texts().language(), QStringLiteral("lan_cn.xml"));
}

TEST(LanguageFallbackTest, AnUnusableLanguageFallsBackToEnglishAndKeysStayReadable)
{
    ConfigFolder config;
    const std::filesystem::path skinFolder = config.path() / "skin";
    std::filesystem::create_directories(skinFolder);
    std::filesystem::copy_file((std::string(VANTORIX_SKIN_DIR) + "/lan_en.xml"), skinFolder / "lan_en.xml");
    // A cut-off file that cannot be parsed, so Chinese cannot be loaded.
    std::ofstream(skinFolder / "lan_cn.xml") << "<Language><Text key=\"set_title_text\" value=";

    ui::Skin skin(QString::fromStdString(skinFolder.string()));
    LanguageBinding languages(skin, LanguageList::read(kLanguageConfig));
    languages.ApplyLanguage(kChinese, Remember::Yes);
    // The English file is loaded in its place.
    EXPECT_EQ(skin.texts().language(), QStringLiteral("lan_en.xml"));
    EXPECT_EQ(skin.texts().text(QStringLiteral("set_title_text")), QStringLiteral("Settings"));
    // A language that could not be shown is not kept as the user's choice.
    EXPECT_FALSE(std::filesystem::exists(config.settingsFile()));

    // No usable list and no language file at all: English alone is offered
    // and every control shows its key.
    std::filesystem::remove(skinFolder / "lan_en.xml");
    ui::Skin bare(QString::fromStdString(skinFolder.string()));
    // No language files and a list file that does not exist.
    LanguageBinding fallback(bare, LanguageList::read(config.path() / "missing.config"));
    QLabel title;
    // The label is given its key and tracked, so it is re-texted on each language change.
    bare.texts().setText(&title, QStringLiteral("set_title_text"), ui::TextIs::Key);
    bare.texts().track(&title);
    fallback.applyStartLanguage("lan_cn.xml");
    EXPECT_EQ(fallback.currentIndex(), 0);
    EXPECT_EQ(fallback.languages().at(0)->file, kEnglishLanguageFile);
    // With no file to load, the label still shows its key.
    EXPECT_EQ(title.text(), QStringLiteral("set_title_text"));
}

} // namespace
} // namespace vantorix
