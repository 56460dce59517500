#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "screen/picture_io.h"
#include "screen/screen_frame.h"
#include "ui/pages/screen_view_control_ui.h"
#include "ui/windows/screen_wnd.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QWidget;

namespace vantorix {
class CQuillonKeyboardDevice;
}

namespace vantorix::ui {

class DevicePageView;
class Skin;

// What the Screen tab asks of the user; the window's boxes and dialogs by
// default, stand-ins in tests.
struct ScreenViewDialogs {
    // A yes/no question (a language key): true for yes.
    std::function<bool(const QString& key)> ask;
    // A notice (a language key).
    std::function<void(const QString& key)> tell;
    // A file to read or to write; nothing when the user cancelled.
    std::function<std::optional<std::filesystem::path>(const QString& filter)> openFile;
    std::function<std::optional<std::filesystem::path>(const QString& filter)> saveFile;
    // A colour (0xRRGGBB) from the colour window; nothing when closed.
    std::function<std::optional<std::uint32_t>(std::uint32_t colour)> chooseColour;
};

// The keyboard's Screen tab: the drawing window over the current frame,
// a thumbnail per frame of the current list, the frame operations, picture
// and animation import and export, and the upload with its progress. It
// shows the keyboard's screen model; file work and uploads run on the
// page's write queue, off the UI thread, with a tip shown meanwhile, and
// the upload's progress comes back to the UI thread as it goes.
class KeyboardScreenView : public QObject {
    Q_OBJECT
public:
    enum class Tip { Uploading, Loading, Saving };

    // The page must show a keyboard and outlive the view (it owns it).
    KeyboardScreenView(DevicePageView& page, const Skin& skin);
    ~KeyboardScreenView() override;

    void setDialogs(ScreenViewDialogs dialogs) { m_dialogs = std::move(dialogs); }

    // Shows the model: the thumbnails, the count and the current frame in
    // the drawing window; loads the frames the first time the keyboard's
    // screen is known.
    void refresh();
    // The keyboard asks for its drawing window (message 3332).
    void showDrawingWindow();

    ScreenWnd* drawingWindow() const { return m_drawing; }
    std::vector<CScreenViewControlUI*> thumbnails() const;
    // A job of the tab is queued or running.
    bool busy() const { return m_jobs > 0; }

    // The frame operations, as the tab's buttons run them.
    void selectFrame(int index);
    void undo();
    void setPenColour(std::uint32_t rgb);
    void setBackgroundColour(std::uint32_t rgb);
    void uploadFrame();
    void uploadAllFrames();

private:
    void connectInput();
    void fillCombos();
    void showTexts();
    void ensureLoaded();
    void showThumbnails();
    void showCurrent();
    void showCount();
    void showInterval();
    void intervalLeft();
    void ShowTip(Tip tip, bool on);
    void SetScreenFunction(int page);
    // Runs `work` on the write queue with `tip` shown; `done` gets its result
    // on the UI thread if the view still exists.
    void runJob(Tip tip, std::function<int()> work, std::function<void(int)> done = {});
    void strokeEnded();
    void frameEdited();
    void tellImport(ImportError error, const QString& unreadableKey);
    void upload(bool all);
    void showProgress(std::size_t sent, std::size_t total);

    DevicePageView& m_page;
    CQuillonKeyboardDevice& m_keyboard;
    const Skin& m_skin;
    ScreenViewDialogs m_dialogs;
    QPointer<ScreenWnd> m_drawing;
    QPointer<QWidget> m_strip;
    QPointer<QWidget> m_viewTab;
    QPointer<QButtonGroup> m_group;
    QPointer<QLabel> m_countLabel;
    QPointer<QLabel> m_tip;
    QPointer<QLineEdit> m_interval;
    QPointer<QComboBox> m_modeCombo;
    QPointer<QComboBox> m_toolCombo;
    QPointer<QComboBox> m_sizeCombo;
    QPointer<QAbstractButton> m_undo;
    QPointer<QAbstractButton> m_penButton;
    QPointer<QAbstractButton> m_backgroundButton;
    QPointer<QProgressBar> m_progress;
    QPointer<QLabel> m_progressLabel;
    QPointer<QStackedWidget> m_functions;
    std::vector<QPointer<CScreenViewControlUI>> m_thumbnails;
    std::vector<Tip> m_tips; // one per job waiting or running
    int m_jobs = 0;
    bool m_loaded = false;
    bool m_showing = false; // controls set by the program, not the user
};

} // namespace vantorix::ui
