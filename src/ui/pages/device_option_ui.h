#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace vantorix {
struct DeviceListItem;
}

namespace vantorix::ui {

class Skin;

// A device's entry in the device list: its icon button ("device_select",
// bound to the device's page), the synchronised-lighting box
// ("synchro_device_select"), its name ("device_select_name") and its model
// ("device_select_model").
class CDeviceOptionUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/DeviceOption.ui";

    CDeviceOptionUI(const Skin& skin, int itemIndex, QWidget* parent = nullptr);

    // Shows the item as the device manager has it.
    void showItem(const DeviceListItem& item);

    // The model name shown under the kind name; empty when the item has none.
    static QString modelOfItem(int itemIndex);

    int itemIndex() const { return m_itemIndex; }
    QAbstractButton* selectButton() const { return m_select; }
    QAbstractButton* synchroBox() const { return m_synchro; }

private:
    const Skin& m_skin;
    int m_itemIndex;
    QPointer<QAbstractButton> m_select;
    QPointer<QAbstractButton> m_synchro;
    QPointer<QLabel> m_name;
    QPointer<QLabel> m_model;
    QString m_iconKey; // what the button's icon was made from
};

} // namespace vantorix::ui
