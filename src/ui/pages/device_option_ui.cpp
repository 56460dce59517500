#include "device_option_ui.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "devicelink/device_catalogue.h"
#include "devices/device_list_item.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/kit/skin_image.h"

namespace vantorix::ui {
namespace {

// The product row that names the program itself, not a device.
constexpr std::string_view kApplicationModel = "ALL";

} // namespace

QString CDeviceOptionUI::modelOfItem(int itemIndex)
{
    // The product rows pair with the device list's items in order (the
    // update check reads them the same way).
    const ProductRow* row = DeviceCatalogue::productRow(itemIndex);
    if (!row || row->modelCode == kApplicationModel)
        return QString();
    return QString::fromUtf8(row->shortName.data(), static_cast<qsizetype>(row->shortName.size()));
}

CDeviceOptionUI::CDeviceOptionUI(const Skin& skin, int itemIndex, QWidget* parent)
    : QWidget(parent), m_skin(skin), m_itemIndex(itemIndex)
{
    setObjectName(QStringLiteral("device_option_%1").arg(itemIndex));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* content = skin.loadLayout(QString::fromLatin1(kLayoutFile), this))
        layout->addWidget(content);
    m_select = findControl<QAbstractButton>(this, QStringLiteral("device_select"));
    m_synchro = findControl<QAbstractButton>(this, QStringLiteral("synchro_device_select"));
    m_name = findControl<QLabel>(this, QStringLiteral("device_select_name"));
    m_model = findControl<QLabel>(this, QStringLiteral("device_select_model"));
    // Two devices of one kind read the same name; the model tells them apart.
    if (m_model) {
        const QString model = modelOfItem(itemIndex);
        m_model->setText(model);
        m_model->setVisible(!model.isEmpty());
    }
    if (m_select)
        m_select->setCheckable(true);
    hide();
}

void CDeviceOptionUI::showItem(const DeviceListItem& item)
{
    setVisible(item.shown);
    if (m_select) {
        // The synchronised pair marks a device that follows the shared lighting.
        const QString normal = QString::fromStdString(item.synchroChecked ? item.icon.synchroNormalImage()
                                                                          : item.icon.normalImage());
        const QString selected = QString::fromStdString(item.synchroChecked ? item.icon.synchroSelectedImage()
                                                                            : item.icon.selectedImage());
        const QString key = normal + '|' + selected;
        if (key != m_iconKey) {
            // Rendered at the size shown, so the pictures stay sharp when scaled.
            const QIcon off = SkinIcon(normal);
            const QIcon on = SkinIcon(selected);
            const QSize size = m_select->iconSize() * 4;
            QIcon icon;
            icon.addPixmap(off.pixmap(size), QIcon::Normal, QIcon::Off);
            icon.addPixmap(on.pixmap(size), QIcon::Normal, QIcon::On);
            m_select->setIcon(icon);
            m_iconKey = key;
        }
        const QSignalBlocker quiet(m_select);
        m_select->setChecked(item.selected);
    }
    if (m_synchro) {
        const QSignalBlocker quiet(m_synchro);
        m_synchro->setChecked(item.synchroChecked);
    }
    if (m_name)
        m_skin.texts().setText(m_name, QString::fromStdString(item.icon.nameTextKey), TextIs::Key);
}

} // namespace vantorix::ui
