/*
 * Checks skin-relative names and maps them to real files inside a skin folder.
 */
#include "skin_path.h"

#include <QDir>
#include <QFileInfo>

#include "platform/folders.h"

namespace vantorix::ui {

bool IsSkinRelativeName(const QString& name)
{
    // Backslashes are refused so that no second path separator gets past the split on '/'.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(QLatin1Char('\\')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (!IsPlainFileName(part.toStdString()))
            return false;
    }
    return true;
}

std::optional<QString> FindInSkinFolder(const QString& folder, const QString& name)
{
    if (!IsSkinRelativeName(name))
        return std::nullopt;
    const QFileInfo file(QDir(folder).filePath(name));
    if (!file.isFile())
        return std::nullopt;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = file.canonicalFilePath();
    // Canonical paths resolve links, and the trailing '/' keeps a folder "/s/blue" from matching a
    // file under "/s/blue2".
    if (canonicalFolder.isEmpty() || !canonicalFile.startsWith(canonicalFolder + QLatin1Char('/')))
        return std::nullopt;
    return canonicalFile;
}

} // namespace vantorix::ui
