// The skin's layouts, loaded as the program loads them: the control names and
// classes the program looks up, the device pictures' key and LED buttons, the
// images the program asks for, and the language texts the layouts name.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/register_controls.h"
#include "ui/controls/select_panel_ui.h"
#include "ui/kit/dpi_scaler.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/kit/skin_image.h"
#include "ui/kit/text_resources.h"
#include "test_locations.h"

using namespace vantorix::ui;

namespace {

// The skin folder comes from the build's VANTORIX_SKIN_DIR.
const QString kSkinFolder = QString::fromUtf8(VANTORIX_SKIN_DIR);

// Each file name is written once here and shared by kLayouts, kNamedControls, kDevicePages and
// kPictureButtons.
constexpr const char* kMain = "main.ui";
constexpr const char* kMenu = "menu.ui";
constexpr const char* kOption = "XML/CustomControlXML/DeviceOption.ui";
constexpr const char* kPower = "XML/CustomControlXML/MpDevicePower.ui";
constexpr const char* kProfile = "XML/CustomControlXML/DeviceProfile.ui";
constexpr const char* kKeyboard = "XML/DeviceXml/keyboarddevice.ui";
constexpr const char* kMouse = "XML/DeviceXml/mousedevice.ui";
constexpr const char* kPad = "XML/DeviceXml/mousepaddevice.ui";
constexpr const char* kHeadset = "XML/DeviceXml/za6533device.ui";

// Paths are relative to the skin folder; every entry is loaded by the tests that walk all layouts.
const std::vector<const char*> kLayouts = {
    kMain, kMenu, kOption, kPower, kProfile, kKeyboard, kMouse, kPad, kHeadset,
    "XML/CustomControlXML/LightControl.ui", "XML/CustomControlXML/KeySetControl.ui",
    "XML/CustomControlXML/MacroControl.ui", "XML/CustomControlXML/ShootControl.ui",
    "XML/CustomControlXML/Voice6533Control.ui", "XML/CustomControlXML/MagicControl.ui",
    "XML/CustomControlXML/VirtualSet.ui", "PalletDialog.ui",
    "setwnd.ui", "XML/CustomControlXML/device_Update_list_item.ui",
};

// Collects what Qt warns about while a layout is built (unknown classes or
// properties, unreadable pictures).
class WarningCatcher {
public:
    // A Qt message handler is a plain function with no context, so the live catcher is reached
    // through the static s_current; only one catcher may be alive at a time.
    WarningCatcher() : m_previous(qInstallMessageHandler(&WarningCatcher::handle)) { s_current = this; }
    ~WarningCatcher()
    {
        // The previous handler is restored before s_current is cleared, so no message reaches
        // handle with a null s_current.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    const QStringList& warnings() const { return m_warnings; }

private:
    // Debug and info messages are dropped; warnings, critical and fatal messages are kept.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // The offscreen platform says this for every top-level window.
        if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QLatin1String("propagateSizeHints")))
            s_current->m_warnings << message;
    }
    static inline WarningCatcher* s_current = nullptr;
    QtMessageHandler m_previous;
    QStringList m_warnings;
};

class SkinLayoutTest : public ::testing::Test {
protected:
    // One skin serves the whole suite: its controls are registered and English texts loaded once,
    // before any layout is built.
    static void SetUpTestSuite()
    {
        s_skin = new Skin(kSkinFolder);
        registerControls(s_skin->controls());
        ASSERT_TRUE(s_skin->texts().load(QStringLiteral("lan_en.xml")));
    }
    static void TearDownTestSuite()
    {
        delete s_skin;
        s_skin = nullptr;
    }

    // The layout's root, built without errors or warnings.
    QWidget* load(const char* file)
    {
        // The catcher lives only while loadLayout runs, so messages from later showing or resizing
        // are not counted here.
        WarningCatcher catcher;
        QStringList errors;
        // Built without a parent and owned by m_roots, so the returned pointer stays valid until
        // the fixture object of the current test is destroyed.
        auto root = std::unique_ptr<QWidget>(s_skin->loadLayout(QLatin1String(file), nullptr, &errors));
        EXPECT_TRUE(root) << file;
        EXPECT_TRUE(errors.isEmpty()) << file << ": " << errors.join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(catcher.warnings().isEmpty())
            << file << ": " << catcher.warnings().join(QStringLiteral("; ")).toStdString();
        m_roots.push_back(std::move(root));
        return m_roots.back().get();
    }

    // A device page laid out at the size it has in a 900 x 650 window.
    QWidget* showPage(const char* file)
    {
        QWidget* page = load(file);
        // The page is shown at that size so its layouts give real geometry before positions are
        // read.
        page->resize(724, 578);
        page->show();
        // Lets pending layout and show events run before callers measure anything.
        QApplication::processEvents();
        return page;
    }

    static inline Skin* s_skin = nullptr;
    std::vector<std::unique_ptr<QWidget>> m_roots;
};

// SVG files are checked by parsing them, anything else by whether QPixmap can decode it.
bool isUsablePicture(const QString& path)
{
    if (path.endsWith(QLatin1String(".svg")))
        return QSvgRenderer(path).isValid();
    return !QPixmap(path).isNull();
}

// Collects the key attribute of every Text element at any depth, duplicates included; if the file
// cannot be opened the reader sees no input and the list comes back empty.
QStringList languageKeys(const QString& file)
{
    QFile in(QDir(kSkinFolder).filePath(file));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
    QXmlStreamReader xml(&in);
    QStringList keys;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Text"))
            keys << xml.attributes().value(QLatin1String("key")).toString();
    }
    EXPECT_FALSE(xml.hasError()) << file.toStdString();
    return keys;
}

// The pictures a layout file names: icons, label pixmaps, SvgImage sources
// and the key buttons' overlay images.
QStringList picturesNamedIn(const char* file)
{
    QFile in(QDir(kSkinFolder).filePath(QLatin1String(file)));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file;
    QXmlStreamReader xml(&in);
    QStringList pictures;
    // widgetClasses is a stack of the open widget elements' classes, so a string is judged by the
    // innermost widget; property keeps the last property name opened.
    QStringList widgetClasses;
    QString property;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = xml.name();
            if (name == QLatin1String("widget"))
                widgetClasses << xml.attributes().value(QLatin1String("class")).toString();
            else if (name == QLatin1String("property"))
                property = xml.attributes().value(QLatin1String("name")).toString();
            else if (name == QLatin1String("normaloff") || name == QLatin1String("normalon")
                     || name == QLatin1String("pixmap"))
                pictures << xml.readElementText();
            else if (name == QLatin1String("string") && !widgetClasses.isEmpty()
                     && ((property == QLatin1String("source") && widgetClasses.last() == QLatin1String("SvgImage"))
                         || property == QLatin1String("keysetimage") || property == QLatin1String("lightimage")))
                pictures << xml.readElementText();
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("widget")) {
            // Pops the class of the widget element that just closed.
            widgetClasses.removeLast();
        }
    }
    EXPECT_FALSE(xml.hasError()) << file;
    return pictures;
}

// The widget's rectangle in panel coordinates, from mapping its origin up to the panel.
QRect rectIn(const QWidget* widget, const QWidget* panel)
{
    return QRect(widget->mapTo(panel, QPoint(0, 0)), widget->size());
}

std::vector<CDeviceKeyButtonUI*> visibleButtons(const QWidget* panel)
{
    std::vector<CDeviceKeyButtonUI*> buttons;
    // isHidden reads the button's own hidden flag, so this works on pages that were never shown.
    for (CDeviceKeyButtonUI* button : panel->findChildren<CDeviceKeyButtonUI*>())
        if (!button->isHidden())
            buttons.push_back(button);
    return buttons;
}

// Every visible button of the picture lies inside it, and no two overlap.
void expectButtonsApart(const QWidget* panel, const char* file)
{
    const auto buttons = visibleButtons(panel);
    // A picture with no visible buttons fails here instead of passing vacuously; callers also take
    // front() of this list.
    ASSERT_FALSE(buttons.empty()) << file;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const QRect a = rectIn(buttons[i], panel);
        EXPECT_TRUE(panel->rect().contains(a)) << file << " " << buttons[i]->objectName().toStdString();
        // Starting j at i + 1 checks each pair once: n buttons give n(n - 1) / 2 comparisons.
        for (std::size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(a.intersects(rectIn(buttons[j], panel)))
                << file << ": " << buttons[i]->objectName().toStdString() << " overlaps "
                << buttons[j]->objectName().toStdString();
    }
}

// One expectation: in file, the control called name is or inherits className.
struct NamedControl {
    const char* file;
    const char* name;
    const char* className; // as QObject::inherits() knows it
};

// Program classes are given with their namespace, as inherits() matches the full class name.
constexpr NamedControl kNamedControls[] = {
    {kMain, "caption", "QWidget"},
    {kMain, "minbtn", "QPushButton"},
    {kMain, "maxbtn", "QPushButton"},
    {kMain, "restorebtn", "QPushButton"},
    {kMain, "closebtn", "QPushButton"},
    {kMain, "setbtn", "QPushButton"},
    {kMain, "device_select_layout", "QWidget"},
    {kMain, "device_power_switch", "QStackedWidget"},
    {kMain, "device_switch", "QStackedWidget"},
    {kMain, "No_device_Link", "QWidget"},
    {kMain, "simulation_note", "QLabel"},
    {kMain, "nodevice_ok_btn", "QPushButton"},
    {kMain, "control_light_status", "QPushButton"},
    {kMain, "setting_progress", "QProgressBar"},
    {kMain, "text_test", "QLabel"},
    {kMain, "str_test", "QLabel"},
    {kMenu, "about_menu", "QPushButton"},
    {kMenu, "setwnd_menu", "QPushButton"},
    {kMenu, "exit", "QPushButton"},
    {kOption, "device_select", "QPushButton"},
    {kOption, "synchro_device_select", "QCheckBox"},
    {kOption, "device_select_name", "QLabel"},
    {kPower, "device_power_Layout", "QWidget"},
    {kPower, "device_Power_progress", "vantorix::ui::CCircleProgressUI"},
    {kPower, "device_power_value", "QLabel"},
    {kPower, "device_wuxian_logo", "QWidget"},
    {kPower, "device_power_status", "QLabel"},
    {kPower, "device_phone_type", "QLabel"},
    {kProfile, "DeviceProfileItem", "QWidget"},
    {kProfile, "device_profile_combo", "QComboBox"},
    {kProfile, "device_profile_name_edit", "QLineEdit"},
    {kProfile, "profile_menu_layout", "QWidget"},
    {kProfile, "profile_fun_spread_btn", "QPushButton"},
    {kProfile, "device_profile_edit_save_btn", "QPushButton"},
    {kProfile, "device_add_btn", "QPushButton"},
    {kProfile, "device_sub_btn", "QPushButton"},
    {kProfile, "device_export_btn", "QPushButton"},
    {kProfile, "device_import_btn", "QPushButton"},
    {kProfile, "device_copy_btn", "QPushButton"},
    {kProfile, "device_reset_btn", "QPushButton"},
    {kKeyboard, "keyboard_device_key_light", "vantorix::ui::CSelectPanelUI"},
    {kKeyboard, "DeviceProfileItem", "QWidget"},
    {kKeyboard, "LightControlItem", "QWidget"},
    {kKeyboard, "KeySetControlItem", "QWidget"},
    {kKeyboard, "MacroControlItem", "QWidget"},
    {kMouse, "mouse_device_key_light", "vantorix::ui::CSelectPanelUI"},
    {kMouse, "DeviceProfileItem", "QWidget"},
    {kMouse, "LightControlItem", "QWidget"},
    {kMouse, "KeySetControlItem", "QWidget"},
    {kMouse, "MacroControlItem", "QWidget"},
    {kMouse, "ShootControlItem", "QWidget"},
    {kMouse, "device_tishi_info", "QLabel"},
    {kMouse, "logo", "vantorix::ui::CDeviceKeyButtonUI"},
    {kPad, "mousepad_device_key_light", "vantorix::ui::CSelectPanelUI"},
    {kPad, "DeviceProfileItem", "QWidget"},
    {kPad, "LightControlItem", "QWidget"},
    {kHeadset, "headset_device_key_light", "vantorix::ui::CSelectPanelUI"},
    {kHeadset, "DeviceProfileItem", "QWidget"},
    {kHeadset, "LightControlItem", "QWidget"},
    {kHeadset, "Voice6533ControlItem", "QWidget"},
    {kHeadset, "MagicControlItem", "vantorix::ui::CMagicControlUI"},
    {kHeadset, "VirtualSetControlItem", "QWidget"},
};

// Every device page must carry all nine tabs, each checkable and auto-exclusive so one is on at a
// time.
constexpr const char* kOperationTabs[] = {
    "deng_Op_tab", "key_Op_tab", "macro_Op_tab", "system_Op_tab", "cursor_Op_tab",
    "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab", "screen_Op_tab",
};
// Only the devices that have them show these.
constexpr const char* kTabsHiddenAtFirst[] = {"6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab",
                                              "screen_Op_tab"};

constexpr const char* kDevicePages[] = {kKeyboard, kMouse, kPad, kHeadset};

// The buttons of each device picture: "prefix" + 0 .. count - 1.
struct PictureButtons {
    const char* file;
    const char* panel;
    const char* prefix;
    int count;
};

// A file can have several rows: the mouse panel holds both key_0 .. key_10 and light_0 ..
// light_14.
constexpr PictureButtons kPictureButtons[] = {
    {kKeyboard, "keyboard_device_key_light", "key_", 170},
    {kMouse, "mouse_device_key_light", "key_", 11},
    {kMouse, "mouse_device_key_light", "light_", 15},
    {kPad, "mousepad_device_key_light", "light_", 15},
    {kHeadset, "headset_device_key_light", "light_", 13},
};

// Keyboard positions whose factory assignment is no key at all.
bool isSpareKeyboardPosition(int n)
{
    // Positions 18, 19, 20, 104 and 126 upward are spare; among key_0 .. key_169 that is 4 + 44 =
    // 48 positions.
    return n == 18 || n == 19 || n == 20 || n == 104 || n >= 126;
}

// findChildren leaves out the root, so each layout's own name is never compared with its children;
// set::insert returning false marks a duplicate.
TEST_F(SkinLayoutTest, EveryLayoutLoadsWithoutErrorsAndWithUniqueNames)
{
    for (const char* file : kLayouts) {
        QWidget* root = load(file);
        ASSERT_TRUE(root) << file;
        std::set<QString> names;
        for (const QWidget* widget : root->findChildren<QWidget*>()) {
            // Qt's own inner parts of a control (a combo box's view) have no name.
            if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
                continue;
            EXPECT_TRUE(names.insert(widget->objectName()).second)
                << file << ": two controls named " << widget->objectName().toStdString();
        }
    }
}

TEST_F(SkinLayoutTest, NamedControlsHaveTheirClasses)
{
    for (const NamedControl& row : kNamedControls) {
        // Each row loads its file anew; the control is looked up by name anywhere under the root.
        QWidget* root = load(row.file);
        QWidget* control = findControl(root, QLatin1String(row.name));
        ASSERT_TRUE(control) << row.file << ": no " << row.name;
        EXPECT_TRUE(control->inherits(row.className))
            << row.file << ": " << row.name << " is a " << control->metaObject()->className();
    }
}

TEST_F(SkinLayoutTest, MainWindowStartsWithNeutralPagesAndAnEmptyDeviceList)
{
    QWidget* root = load(kMain);
    // Page 0 of both switches stands for "no device"; the program adds the rest.
    EXPECT_EQ(findControl<QStackedWidget>(root, QStringLiteral("device_switch"))->count(), 1);
    EXPECT_EQ(findControl<QStackedWidget>(root, QStringLiteral("device_power_switch"))->count(), 1);
    QWidget* list = findControl(root, QStringLiteral("device_select_layout"));
    ASSERT_TRUE(qobject_cast<QVBoxLayout*>(list->layout()));
    EXPECT_EQ(list->layout()->count(), 0);
    // isHidden checks the widget's own flag, so the unshown root does not make these all read as
    // hidden.
    EXPECT_FALSE(findControl(root, QStringLiteral("No_device_Link"))->isHidden());
    for (const char* hidden : {"simulation_note", "text_test", "str_test", "restorebtn", "setting_progress"})
        EXPECT_TRUE(findControl(root, QLatin1String(hidden))->isHidden()) << hidden;
}

TEST_F(SkinLayoutTest, DevicePagesHaveTheFunctionSwitchesAndOperationTabs)
{
    for (const char* file : kDevicePages) {
        QWidget* page = load(file);
        // Five function pages, with the three-page key function switch nested inside the first of
        // them.
        auto* functions = findControl<QStackedWidget>(page, QStringLiteral("device_function_switch"));
        auto* keyFunctions = findControl<QStackedWidget>(page, QStringLiteral("device_key_function_switch"));
        ASSERT_TRUE(functions && keyFunctions) << file;
        EXPECT_EQ(functions->count(), 5) << file;
        EXPECT_EQ(keyFunctions->count(), 3) << file;
        EXPECT_TRUE(functions->widget(0)->isAncestorOf(keyFunctions)) << file;
        for (const char* tab : kOperationTabs) {
            auto* option = findControl<QAbstractButton>(page, QLatin1String(tab));
            ASSERT_TRUE(option) << file << ": no " << tab;
            EXPECT_TRUE(option->isCheckable() && option->autoExclusive()) << tab;
            // Names are compared by content with qstrcmp, since equal literals in two arrays need
            // not share an address.
            const bool hiddenAtFirst = std::find_if(std::begin(kTabsHiddenAtFirst), std::end(kTabsHiddenAtFirst),
                                                    [&](const char* t) { return qstrcmp(t, tab) == 0; })
                                       != std::end(kTabsHiddenAtFirst);
            EXPECT_EQ(option->isHidden(), hiddenAtFirst) << file << ": " << tab;
        }
    }
}

TEST_F(SkinLayoutTest, IncludedPanelsShowOnTheirPages)
{
    // An editor panel included into a page must be visible when its page is.
    QWidget* page = showPage(kMouse);
    auto* keyFunctions = findControl<QStackedWidget>(page, QStringLiteral("device_key_function_switch"));
    // Each key function page is made current in turn, and after processing events every direct
    // child of that page must be visible.
    for (int i = 0; i < keyFunctions->count(); ++i) {
        keyFunctions->setCurrentIndex(i);
        QApplication::processEvents();
        for (QWidget* panel : keyFunctions->currentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(panel->isVisible()) << panel->objectName().toStdString();
    }
}

TEST_F(SkinLayoutTest, PicturesHoldTheirKeyAndLedButtons)
{
    for (const PictureButtons& row : kPictureButtons) {
        QWidget* page = load(row.file);
        auto* panel = findControl<CSelectPanelUI>(page, QLatin1String(row.panel));
        ASSERT_TRUE(panel) << row.file;
        // Every name prefix0 .. prefix(count - 1) must exist; e.g. on the keyboard key_18 is
        // hidden and disabled, key_21 shown and enabled.
        for (int n = 0; n < row.count; ++n) {
            const QString name = QLatin1String(row.prefix) + QString::number(n);
            auto* button = findControl<CDeviceKeyButtonUI>(panel, name);
            ASSERT_TRUE(button) << row.file << ": no " << name.toStdString();
            // Only the keyboard row has 170 buttons, so only it has spare positions.
            const bool spare = row.count == 170 && isSpareKeyboardPosition(n);
            EXPECT_EQ(button->isHidden(), spare) << name.toStdString();
            EXPECT_EQ(button->isEnabled(), !spare) << name.toStdString();
        }
        // No button with the index count may exist, so count is exact, e.g. no key_170 on the
        // keyboard.
        EXPECT_FALSE(findControl(panel, QLatin1String(row.prefix) + QString::number(row.count))) << row.file;
    }
}

TEST_F(SkinLayoutTest, PictureButtonsDoNotOverlapAtEitherScale)
{
    for (const char* file : kDevicePages) {
        QWidget* page = showPage(file);
        auto* panel = page->findChild<CSelectPanelUI*>();
        ASSERT_TRUE(panel) << file;
        expectButtonsApart(panel, file);
        // Size of the first visible button before scaling, compared after scaling below.
        const QSize keySize = visibleButtons(panel).front()->size();

        // The window's DPI scaling moves the buttons with the picture.
        DpiScaler scaler(page);
        // At 144 the test expects every button to grow by 1.5 and still lie inside the picture
        // without overlapping another.
        scaler.apply(144);
        QApplication::processEvents();
        expectButtonsApart(panel, file);
        EXPECT_EQ(visibleButtons(panel).front()->size(), keySize * 1.5) << file;
    }
}

TEST_F(SkinLayoutTest, KeyboardKeysSitWhereAKeyboardHasThem)
{
    QWidget* page = showPage(kKeyboard);
    auto* panel = findControl(page, QStringLiteral("keyboard_device_key_light"));
    // Rectangle of key_n in the panel's coordinates.
    auto at = [&](int n) { return rectIn(findControl(panel, QStringLiteral("key_%1").arg(n)), panel); };
    enum class Is { LeftOf, Above, Taller };
    struct Relation {
        int a;
        Is is;
        int b;
    };
    constexpr Relation kRelations[] = {
        {0, Is::LeftOf, 1},     // Esc, F1
        {12, Is::LeftOf, 13},   // F12, Print Screen
        {0, Is::Above, 21},     // Esc, `
        {22, Is::Above, 43},    // 1, Q
        {43, Is::Above, 64},    // Q, A
        {64, Is::Above, 85},    // A, Z
        {85, Is::Above, 105},   // Z, left Ctrl
        {105, Is::LeftOf, 108}, // left Ctrl, space
        {108, Is::LeftOf, 112}, // space, right Ctrl
        {34, Is::LeftOf, 35},   // Backspace, Insert
        {96, Is::Above, 114},   // up, down
        {113, Is::LeftOf, 114}, // left, down
        {114, Is::LeftOf, 115}, // down, right
        {38, Is::Above, 59},    // Num Lock, keypad 7
        {97, Is::Above, 116},   // keypad 1, keypad 0
        {118, Is::Taller, 97},  // keypad Enter, keypad 1
        {120, Is::LeftOf, 22},  // M1, 1
    };
    // LeftOf and Above demand a strict gap: a's right edge before b's left edge, a's bottom before
    // b's top; Taller compares heights only.
    for (const Relation& r : kRelations) {
        const QRect a = at(r.a), b = at(r.b);
        switch (r.is) {
        case Is::LeftOf: EXPECT_LT(a.right(), b.left()) << r.a << " left of " << r.b; break;
        case Is::Above: EXPECT_LT(a.bottom(), b.top()) << r.a << " above " << r.b; break;
        case Is::Taller: EXPECT_GT(a.height(), b.height()) << r.a << " taller than " << r.b; break;
        }
    }
}

TEST_F(SkinLayoutTest, KeyboardPictureShowsRegionalLegendsOnlyInTheirLayout)
{
    QWidget* page = load(kKeyboard);
    const QList<CDeviceKeyButtonUI*> keys = page->findChildren<CDeviceKeyButtonUI*>();
    // Switches every key to layout, then keeps each shown legend holding a character of script;
    // for Hiragana a yen sign also counts.
    auto legendsOf = [&](KeyboardLayout layout, QChar::Script script) {
        QStringList found;
        for (CDeviceKeyButtonUI* key : keys) {
            key->setKeyboardLayout(layout);
            const QString legend = key->shownLegend();
            if (std::any_of(legend.begin(), legend.end(), [&](QChar c) { return c.script() == script; })
                || (script == QChar::Script_Hiragana && legend.contains(QChar(0x00A5)))) // ¥
                found << legend;
        }
        return found;
    };
    // A keyboard that reports no layout gets the plain picture: no Japanese
    // or Korean legends beside each other.
    for (QChar::Script script : {QChar::Script_Hiragana, QChar::Script_Han, QChar::Script_Hangul})
        EXPECT_TRUE(legendsOf(KeyboardLayout::Plain, script).isEmpty())
            << legendsOf(KeyboardLayout::Plain, script).join(QLatin1Char(' ')).toStdString();
    // Under the Japanese layout the yen legend appears and no Hangul; under the Korean layout the
    // Korean legend appears and no Hiragana.
    EXPECT_TRUE(legendsOf(KeyboardLayout::Japanese, QChar::Script_Hiragana).contains(QStringLiteral("¥")));
    EXPECT_TRUE(legendsOf(KeyboardLayout::Japanese, QChar::Script_Hangul).isEmpty());
    EXPECT_TRUE(legendsOf(KeyboardLayout::Korean, QChar::Script_Hangul).contains(QStringLiteral("한자")));
    EXPECT_TRUE(legendsOf(KeyboardLayout::Korean, QChar::Script_Hiragana).isEmpty());
    // The keys stay where they are, only their legends go.
    for (const char* name : {"key_79", "key_80", "key_81", "key_82", "key_83", "key_100", "key_101"})
        EXPECT_FALSE(findControl(page, QLatin1String(name))->isHidden()) << name;
}

TEST_F(SkinLayoutTest, ImagesTheProgramAsksForAreInTheSkin)
{
    // 2 application pictures, 7 device sets times 4 suffixes = 28 device icons and 7 power
    // pictures: 37 names in all.
    QStringList names = {QStringLiteral("images/app.svg"), QStringLiteral("images/tray.svg")};
    for (const char* set : {"kb_device", "ms_device", "hard_mp_device", "soft_mp_device", "hd_device", "hub_device",
                            "unknow_device"})
        for (const char* suffix : {"_normal.png", "_selected.png", "_synchro_normal.png", "_synchro_selected.png"})
            names << QStringLiteral("common/device_ico/") + QLatin1String(set) + QLatin1String(suffix);
    for (const char* power : {"powered", "powering", "power", "Phone_type_iphone", "Phone_type_samsung",
                              "Phone_type_other", "Phone_type_no_device"})
        names << QStringLiteral("power/") + QLatin1String(power) + QLatin1String(".png");
    // The program names bitmaps; the kit finds the skin's drawing of the same name.
    for (const QString& name : names)
        EXPECT_FALSE(SkinPixmap(name).isNull()) << name.toStdString();
}

TEST_F(SkinLayoutTest, PicturesNamedInLayoutsExist)
{
    // Each picture found by picturesNamedIn must both exist in the skin folder and decode.
    for (const char* file : kLayouts) {
        for (const QString& picture : picturesNamedIn(file)) {
            const QString path = QDir(kSkinFolder).filePath(picture);
            EXPECT_TRUE(QFileInfo::exists(path)) << file << ": " << picture.toStdString();
            EXPECT_TRUE(isUsablePicture(path)) << file << ": " << picture.toStdString();
        }
    }
}

TEST_F(SkinLayoutTest, EveryTextKeyHasAnEnglishAndAChineseText)
{
    // Keys the program sets itself at run time, which no layout names.
    QStringList keys = {
        QStringLiteral("kb_device_name_text"),     QStringLiteral("ms_device_name_text"),
        QStringLiteral("hard_mp_device_name_text"), QStringLiteral("soft_mp_device_name_text"),
        QStringLiteral("hd_device_name_text"),     QStringLiteral("hub_device_name_text"),
        QStringLiteral("unknow_device_name_text"), QStringLiteral("Phone_type_iphone"),
        QStringLiteral("Phone_type_samsung"),      QStringLiteral("Phone_type_other"),
        QStringLiteral("Phone_type_no_device"),    QStringLiteral("Light_Set"),
        QStringLiteral("Overall_Light_Set"),
    };
    for (const char* file : kLayouts) {
        QWidget* root = load(file);
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        // findChildren leaves out the root, so it is added to have its own text keys checked too.
        widgets << root;
        for (const QWidget* widget : widgets)
            for (const char* property : {TextResources::kKeyProperty, "toolTipKey"})
                if (const QString key = widget->property(property).toString(); !key.isEmpty())
                    keys << key;
    }
    const QStringList english = languageKeys(QStringLiteral("lan_en.xml"));
    const QStringList chinese = languageKeys(QStringLiteral("lan_cn.xml"));
    // A key must be in both language files; a key used by several widgets is checked once per use.
    for (const QString& key : keys) {
        EXPECT_TRUE(english.contains(key)) << "lan_en.xml lacks " << key.toStdString();
        EXPECT_TRUE(chinese.contains(key)) << "lan_cn.xml lacks " << key.toStdString();
    }
}

} // namespace
