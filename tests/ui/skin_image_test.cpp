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
    EXPECT_FALSE(SkinPixmap(QStringLiteral("icons/dot.png")).isNull());
    EXPECT_TRUE(SkinPixmap(QStringLiteral("icons/missing.png")).isNull());
    Skin::setCurrent(nullptr);
}
