#pragma once

#include <QPointer>
#include <QWidget>

namespace vantorix::ui {

// A place in a layout for a window that lives elsewhere (a window of its
// own, or a widget of another branch). The hosted window is kept on the
// control's rectangle and shown or hidden with it, without being activated.
class CWndUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kClassName[] = "Wnd";

    explicit CWndUI(QWidget* parent = nullptr);

    void setHostedWindow(QWidget* window);
    QWidget* hostedWindow() const { return m_hosted; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchAncestors();
    void placeHosted();

    QPointer<QWidget> m_hosted;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace vantorix::ui
