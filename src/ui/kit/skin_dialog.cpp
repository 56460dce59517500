/*
 * Builds a frameless dialog from a skin layout and wires it up; the router forwards every
 * notification to m_routes, which the subclass fills after this constructor.
 */
#include "skin_dialog.h"

#include <QVBoxLayout>

#include "caption_drag.h"
#include "dpi_scaler.h"
#include "find_control.h"
#include "notification_router.h"
#include "skin.h"

namespace vantorix::ui {

SkinDialog::SkinDialog(const Skin& skin, const QString& layoutFile, const QString& objectName, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_skin(skin),
      m_router(new NotificationRouter(this, [this](const Notification& n) { m_routes.dispatch(n); })),
      m_dpi(kBaseDpi)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Vantorix"));
    auto* layout = new QVBoxLayout(this);
    // One pixel of the window's own background frames the frameless window.
    layout->setContentsMargins(1, 1, 1, 1);
    if (QWidget* root = skin.loadLayout(layoutFile, this)) {
        layout->addWidget(root);
        // Two extra pixels per axis cover the one-pixel margin on each side.
        resize(root->size() + QSize(2, 2));
    }
    CaptionDrag::enable(findControl<QWidget>(this, QStringLiteral("caption")));
    // Attached after the layout is in place, so every loaded control is connected.
    m_router->attach(this);
    m_scaler = std::make_unique<DpiScaler>(this);
}

SkinDialog::~SkinDialog()
{
    m_router->stop();
}

void SkinDialog::setDpi(int dpi, std::string_view errorLine)
{
    dpi = AcceptedDpi(dpi, errorLine);
    // An unchanged value returns early, so the scaler is not applied again.
    if (dpi == m_dpi)
        return;
    m_dpi = dpi;
    m_scaler->apply(dpi);
}

} // namespace vantorix::ui
