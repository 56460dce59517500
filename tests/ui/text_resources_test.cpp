/*
 * Tests TextResources, which loads key-to-text tables from language files in a folder and fills in
 * the text of widgets that carry a key property. The fixture writes two small language files into
 * a temporary folder that the loader is pointed at. track() applies the current language to a
 * widget tree and keeps it updated on later loads. setText either translates a key or sets
 * finished text that later loads leave alone. A failed load leaves the previous language in place.
 */
#include "ui/kit/text_resources.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include "test_locations.h"

using vantorix::ui::TextIs;
using vantorix::ui::TextResources;

namespace {

class TextResourcesTest : public ::testing::Test {
protected:
    // folder is declared before texts, so it already exists when texts takes its path. The files
    // themselves are written afterwards, before any load.
    TextResourcesTest() : texts(folder.path())
    {
        write("lan_en.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<Language><Text key="hello" value="Hello"/><Text key="ok" value="OK"/><Text key="software_rev_text" value="Version "/></Language>)");
        write("lan_cn.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<Language><Text key="hello" value="你好"/><Text key="ok" value="确定"/><Text key="software_rev_text" value="版本："/></Language>)");
    }

    void write(const QString& name, const QByteArray& content)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir folder;
    TextResources texts;
};

TEST_F(TextResourcesTest, KeyedControlsShowTheLanguageAndFollowItsChanges)
{
    QWidget root;
    auto* label = new QLabel(&root);
    label->setProperty(TextResources::kKeyProperty, "hello");
    auto* button = new QPushButton(&root);
    button->setProperty(TextResources::kKeyProperty, "ok");
    auto* plain = new QLabel("as given", &root);
    int changes = 0;
    // Counts languageChanged signals, one for each successful load.
    QObject::connect(&texts, &TextResources::languageChanged, [&] { ++changes; });

    ASSERT_TRUE(texts.load("lan_en.xml"));
    // Tracking starts after the first load, so the current language is applied to the keyed
    // children at once.
    texts.track(&root);
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_EQ(button->text(), "OK");

    ASSERT_TRUE(texts.load("lan_cn.xml"));
    EXPECT_EQ(label->text(), "你好");
    EXPECT_EQ(button->text(), "确定");
    // A widget without the key property keeps the text it was given.
    EXPECT_EQ(plain->text(), "as given");
    EXPECT_EQ(texts.language(), "lan_cn.xml");
    // Both loads signal, including the one that came before track().
    EXPECT_EQ(changes, 2);
}

TEST_F(TextResourcesTest, HiddenLabelTranslatesAKeyForTheProgram)
{
    ASSERT_TRUE(texts.load("lan_cn.xml"));
    QLabel textTest;
    textTest.hide();
    texts.setText(&textTest, "software_rev_text", TextIs::Key);
    // shownText gives the label's text even though it was never shown.
    EXPECT_EQ(TextResources::shownText(&textTest), "版本：");
    texts.setText(&textTest, "unknown_key", TextIs::Key);
    // An unknown key falls back to showing the key itself.
    EXPECT_EQ(TextResources::shownText(&textTest), "unknown_key");
}

TEST_F(TextResourcesTest, FinishedTextStaysAcrossLanguageChanges)
{
    ASSERT_TRUE(texts.load("lan_en.xml"));
    QLabel label;
    texts.track(&label);
    texts.setText(&label, "hello", TextIs::Key);
    // Marking the text as finished takes the label out of retranslation, so the next load keeps it
    // as it is.
    texts.setText(&label, "hello", TextIs::Finished);
    ASSERT_TRUE(texts.load("lan_cn.xml"));
    EXPECT_EQ(label.text(), "hello");
}

TEST_F(TextResourcesTest, UnusableFilesChangeNothing)
{
    // broken.xml never closes its root and other.xml has a different root element, so neither
    // parses as a language file.
    write("broken.xml", "<Language><Text key=\"hello\" value=\"Broken\"/>");
    write("other.xml", "<Strings><Text key=\"hello\" value=\"Other\"/></Strings>");
    ASSERT_TRUE(texts.load("lan_en.xml"));
    // Also refused are a missing file, a parent escape, an absolute path and an empty name.
    for (const char* name : {"missing.xml", "broken.xml", "other.xml", "../lan_cn.xml", "/etc/hostname", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(texts.load(name));
        EXPECT_EQ(texts.text("hello"), "Hello");
        EXPECT_EQ(texts.language(), "lan_en.xml");
    }
}

QSet<QString> keysOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    QSet<QString> keys;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Text"))
            keys.insert(xml.attributes().value("key").toString());
    }
    // These checks do not stop the test, so a file that cannot be read or parsed still returns
    // whatever keys were found.
    EXPECT_FALSE(xml.hasError()) << path.toStdString();
    return keys;
}

TEST(SkinLanguagesTest, EveryLanguageHasEveryKey)
{
    const QString skin = VANTORIX_SKIN_DIR;
    const QSet<QString> english = keysOf(skin + "/lan_en.xml");
    const QSet<QString> chinese = keysOf(skin + "/lan_cn.xml");
    EXPECT_FALSE(english.isEmpty());
    // Subtracting in both directions leaves nothing only when the two languages hold exactly the
    // same keys.
    EXPECT_EQ(QSet<QString>(english).subtract(chinese), QSet<QString>());
    EXPECT_EQ(QSet<QString>(chinese).subtract(english), QSet<QString>());
}

} // namespace
