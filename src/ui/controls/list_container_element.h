#pragma once

#include <QFrame>

namespace vantorix::ui {

// A row of a list that holds controls of its own. It keeps a selected and a
// hot state (properties "selected" and "hot" for style sheets); a press
// selects it and unselects its sibling rows, or with Ctrl toggles it when
// its parent has the property "multiSelect" set. Notifications: "itemclick"
// on release, "itemactivate" on double click (and Enter), "menu" on the
// context menu (wParam, lParam: the pointer's screen position).
class ListContainerElement : public QFrame {
    Q_OBJECT
    Q_PROPERTY(bool selected READ isSelected WRITE setSelected)
    Q_PROPERTY(bool hot READ isHot)
public:
    static constexpr char kMultiSelectProperty[] = "multiSelect";

    explicit ListContainerElement(QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHot() const { return m_hot; }

    // Raises "itemactivate" when enabled; true when it did.
    virtual bool activate();

Q_SIGNALS:
    void notification(const QString& type, qint64 wParam, qint64 lParam);
    void selectedChanged(bool selected);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    void notify(const char* type, qint64 wParam = 0, qint64 lParam = 0);

private:
    void setHot(bool hot);
    void repolish();
    void selectAlone();

    bool m_selected = false;
    bool m_hot = false;
};

} // namespace vantorix::ui
