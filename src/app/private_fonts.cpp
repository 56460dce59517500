#include "private_fonts.h"

#include <QFontDatabase>
#include <QString>

#include "platform/folders.h"

namespace vantorix::app {
namespace {

constexpr const char* kFontFiles[] = {
    "Font/Simplified_Chinese.ttf",
    "Font/Brackwen-Regular.otf",
    "Font/NotoSansThai-Regular.ttf",
    "Font/NotoSansCJKtc-Regular.otf",
};

} // namespace

int LoadPrivateFonts()
{
    const auto folder = ExecutableFolder();
    int loaded = 0;
    for (const char* file : kFontFiles) {
        const QString path = QString::fromStdString((folder / file).string());
        if (QFontDatabase::addApplicationFont(path) >= 0)
            ++loaded;
    }
    return loaded;
}

} // namespace vantorix::app
