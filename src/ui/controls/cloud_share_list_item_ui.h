#pragma once

#include <QColor>

#include "list_container_element.h"

namespace vantorix::ui {

// A list row that draws a one-pixel frame in the hot border colour while the
// pointer is over it and it is not selected. The colour is the list's
// "hotBorderColor" property when the list has one.
class CCloudShareListItemUI : public ListContainerElement {
    Q_OBJECT
    Q_PROPERTY(QColor hotBorderColor READ hotBorderColour WRITE setHotBorderColour)
public:
    static constexpr char kClassName[] = "CloudShareListItemUI";

    explicit CCloudShareListItemUI(QWidget* parent = nullptr);

    QColor hotBorderColour() const;
    void setHotBorderColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_hotBorder;
};

} // namespace vantorix::ui
