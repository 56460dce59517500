/*
 * Checks that the skin loader builds widget trees from layout files in a temporary skin folder,
 * using a control registry filled by registerControls. The helpers below assemble small layout
 * documents from widget, button and Include elements, and each test writes its files before
 * loading them. An Include element names a source file that is loaded and put in the placeholder's
 * place, within a depth bound. Load problems do not throw. They land in errors(), where the tests
 * count them alongside what was still built. The last checks load the program's own layouts and a
 * stacked widget whose page comes from an include.
 */
#include "ui/kit/skin_loader.h"

#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ui/controls/circle_progress_ui.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "test_locations.h"

using namespace vantorix::ui;

namespace {

// A layout whose root holds the given widget elements in a vertical layout.
QByteArray layoutFile(const QString& rootName, const QString& items)
{
    // Both %1 uses take rootName, so the root widget and its layout share the same base name.
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Test</class>
 <widget class="QWidget" name="%1">
  <layout class="QVBoxLayout" name="%1_layout">%2</layout>
 </widget>
</ui>
)").arg(rootName, items).toUtf8();
}

QString item(const QString& widgetXml)
{
    return QStringLiteral("<item>%1</item>").arg(widgetXml);
}

QString include(const QString& name, const QString& source)
{
    // The source property carries stdset="0", the form a dynamic property takes in the file, which
    // the loader reads to find the file to include.
    return item(QStringLiteral(R"(<widget class="Include" name="%1"><property name="source" stdset="0"><string>%2</string></property></widget>)")
                    .arg(name, source));
}

QString button(const QString& name)
{
    return item(QStringLiteral(R"(<widget class="QPushButton" name="%1"/>)").arg(name));
}

class SkinLoaderTest : public ::testing::Test {
protected:
    // The registry must hold the custom controls before any SkinLoader is built with it, or their
    // class names could not be created.
    SkinLoaderTest() { registerControls(controls); }

    void write(const QString& name, const QByteArray& content)
    {
        const QString path = folder.filePath(name);
        // Creates any subfolders in the name first, so names such as "parts/inner.ui" can be
        // written.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir folder;
    ControlRegistry controls;
};

TEST_F(SkinLoaderTest, CreatesARegisteredControlByClassNameWithItsProperties)
{
    // The second control uses lightimage, a custom string property, to show that non-standard
    // properties reach the created control.
    write("page.ui", layoutFile("page", item(R"(
        <widget class="CCircleProgressUI" name="battery_ring">
         <property name="minimum"><number>10</number></property>
         <property name="maximum"><number>110</number></property>
         <property name="value"><number>50</number></property>
        </widget>)") + item(R"(
        <widget class="CDeviceKeyButtonUI" name="key_7">
         <property name="lightimage"><string>keys/light.png</string></property>
        </widget>)")));
    SkinLoader loader(folder.path(), controls);
    std::unique_ptr<QWidget> root(loader.loadLayout("page.ui"));
    ASSERT_TRUE(root);
    EXPECT_TRUE(loader.errors().isEmpty()) << loader.errors().join("; ").toStdString();

    auto* ring = findControl<CCircleProgressUI>(root.get(), "battery_ring");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->sweepDegrees(), 180);
    auto* key = findControl<CDeviceKeyButtonUI>(root.get(), "key_7");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->lightImage(), "keys/light.png");
    // findControl checks the type as well as the name, so a matching name on a different class
    // gives null.
    EXPECT_EQ(findControl<CCircleProgressUI>(root.get(), "key_7"), nullptr); // wrong type
}

TEST_F(SkinLoaderTest, EveryControlClassIsRegisteredUnderItsName)
{
    const char* const names[] = {
        "CCircleProgressUI",      "CChartViewUI",          "CWndUI",
        "CSelectPanelUI",         "CDeviceKeyButtonUI",    "CCloudShareListItemUI",
        "CComboEditContainerElementUI", "CHandImgButtonUI", "CHandImgSelectButtonUI",
        "CRedioMacroButtonUI",    "CMagicControlUI",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::unique_ptr<QWidget> control(controls.create(name, nullptr));
        ASSERT_TRUE(control);
        // Compares only the end of the class name, because the registered classes sit inside a
        // namespace whose prefix comes before "::".
        EXPECT_TRUE(QString(control->metaObject()->className()).endsWith(QString("::") + name));
    }
}

TEST_F(SkinLoaderTest, IncludedLayoutsAreInsertedNested)
{
    // main holds three items in order: before_btn at 0, the include at 1 and after_btn at 2, so
    // the included root should land at index 1.
    write("main.ui", layoutFile("main", button("before_btn") + include("profile_slot", "middle.ui") + button("after_btn")));
    write("middle.ui", layoutFile("middle", include("inner_slot", "parts/inner.ui")));
    write("parts/inner.ui", layoutFile("inner", button("deep_btn")));

    SkinLoader loader(folder.path(), controls);
    std::unique_ptr<QWidget> root(loader.loadLayout("main.ui"));
    ASSERT_TRUE(root);
    EXPECT_TRUE(loader.errors().isEmpty()) << loader.errors().join("; ").toStdString();

    QWidget* middle = findControl(root.get(), "middle");
    ASSERT_NE(middle, nullptr);
    // In the placeholder's place: between the two buttons of the layout.
    EXPECT_EQ(root->layout()->indexOf(middle), 1);
    QWidget* inner = findControl(middle, "inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(middle->layout()->indexOf(inner), 0);
    EXPECT_NE(findControl<QPushButton>(inner, "deep_btn"), nullptr);
    // The placeholders themselves must be gone once their content has replaced them.
    EXPECT_EQ(findControl(root.get(), "profile_slot"), nullptr);
    EXPECT_EQ(findControl(root.get(), "inner_slot"), nullptr);
}

TEST_F(SkinLoaderTest, UnusableIncludesLeaveTheirPlaceholderAndTheRestStands)
{
    QTemporaryDir outside;
    QFile secret(outside.filePath("secret.ui"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write(layoutFile("secret", button("secret_btn")));
    secret.close();
    // The link sits inside the skin folder but points at a file outside it, so the loader must
    // refuse it even though the name itself looks plain.
    ASSERT_TRUE(QFile::link(secret.fileName(), folder.filePath("linked.ui")));

    // Each source is refused in its own way: a parent escape, an absolute path, a backslash
    // separator, a ".." step inside the folder, a file that does not exist, the outward link, and
    // an empty name.
    const QString refused[] = {
        "../secret.ui", secret.fileName(), "parts\\inner.ui", "parts/../main.ui", "missing.ui", "linked.ui", "",
    };
    for (const QString& source : refused) {
        SCOPED_TRACE(source.toStdString());
        write("main.ui", layoutFile("main", include("slot", source) + button("after_btn")));
        SkinLoader loader(folder.path(), controls);
        std::unique_ptr<QWidget> root(loader.loadLayout("main.ui"));
        ASSERT_TRUE(root);
        // One error per refused include, and the load still returns the rest of the tree.
        EXPECT_EQ(loader.errors().size(), 1);
        EXPECT_NE(findControl(root.get(), "slot"), nullptr);
        EXPECT_NE(findControl<QPushButton>(root.get(), "after_btn"), nullptr);
        EXPECT_EQ(findControl(root.get(), "secret_btn"), nullptr);
    }
}

TEST_F(SkinLoaderTest, IncludeLoopsStopAtTheDepthBound)
{
    write("loop.ui", layoutFile("loop", include("again", "loop.ui")));
    SkinLoader loader(folder.path(), controls);
    std::unique_ptr<QWidget> root(loader.loadLayout("loop.ui"));
    ASSERT_TRUE(root);
    ASSERT_EQ(loader.errors().size(), 1);
    EXPECT_TRUE(loader.errors().front().contains("nested"));
    int depth = 0;
    // Walks down through direct children named "loop", each one the root of the next nested copy,
    // counting the levels that were inserted.
    for (QWidget* level = root.get(); (level = level->findChild<QWidget*>("loop", Qt::FindDirectChildrenOnly));)
        ++depth;
    // The file includes itself, so only the depth bound stops it, and exactly kMaxIncludeDepth
    // copies are nested.
    EXPECT_EQ(depth, SkinLoader::kMaxIncludeDepth);
}

TEST_F(SkinLoaderTest, LayoutNamesOutsideTheSkinFolderAreRefused)
{
    write("ok.ui", layoutFile("ok", button("b")));
    SkinLoader loader(folder.path(), controls);
    EXPECT_NE(loader.resolve("ok.ui"), std::nullopt);
    // Absolute, parent, "./" prefixed, ".."-containing, trailing-slash and empty names are all
    // refused, even when they would reach an existing file.
    for (const char* name : {"/etc/passwd", "../ok.ui", "./ok.ui", "a/../ok.ui", "ok.ui/", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loader.resolve(name), std::nullopt);
        EXPECT_EQ(loader.loadLayout(name), nullptr);
        // One loader is reused through the loop, yet the count stays at one, so each call reports
        // only its own error rather than adding to a running total.
        EXPECT_EQ(loader.errors().size(), 1);
    }
}

TEST(SkinFilesTest, TheProgramsLayoutsLoadCleanly)
{
    // Uses the real skin folder from the build, with the registry that Skin owns.
    Skin skin(VANTORIX_SKIN_DIR);
    registerControls(skin.controls());
    for (const char* name : {"msgwnd.ui", "aboutwnd.ui", "comboeditelementitem.ui"}) {
        SCOPED_TRACE(name);
        QStringList errors;
        std::unique_ptr<QWidget> root(skin.loadLayout(name, nullptr, &errors));
        EXPECT_TRUE(root);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    }
}

} // namespace

TEST_F(SkinLoaderTest, AnIncludedStackPageTakesThePlaceholdersPlaceAndShows)
{
    write("stack.ui", QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <widget class="QStackedWidget" name="pages">
  <property name="currentIndex"><number>1</number></property>
  <widget class="QWidget" name="first_page"/>
  <widget class="Include" name="second_slot"><property name="source" stdset="0"><string>page.ui</string></property></widget>
  <widget class="QWidget" name="third_page"/>
 </widget>
</ui>
)"));
    write("page.ui", layoutFile("included_page", button("page_btn")));
    SkinLoader loader(folder.path(), controls);
    std::unique_ptr<QWidget> root(loader.loadLayout("stack.ui"));
    ASSERT_TRUE(root);
    auto* stack = qobject_cast<QStackedWidget*>(root.get());
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->count(), 3);
    EXPECT_EQ(stack->widget(1)->objectName(), "included_page");
    EXPECT_EQ(stack->currentIndex(), 1);
    root->show();
    // The included page must be shown along with the stack, not left hidden as a replaced child
    // might be.
    EXPECT_TRUE(findControl(root.get(), "page_btn")->isVisible());
}
