#pragma once

#include <cstddef>
#include <optional>

#include <QByteArray>
#include <QString>

namespace vantorix::ui {

// The bytes of a skin file or of a file the user chose, read through the
// program's checked reader (platform/regular_file.h): nothing when the path
// names no regular file of at most `maxBytes`, so a FIFO never blocks the
// window and a device node never floods it.
std::optional<QByteArray> ReadFileBytes(const QString& path, std::size_t maxBytes);

// A layout, style sheet or language file of the skin is never near this.
inline constexpr std::size_t kMaxSkinTextBytes = 4u * 1024u * 1024u;

} // namespace vantorix::ui
