#pragma once

#include <optional>

#include <QString>

namespace vantorix::ui {

// True for a name relative to the skin folder made of plain names only
// ("msgwnd.ui", "controls/keyset.ui"): not absolute, no "..", no backslash.
bool IsSkinRelativeName(const QString& name);

// The canonical path of an existing file `name` inside `folder`, or nothing
// when the name is refused, the file is missing, or a link leads outside.
std::optional<QString> FindInSkinFolder(const QString& folder, const QString& name);

} // namespace vantorix::ui
