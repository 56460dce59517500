#pragma once

#include <QString>

namespace vantorix {
class CQuillonKeyboardDevice;
}

namespace vantorix::ui {

class DevicePageView;
class TextResources;

// The tool tips of a keyboard page's key buttons: each key names what it is
// from the factory (the title) and what it is set to do now, and shows the
// changed mark while the two differ. Names are language texts, so they are
// shown again after a language change. A key whose assignment has no name
// keeps the tip it had.
void showKeyboardKeyToolTips(DevicePageView& page, const CQuillonKeyboardDevice& keyboard,
                             const TextResources& texts);

// A tool tip of a title line over a text line.
QString keyToolTipText(const QString& title, const QString& text);

} // namespace vantorix::ui
