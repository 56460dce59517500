/*
 * Turns a device table's layout path into the skin's file name: backslashes become slashes, and a
 * final .xml in any case becomes .ui.
 */
#include "skin_layout_name.h"

namespace vantorix::ui {

QString SkinLayoutName(std::string_view tableName)
{
    QString name = QString::fromUtf8(tableName.data(), static_cast<qsizetype>(tableName.size()));
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        name = name.left(name.size() - 4) + QLatin1String(".ui");
    return name;
}

} // namespace vantorix::ui
