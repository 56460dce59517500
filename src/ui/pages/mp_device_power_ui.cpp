/*
 * Builds a device's power item from the skin layout and fills it from a PowerDisplay each time the
 * device reports. The constructor loads the layout, looks up its labels, ring and logos by name
 * and sets a neutral start: a full ring, an empty value, and the phone parts shown only for the
 * mouse pad. showPower then switches between the battery group and the wired group and, once the
 * status is known, sets the ring, value and pictures. Pictures go through ShownPicture, which
 * remembers what each label was drawn for, so an unchanged report redraws nothing.
 */
#include "mp_device_power_ui.h"

#include <QLabel>
#include <QVBoxLayout>

#include "devices/power_display.h"
#include "ui/controls/circle_progress_ui.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/kit/skin_image.h"

namespace vantorix::ui {

void CMpDevicePowerUI::ShownPicture::show(const std::string& image)
{
    // A label that was never found or has since been destroyed reads as null through its QPointer,
    // and nothing is drawn.
    if (!label)
        return;
    const SkinImage parsed = ParseSkinImage(QString::fromStdString(image));
    // Drawn at the label's size (inside its frame) and the screen's pixel ratio.
    const QSize room = label->contentsRect().isEmpty() ? QSize(24, 24) : label->contentsRect().size();
    // A label not laid out yet has an empty contents rect, so it is drawn at 24 by 24 instead.
    const qreal ratio = label->devicePixelRatioF();
    // The key joins file, width, height and ratio, for example "a.png|24x24|2". The same key as
    // last time means the label already holds this drawing.
    const QString wanted = QStringLiteral("%1|%2x%3|%4").arg(parsed.file).arg(room.width()).arg(room.height()).arg(ratio);
    if (wanted == shown)
        return;
    // The key is stored before drawing, so a picture that fails to load is not tried again until
    // the file, size or ratio changes.
    shown = wanted;
    // An empty image name, or a file that gives no icon, clears the label rather than leaving the
    // old picture in it.
    const QIcon picture = parsed.isEmpty() ? QIcon() : SkinIcon(parsed.file);
    if (picture.isNull())
        label->clear();
    else
        label->setPixmap(picture.pixmap(room, ratio));
}

CMpDevicePowerUI::CMpDevicePowerUI(const Skin& skin, DeviceKind kind, int variant, QWidget* parent)
    : QWidget(parent), m_skin(skin), m_kind(kind), m_variant(variant)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // If the layout cannot be loaded nothing is added, and every control use below is guarded by
    // its own null check.
    if (QWidget* content = skin.loadLayout(QString::fromLatin1(kLayoutFile), this))
        layout->addWidget(content);
    m_layout = findControl(this, QStringLiteral("device_power_Layout"));
    m_value = findControl<QLabel>(this, QStringLiteral("device_power_value"));
    m_wirelessLogo = findControl(this, QStringLiteral("device_wuxian_logo"));
    m_progress = findControl<CCircleProgressUI>(this, QStringLiteral("device_Power_progress"));
    m_status.label = findControl<QLabel>(this, QStringLiteral("device_power_status"));
    m_phone.label = findControl<QLabel>(this, QStringLiteral("device_phone_type"));
    m_phoneText = findControl<QLabel>(this, QStringLiteral("device_phone_text"));
    m_wired = findControl(this, QStringLiteral("device_power_wired"));
    // Nothing is known before the device reports its status.
    if (m_progress) {
        m_progress->setRange(0, 100);
        m_progress->setValue(100);
    }
    if (m_value)
        m_value->clear();
    // Only the mouse pad shows the phone picture and its text; other kinds hide them here, and
    // showPower fills them only for that kind.
    const bool pad = kind == DeviceKind::MousePad;
    if (m_phone.label)
        m_phone.label->setVisible(pad);
    if (m_phoneText)
        m_phoneText->setVisible(pad);
}

void CMpDevicePowerUI::showPower(const PowerDisplay& display, bool statusKnown)
{
    // layoutVisible picks battery mode: the ring group shows with it, and the wired group shows
    // only without it, once the status is known.
    const bool battery = display.layoutVisible;
    if (m_layout)
        m_layout->setVisible(battery);
    // A device without a battery shows how it is connected instead.
    if (m_wired)
        m_wired->setVisible(!battery && statusKnown);
    if (m_wirelessLogo)
        m_wirelessLogo->setVisible(display.wirelessLogoVisible);
    // Before the first status only visibility changes, so the ring, value and pictures keep the
    // constructor's start values.
    if (!statusKnown)
        return;
    if (m_progress)
        m_progress->setValue(display.progressValue);
    if (m_value)
        m_value->setText(QString::fromStdString(display.valueText));
    m_status.show(display.statusImage);
    if (m_kind == DeviceKind::MousePad && !display.phoneTextKey.empty()) {
        // The picture alone does not say what it means: the same text goes
        // under it and into its tool tip, in the current language.
        const QString key = QString::fromStdString(display.phoneTextKey);
        m_phone.show(display.phoneImage);
        if (m_phone.label) {
            // The text key is kept in the label's tool-tip key property, beside the tool tip
            // already translated from it.
            m_phone.label->setProperty(TextResources::kToolTipKeyProperty, key);
            m_phone.label->setToolTip(m_skin.texts().text(key));
        }
        if (m_phoneText)
            m_skin.texts().setText(m_phoneText, key, TextIs::Key);
    }
}

} // namespace vantorix::ui
