#pragma once

#include <memory>
#include <string_view>

#include <QDialog>
#include <QString>

#include "notify_routes.h"

namespace vantorix::ui {

class DpiScaler;
class NotificationRouter;
class Skin;

// A frameless modal window built from a skin layout, as the program's small
// windows are: the layout fills it inside a one-pixel frame, its widget
// "caption" moves it, the notifications of its controls go through routes()
// (routes added by the subclass's constructor), and setDpi() scales it.
class SkinDialog : public QDialog {
    Q_OBJECT
public:
    SkinDialog(const Skin& skin, const QString& layoutFile, const QString& objectName, QWidget* owner);
    ~SkinDialog() override;

    const Skin& skin() const { return m_skin; }
    NotifyRoutes& routes() { return m_routes; }
    NotificationRouter& router() { return *m_router; }

    // Takes an accepted DPI value (else `errorLine` is written and 96 used);
    // the same value again changes nothing.
    void setDpi(int dpi, std::string_view errorLine);
    int dpi() const { return m_dpi; }

private:
    const Skin& m_skin;
    NotifyRoutes m_routes;
    NotificationRouter* m_router;
    std::unique_ptr<DpiScaler> m_scaler;
    int m_dpi;
};

} // namespace vantorix::ui
