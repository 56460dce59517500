/*
 * Checks the skin image lookups against skins built in temporary folders from small SVG files. A
 * .png name is answered by the .svg of the same base name, and SkinIcon gives the same cached icon
 * however the name is spelled. Its cache stays smaller than the number of files asked for, and two
 * skins with equal file names do not share a cached picture. Each test makes its Skin current
 * around the lookups and clears it before the skin is destroyed.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ui/kit/skin.h"
#include "ui/kit/skin_image.h"

using namespace vantorix::ui;

TEST(SkinImageTest, ABitmapNameFindsTheVectorPictureOfTheSameName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir(folder.path()).mkpath(QStringLiteral("icons"));
    QFile svg(folder.filePath(QStringLiteral("icons/dot.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
              "<circle cx='8' cy='8' r='6' fill='#19d3ff'/></svg>");
    svg.close();

    Skin skin(folder.path());
    Skin::setCurrent(&skin);
    // Only dot.svg exists, yet the .png name finds it; a name with no file of either kind gives a
    // null pixmap.
    EXPECT_FALSE(SkinPixmap(QStringLiteral("icons/dot.png")).isNull());
    EXPECT_TRUE(SkinPixmap(QStringLiteral("icons/missing.png")).isNull());
    Skin::setCurrent(nullptr);
}

namespace {

// A one-colour square picture `name` in the folder.
void writeDot(const QTemporaryDir& folder, const QString& name, const char* colour)
{
    QFile svg(folder.filePath(name));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                         "<rect width='16' height='16' fill='")
              + colour + "'/></svg>");
}

} // namespace

TEST(SkinImageTest, AFileGivesTheSameIconEveryTimeAndTheIconsKeptAreBounded)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    constexpr int kFiles = 600; // more than any skin has
    for (int i = 0; i < kFiles; ++i)
        writeDot(folder, QStringLiteral("dot%1.svg").arg(i), "#19d3ff");
    Skin skin(folder.path());
    Skin::setCurrent(&skin);

    const QIcon first = SkinIcon(QStringLiteral("dot0.png"));
    ASSERT_FALSE(first.isNull());
    // Equal cacheKey values mean the same cached icon is returned for the .svg name, the .png name
    // and a repeat request.
    EXPECT_EQ(SkinIcon(QStringLiteral("dot0.svg")).cacheKey(), first.cacheKey());
    EXPECT_EQ(SkinIcon(QStringLiteral("dot0.png")).cacheKey(), first.cacheKey());
    EXPECT_TRUE(SkinIcon(QStringLiteral("missing.png")).isNull());

    // Requesting all 600 files, then finding fewer than 600 icons held, shows older entries are
    // dropped rather than kept without limit.
    for (int i = 0; i < kFiles; ++i)
        EXPECT_FALSE(SkinIcon(QStringLiteral("dot%1.svg").arg(i)).isNull()) << i;
    EXPECT_GT(SkinIconCacheCount(), 0);
    EXPECT_LT(SkinIconCacheCount(), kFiles);
    Skin::setCurrent(nullptr);
}

TEST(SkinImageTest, AnotherSkinsPictureOfTheSameNameIsNotTakenForThisOnes)
{
    QTemporaryDir redFolder;
    QTemporaryDir blueFolder;
    writeDot(redFolder, QStringLiteral("dot.svg"), "#ff0000");
    writeDot(blueFolder, QStringLiteral("dot.svg"), "#0000ff");
    auto colourOf = [](const QString& folder) {
        Skin skin(folder);
        Skin::setCurrent(&skin);
        // Pixel (8, 8) is the centre of the 16 x 16 square; pixmap and icon must show the same
        // colour for the current skin.
        const QColor pixmapColour = SkinPixmap(QStringLiteral("dot.png")).toImage().pixelColor(8, 8);
        const QColor iconColour = SkinIcon(QStringLiteral("dot.png")).pixmap(16, 16).toImage().pixelColor(8, 8);
        Skin::setCurrent(nullptr);
        EXPECT_EQ(pixmapColour, iconColour);
        return pixmapColour;
    };
    // The red skin is asked first, so the blue result proves the second skin's lookup is not
    // answered from what the first left cached.
    EXPECT_EQ(colourOf(redFolder.path()), QColor(Qt::red));
    EXPECT_EQ(colourOf(blueFolder.path()), QColor(Qt::blue));
}
