#include "mp_device_power_ui.h"

#include <QLabel>
#include <QVBoxLayout>

#include "devices/power_display.h"
#include "ui/controls/circle_progress_ui.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/kit/skin_image.h"

namespace vantorix::ui {
namespace {

constexpr int kMousePadKind = 3;

void showSkinImage(QLabel* label, const std::string& image)
{
    if (!label)
        return;
    const SkinImage parsed = ParseSkinImage(QString::fromStdString(image));
    const QIcon picture = parsed.isEmpty() ? QIcon() : SkinIcon(parsed.file);
    if (picture.isNull()) {
        label->clear();
        return;
    }
    // Drawn at the label's size (inside its frame) and the screen's pixel ratio.
    const QSize room = label->contentsRect().isEmpty() ? QSize(24, 24) : label->contentsRect().size();
    label->setPixmap(picture.pixmap(room, label->devicePixelRatioF()));
}

} // namespace

CMpDevicePowerUI::CMpDevicePowerUI(const Skin& skin, int kind, int variant, QWidget* parent)
    : QWidget(parent), m_skin(skin), m_kind(kind), m_variant(variant)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* content = skin.loadLayout(QString::fromLatin1(kLayoutFile), this))
        layout->addWidget(content);
    m_layout = findControl(this, QStringLiteral("device_power_Layout"));
    m_value = findControl<QLabel>(this, QStringLiteral("device_power_value"));
    m_wirelessLogo = findControl(this, QStringLiteral("device_wuxian_logo"));
    m_progress = findControl<CCircleProgressUI>(this, QStringLiteral("device_Power_progress"));
    m_status = findControl<QLabel>(this, QStringLiteral("device_power_status"));
    m_phone = findControl<QLabel>(this, QStringLiteral("device_phone_type"));
    m_wired = findControl(this, QStringLiteral("device_power_wired"));
    // Nothing is known before the device reports its status.
    if (m_progress) {
        m_progress->setRange(0, 100);
        m_progress->setValue(100);
    }
    if (m_value)
        m_value->clear();
    if (m_phone)
        m_phone->setVisible(kind == kMousePadKind);
}

void CMpDevicePowerUI::showPower(const PowerDisplay& display, bool statusKnown)
{
    if (m_layout)
        m_layout->setVisible(display.layoutVisible);
    // A device without a battery shows how it is connected instead.
    if (m_wired)
        m_wired->setVisible(!display.layoutVisible && statusKnown && !display.wirelessLogoVisible);
    if (m_wirelessLogo)
        m_wirelessLogo->setVisible(display.wirelessLogoVisible);
    if (!statusKnown)
        return;
    if (m_progress)
        m_progress->setValue(display.progressValue);
    if (m_value)
        m_value->setText(QString::fromStdString(display.valueText));
    showSkinImage(m_status, display.statusImage);
    if (m_phone && m_kind == kMousePadKind) {
        m_phone->setToolTip(m_skin.texts().text(QString::fromStdString(display.phoneTextKey)));
        showSkinImage(m_phone, display.phoneImage);
    }
}

} // namespace vantorix::ui
