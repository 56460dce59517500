#pragma once

class QAbstractButton;

namespace vantorix::ui {

// Shows a check box or option as checked or not without raising anything,
// also clearing the last checked option of an exclusive group (which Qt
// otherwise refuses).
void SetCheckedQuietly(QAbstractButton* button, bool checked);

} // namespace vantorix::ui
