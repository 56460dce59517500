#include "key_tool_tips.h"

#include <algorithm>

#include "devices/quillon_keyboard_device.h"
#include "profiles/assignment_name.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/kit/text_resources.h"
#include "ui/pages/device_page_view.h"

namespace vantorix::ui {

QString keyToolTipText(const QString& title, const QString& text)
{
    // Names may hold "<" or "&" (a macro's own name): they are shown, not read as markup.
    return QStringLiteral("<b>%1</b><br/>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped());
}

void showKeyboardKeyToolTips(DevicePageView& page, const CQuillonKeyboardDevice& keyboard,
                             const TextResources& texts)
{
    const TextLookup lookup = [&texts](std::string_view key) {
        return texts.text(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))).toStdString();
    };
    const std::vector<KeyAssignmentEntry>& keys = keyboard.keyList();
    const std::size_t count = std::min(keys.size(), CQuillonKeyboardDevice::kLogicalKeys);
    for (std::size_t key = 0; key < count; ++key) {
        CDeviceKeyButtonUI* button = page.keyButton(static_cast<int>(key));
        if (!button)
            continue;
        const std::optional<KeyToolTip> tip =
            keyboardKeyToolTip(key, keys[key].assignment, keyboard.macroNames(), lookup);
        if (!tip)
            continue;
        button->setToolTip(keyToolTipText(QString::fromStdString(tip->title), QString::fromStdString(tip->text)));
        button->setChanged(tip->changed);
    }
}

} // namespace vantorix::ui
