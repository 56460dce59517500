#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace vantorix::ui {

// Lets the user move a frameless window by dragging its caption area (the
// widget given and its plain children; buttons keep their clicks). A double
// click on the caption does nothing. Owned by the caption widget.
class CaptionDrag : public QObject {
public:
    static void enable(QWidget* caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CaptionDrag(QWidget* caption);

    QWidget* m_caption;
    bool m_dragging = false;
    QPoint m_grabOffset;
};

} // namespace vantorix::ui
