#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace vantorix::ui {

// What a double click on a caption does.
enum class CaptionDoubleClick { Nothing, ToggleMaximised };

// Lets the user move a frameless window by dragging its caption area (the
// widget given and its plain children; buttons keep their clicks). A double
// click maximises or restores a window that can be maximised. Owned by the
// caption widget.
class CaptionDrag : public QObject {
public:
    static void enable(QWidget* caption, CaptionDoubleClick doubleClick = CaptionDoubleClick::Nothing);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CaptionDrag(QWidget* caption, CaptionDoubleClick doubleClick);

    QWidget* m_caption;
    CaptionDoubleClick m_doubleClick;
    enum class State { Idle, Pressed, Dragging };
    State m_state = State::Idle;
    QPoint m_pressPoint;
    QPoint m_grabOffset;
};

} // namespace vantorix::ui
