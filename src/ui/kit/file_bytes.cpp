/*
 * Converts the path with QFile::encodeName, reads it through readRegularFile, and copies the bytes
 * into a QByteArray; an empty path or any state other than Read gives nothing.
 */
#include "ui/kit/file_bytes.h"

#include <QFile>

#include "platform/regular_file.h"

namespace vantorix::ui {

std::optional<QByteArray> ReadFileBytes(const QString& path, std::size_t maxBytes)
{
    if (path.isEmpty())
        return std::nullopt;
    const FileBytes file = readRegularFile(QFile::encodeName(path).toStdString(), maxBytes);
    if (file.state != FileRead::Read)
        return std::nullopt;
    return QByteArray(file.bytes.data(), static_cast<qsizetype>(file.bytes.size()));
}

} // namespace vantorix::ui
