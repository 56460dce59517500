#pragma once

#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>

#include "list_container_element.h"


namespace vantorix {
class TimerService;
}

namespace vantorix::ui {

class WindowTimers;

// A row of the macro action list: two texts and a delay edit, built from the
// skin layout "comboeditelementitem.ui" of the current skin. Its changed mark
// is set when the user toggles one of its options or confirms the delay
// with Enter. Enter on the row itself activates it and sends "return"; its
// timers send "timer" (wParam: the id).
class CComboEditContainerElementUI : public ListContainerElement {
    Q_OBJECT
    // Accepted for old skins; the look comes from the style sheet.
    Q_PROPERTY(QString normalimage READ ignoredImage WRITE ignoreImage)
    Q_PROPERTY(QString hotimage READ ignoredImage WRITE ignoreImage)
    Q_PROPERTY(QString selectedimage READ ignoredImage WRITE ignoreImage)
public:
    static constexpr char kClassName[] = "ComboEditContainerElement";
    static constexpr char kLayoutFile[] = "comboeditelementitem.ui";

    explicit CComboEditContainerElementUI(QWidget* parent = nullptr);
    ~CComboEditContainerElementUI() override;

    QLabel* text1() const { return m_text1; }
    QLabel* text2() const { return m_text2; }
    QLineEdit* delayEdit() const { return m_delayEdit; }

    bool isChanged() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

    WindowTimers& timers() { return *m_timers; }

    QString ignoredImage() const { return QString(); }
    void ignoreImage(const QString&) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void watchChildren(QWidget* root);

    QPointer<QLabel> m_text1;
    QPointer<QLabel> m_text2;
    QPointer<QLineEdit> m_delayEdit;
    bool m_changed = false;
    std::unique_ptr<TimerService> m_timerService;
    std::unique_ptr<WindowTimers> m_timers;
};

} // namespace vantorix::ui
