#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

#include "skin_settings.h"
#include "ui/kit/dpi_scaler.h"
#include "ui/kit/notify_routes.h"
#include "ui/kit/skin_observer.h"

class QStackedWidget;

namespace vantorix::ui {

class NotificationRouter;
class Skin;

// Asks the user for a picture file; empty when the user cancelled.
using SkinPictureChooser = std::function<QString(QWidget* parent)>;

struct SkinFrameEnvironment {
    ObserverImpl* observer = nullptr;          // null: the program's observer
    std::filesystem::path settingsFile;        // main.ini; empty: the user's
    SkinPictureChooser choosePicture;          // empty: the desktop's file dialog
    int dpi = kBaseDpi;                        // the main window's
};

// The skin frame ("skinframe"): a small pop-up from the layout "skin.ui"
// that offers background pictures and colours for the main window. A choice
// is broadcast to the skin observer at once; pictures are remembered in
// main.ini. It closes when the user clicks elsewhere or leaves the window,
// and deletes itself when closed.
class CSkinFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "skin.ui";
    static constexpr char kWindowName[] = "skinframe";
    static constexpr char kPictureProperty[] = "userdata";
    static constexpr char kColourProperty[] = "bkcolor";
    static constexpr char kDpiErrorLine[] = "SKIN_FRAME DPI SET ERROR";

    CSkinFrame(const Skin& skin, SkinFrameEnvironment environment, QWidget* owner);
    ~CSkinFrame() override;

    // Puts the frame's top-right corner at the anchor's bottom-right corner.
    void placeUnder(const QWidget* anchor);

    QStackedWidget* tab() const { return m_tab; }
    NotifyRoutes& routes() { return m_routes; }

private:
    void dressChoices();
    void showPage(int page);
    void choosePicture(const Notification& notification);
    void chooseColour(const Notification& notification);
    void reset();
    void chooseCustom();
    void broadcast(const SkinChangedParam& param);

    const Skin& m_skin;
    SkinFrameEnvironment m_environment;
    SkinSettingsFile m_settings;
    NotifyRoutes m_routes;
    NotificationRouter* m_router;
    std::unique_ptr<DpiScaler> m_scaler;
    QStackedWidget* m_tab = nullptr;
};

// Opens the skin frame under `anchor` (a button of the main window) and
// shows it; it deletes itself when it closes.
CSkinFrame* OpenSkinFrame(const Skin& skin, QWidget* anchor, SkinFrameEnvironment environment);

} // namespace vantorix::ui
