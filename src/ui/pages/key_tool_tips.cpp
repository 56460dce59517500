#include "key_tool_tips.h"

#include <algorithm>

#include <QEvent>

#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_mouse_device.h"
#include "lighting/light_editor.h"
#include "profiles/assignment_name.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/kit/find_control.h"
#include "ui/kit/text_resources.h"
#include "ui/pages/device_page_view.h"

namespace vantorix::ui {
namespace {

const QString kLightingTitleKey = QStringLiteral("Light_Set");
const QString kLightingEffectKey = QStringLiteral("Overall_Light_Set");
const QString kLogo = QStringLiteral("logo");

TextLookup lookupIn(const TextResources& texts)
{
    return [&texts](std::string_view key) {
        return texts.text(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))).toStdString();
    };
}

// Puts the lighting tip on a button the moment it is asked for.
class LightingToolTipFilter : public QObject {
public:
    // A child of the page: it goes with the page. The texts are the skin's,
    // which outlives every page.
    LightingToolTipFilter(DevicePageView& page, const TextResources& texts)
        : QObject(&page), m_page(page), m_texts(texts)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            if (auto* widget = qobject_cast<QWidget*>(watched))
                widget->setToolTip(lightingToolTip(m_page.lightEditor(), m_texts));
        return QObject::eventFilter(watched, event);
    }

private:
    DevicePageView& m_page;
    const TextResources& m_texts;
};

} // namespace

QString keyToolTipText(const QString& title, const QString& text)
{
    // Names may hold "<" or "&" (a macro's own name): they are shown, not read as markup.
    return QStringLiteral("<b>%1</b><br/>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped());
}

void showKeyboardKeyToolTips(DevicePageView& page, const CQuillonKeyboardDevice& keyboard,
                             const TextResources& texts)
{
    const TextLookup lookup = lookupIn(texts);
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

MouseButtonName mouseButtonName(std::size_t button, const KeyAssignment& assignment,
                                std::span<const std::string> macroNames, const TextResources& texts)
{
    MouseButtonName name;
    if (button < CQuillonMouseDevice::kButtonNameKeys.size())
        name.title = texts.text(QLatin1String(CQuillonMouseDevice::kButtonNameKeys[button]));
    name.assigned =
        QString::fromStdString(assignmentName(assignment, KeyPage::Mouse, macroNames).shown(lookupIn(texts)));
    return name;
}

QString lightingToolTip(const LightEditor& editor, const TextResources& texts)
{
    const std::vector<EffectEntry>& effects = editor.effects();
    const int effect = editor.GetEffect();
    // Built-in effects are named by language keys, the user's by their own
    // names, which show as themselves.
    const QString name = effect >= 0 && effect < static_cast<int>(effects.size())
                             ? texts.text(QString::fromStdString(effects[effect].name))
                             : QString();
    return keyToolTipText(texts.text(kLightingTitleKey), texts.text(kLightingEffectKey) + name);
}

void installLightingToolTips(DevicePageView& page, const TextResources& texts)
{
    auto* filter = new LightingToolTipFilter(page, texts);
    if (auto* logo = findControl<CDeviceKeyButtonUI>(&page, kLogo))
        logo->installEventFilter(filter);
    // On a keyboard the LEDs are the keys, which keep their key tips.
    for (int led = 0; led < page.device().ledCount(); ++led)
        if (CDeviceKeyButtonUI* button = page.ledButton(led); button && button != page.keyButton(led))
            button->installEventFilter(filter);
}

} // namespace vantorix::ui
