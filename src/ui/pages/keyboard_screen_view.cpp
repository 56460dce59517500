/*
 * Drives a keyboard's Screen tab through widgets found by name on the device page. The constructor
 * looks up the controls, puts the drawing window into the layout's slot, sets the default dialogs,
 * fills the combos and wires each button to the keyboard's screen model. refresh() rebuilds what
 * the tab shows from the model: thumbnails, current frame, count, interval and mode. It runs after
 * every job and edit, and after each model change, which is queued onto the UI thread behind a
 * QPointer guard. Slow work goes through runJob, which queues a tip, disables the editing areas,
 * runs the work on the page's write queue, and then pops the tip, refreshes and calls the
 * completion on the UI thread; clear and invert edits call the model directly and refresh at once.
 */
#include "keyboard_screen_view.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>

#include "devices/quillon_keyboard_device.h"
#include "screen/frame_interval.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/screen_view_control_ui.h"
#include "ui/windows/color_select_wnd.h"
#include "ui/windows/screen_wnd.h"

namespace vantorix::ui {
namespace {

constexpr int kPenSizes = 5;          // "Pixel_size_combo_Select": entry n paints n + 1 cells
constexpr int kThumbnailGap = 3;      // right of each thumbnail
// Added to the screen height and to twice the screen width in showDrawingWindow; for a screen 100
// wide and 40 high the view tab is 54 high and max(211, drawing window width) wide.
constexpr int kViewTabExtraHeight = 14;
constexpr int kViewTabExtraWidth = 11;
// Indices into m_functions; SetScreenFunction checks option button n when n equals the page, so
// these must follow the order of its names array.
constexpr int kFramePage = 0;         // "screen_function_switch" pages
constexpr int kUploadPage = 1;
// showProgress divides by this with integer division, so 1536 bytes sent shows as 1.
constexpr std::size_t kBytesPerKiB = 1024;

// Each thumbnail is named this prefix plus its frame index, giving "frame_option_0",
// "frame_option_1" and so on.
const QString kThumbnailPrefix = QStringLiteral("frame_option_");

// The buttons of the tab and what each runs.
struct ScreenButton {
    const char* name;
    void (KeyboardScreenView::*run)();
};

// Maps a tip to the language key of its text; the empty return after the switch is reached only
// for a value outside the enum.
QString tipKey(KeyboardScreenView::Tip tip)
{
    switch (tip) {
    case KeyboardScreenView::Tip::Uploading:
        return QStringLiteral("uploading_tip_text");
    case KeyboardScreenView::Tip::Loading:
        return QStringLiteral("loading_tip_text");
    case KeyboardScreenView::Tip::Saving:
        return QStringLiteral("save_file_tip");
    }
    return {};
}

// A swatch on a colour button.
void showSwatch(QAbstractButton* button, std::uint32_t rgb)
{
    if (!button)
        return;
    // Only the low 24 bits are used, so a word with a high byte set paints the same as its
    // 0xRRGGBB part.
    const QColor colour = QColor::fromRgb(rgb & 0xFFFFFF);
    // The label text contrasts with the swatch: white 0xFFFFFF has lightness 255 and gets black
    // text, while pure red 0xFF0000 has lightness 127 and gets white text.
    const QColor text = colour.lightness() > 140 ? Qt::black : Qt::white;
    button->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(colour.name(), text.name()));
}

} // namespace

KeyboardScreenView::KeyboardScreenView(DevicePageView& page, const Skin& skin)
    : m_page(page), m_keyboard(static_cast<CQuillonKeyboardDevice&>(page.device())), m_skin(skin)
{
    // Any lookup may give null, and every later use of these members tests for that first.
    m_countLabel = findControl<QLabel>(&page, QStringLiteral("frame_count_label"));
    m_tip = findControl<QLabel>(&page, QStringLiteral("uploading_tip"));
    m_interval = findControl<QLineEdit>(&page, QStringLiteral("frame_interval_time_edit"));
    m_modeCombo = findControl<QComboBox>(&page, QStringLiteral("screen_mode_combo_Select"));
    m_toolCombo = findControl<QComboBox>(&page, QStringLiteral("Screen_tool_combo_Select"));
    m_sizeCombo = findControl<QComboBox>(&page, QStringLiteral("Pixel_size_combo_Select"));
    m_undo = findControl<QAbstractButton>(&page, QStringLiteral("screen_undo_btn"));
    m_penButton = findControl<QAbstractButton>(&page, QStringLiteral("Pen_Color_Opation"));
    m_backgroundButton = findControl<QAbstractButton>(&page, QStringLiteral("Bkground_Color_Opation"));
    m_progress = findControl<QProgressBar>(&page, QStringLiteral("upload_progress"));
    m_progressLabel = findControl<QLabel>(&page, QStringLiteral("upload_progress_label"));
    m_functions = findControl<QStackedWidget>(&page, QStringLiteral("screen_function_switch"));
    m_viewTab = findControl<QWidget>(&page, QStringLiteral("screen_view_tab"));
    m_strip = findControl<QWidget>(&page, QStringLiteral("screen_view_strip"));
    // The group belongs to the view. It is exclusive, so only one thumbnail stays checked, and
    // each button's id is its frame index, which idClicked passes on to selectFrame.
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // Undo stays off until a stroke starts.
    if (m_undo)
        m_undo->setEnabled(false);

    // The drawing window takes the place the layout keeps for it.
    if (QWidget* slot = findControl<QWidget>(&page, QStringLiteral("screen_draw_slot"))) {
        // Created under the slot's parent so it can take the slot's place; replaceWidget hands
        // back the layout item that held the slot, which is deleted, and then the slot is deleted
        // too. Without a slot m_drawing stays null and every drawing step is skipped.
        m_drawing = new ScreenWnd(slot->parentWidget());
        if (QLayout* layout = slot->parentWidget()->layout())
            delete layout->replaceWidget(slot, m_drawing);
        delete slot;
    }

    // The default dialogs use the window's DPI, or 96 when the context has no DPI function; a
    // message box result of 1 counts as yes.
    m_dialogs.ask = [this](const QString& key) {
        const int dpi = m_page.context().windowDpi ? m_page.context().windowDpi() : 96;
        return ShowMessageBox(m_page.window(), key, MessageButtons::Question, dpi) == 1;
    };
    m_dialogs.tell = [this](const QString& key) {
        const int dpi = m_page.context().windowDpi ? m_page.context().windowDpi() : 96;
        ShowMessageBox(m_page.window(), key, MessageButtons::Notice, dpi);
    };
    // An empty file name from the dialog means the user cancelled, so it becomes nullopt.
    m_dialogs.openFile = [this](const QString& filter) -> std::optional<std::filesystem::path> {
        const QString file = QFileDialog::getOpenFileName(m_page.window(), QString(), QString(), filter);
        if (file.isEmpty())
            return std::nullopt;
        return std::filesystem::path(file.toStdString());
    };
    m_dialogs.saveFile = [this](const QString& filter) -> std::optional<std::filesystem::path> {
        const QString file = QFileDialog::getSaveFileName(m_page.window(), QString(), QString(), filter);
        if (file.isEmpty())
            return std::nullopt;
        return std::filesystem::path(file.toStdString());
    };
    // The colour window gets the colour with 0xFF in the high byte, and its answer is masked back
    // to 0xRRGGBB.
    m_dialogs.chooseColour = [this](std::uint32_t colour) -> std::optional<std::uint32_t> {
        const int dpi = m_page.context().windowDpi ? m_page.context().windowDpi() : 96;
        const std::optional<quint32> chosen = ChooseColour(m_page.window(), 0xFF000000u | colour, dpi);
        if (!chosen)
            return std::nullopt;
        return *chosen & 0xFFFFFFu;
    };

    // The combos are filled under signal blockers, so filling them starts no model change.
    fillCombos();
    connectInput();
    SetScreenFunction(kFramePage);
    // A language change fills the combos and labels again in the new language.
    connect(&skin.texts(), &TextResources::languageChanged, this, &KeyboardScreenView::showTexts);

    // The model changes on the device's work queue as well: the tab looks
    // again on the UI thread, if it is still there.
    QPointer<KeyboardScreenView> self(this);
    // The model may report changes from the device's work queue; the callback only posts to qApp,
    // so refresh runs on the UI thread and is skipped if the view is gone by then.
    m_keyboard.screen().setChanged([self] {
        QMetaObject::invokeMethod(
            qApp, [self] {
                if (self)
                    self->refresh();
            },
            Qt::QueuedConnection);
    });
    // The first refresh also starts loading the frames if the screen's geometry is already known.
    refresh();
}

// The model's callback is left in place: the device may be gone already,
// and the callback does nothing once the view is.
KeyboardScreenView::~KeyboardScreenView() = default;

void KeyboardScreenView::fillCombos()
{
    const QSignalBlocker quietMode(m_modeCombo);
    const QSignalBlocker quietTool(m_toolCombo);
    const QSignalBlocker quietSize(m_sizeCombo);
    if (m_sizeCombo) {
        m_sizeCombo->clear();
        for (int n = 1; n <= kPenSizes; ++n)
            m_sizeCombo->addItem(QString::number(n));
    }
    showTexts();
}

void KeyboardScreenView::showTexts()
{
    const TextResources& texts = m_skin.texts();
    // Keeps the selection across a refill; an empty combo's index of -1 becomes 0.
    auto fill = [](QComboBox* combo, const QStringList& items) {
        if (!combo)
            return;
        const QSignalBlocker quiet(combo);
        const int index = std::max(combo->currentIndex(), 0);
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(index);
    };
    // The order of these entries is the screen mode number that refresh selects and the mode
    // handler passes to the model.
    fill(m_modeCombo, {texts.text(QStringLiteral("screen_mode_list1")), texts.text(QStringLiteral("screen_mode_list2"))});
    // Entry 0 is the pen, any other the eraser.
    fill(m_toolCombo, {texts.text(QStringLiteral("screen_tool_pen")), texts.text(QStringLiteral("screen_tool_eraser"))});
    showCount();
    // The tip label gets its text again only while a job is pending, taken from the newest queued
    // tip.
    if (m_tips.size() > 0 && m_tip)
        m_tip->setText(texts.text(tipKey(m_tips.back())));
}

void KeyboardScreenView::connectInput()
{
    static constexpr ScreenButton kButtons[] = {
        {"uploading_frame_btn", &KeyboardScreenView::uploadFrame},
        {"uploading_all_frame_btn", &KeyboardScreenView::uploadAllFrames},
        {"screen_undo_btn", &KeyboardScreenView::undo},
    };
    for (const ScreenButton& button : kButtons)
        if (auto* control = findControl<QAbstractButton>(&m_page, QLatin1String(button.name)))
            connect(control, &QAbstractButton::clicked, this, [this, run = button.run] { (this->*run)(); });

    // The lambdas below keep a reference to the screen model; it lives as long as the keyboard,
    // which the page keeps beyond the view.
    KeyboardScreen& screen = m_keyboard.screen();
    // In memory on the UI thread: the tab shows the result at once.
    struct Edit {
        const char* name;
        void (KeyboardScreen::*run)();
    };
    // These edits change the frames in memory and refresh straight after, without a job or a tip.
    static constexpr Edit kEdits[] = {
        {"clear_frame_btn", &KeyboardScreen::ClearFrame},
        {"clear_all_frame_btn", &KeyboardScreen::ClearAllFrames},
        {"reversal_frame_btn", &KeyboardScreen::InvertFrame},
        {"reversal_all_frame_btn", &KeyboardScreen::InvertAllFrames},
    };
    for (const Edit& edit : kEdits)
        if (auto* control = findControl<QAbstractButton>(&m_page, QLatin1String(edit.name)))
            connect(control, &QAbstractButton::clicked, this, [this, &screen, run = edit.run] {
                (screen.*run)();
                refresh();
            });
    // Connects a handler only when a button of that name exists.
    auto onClick = [this](const char* name, auto handler) {
        if (auto* control = findControl<QAbstractButton>(&m_page, QLatin1String(name)))
            connect(control, &QAbstractButton::clicked, this, handler);
    };
    onClick("add_frame_btn", [this, &screen] {
        // A false result means no frame was added, so nothing is redrawn.
        if (screen.AddFrame())
            refresh();
    });
    onClick("delete_frame_btn", [this, &screen] {
        // The frame store is read on the UI thread, and a copy is handed to the job.
        const FrameStore store = m_keyboard.frameStore();
        runJob(Tip::Saving, [&screen, store] { return screen.DeleteFrame(store); }, [this](int result) {
            // Only a result of -1 counts as failure; any other value passes silently.
            if (result == -1)
                m_dialogs.tell(QStringLiteral("delete_erro_text"));
        });
    });
    onClick("delete_all_frame_btn", [this, &screen] {
        const FrameStore store = m_keyboard.frameStore();
        // This job always reports 1, so it has no failure to show.
        runJob(Tip::Saving, [&screen, store] {
            screen.DeleteAllFrames(store);
            return 1;
        });
    });
    onClick("save_frame_btn", [this, &screen] {
        const FrameStore store = m_keyboard.frameStore();
        // Save results are turned into 1 or 0, but with no completion handler a failed save shows
        // nothing.
        runJob(Tip::Saving, [&screen, store] { return screen.SaveFrame(store) ? 1 : 0; });
    });
    onClick("save_all_frame_btn", [this, &screen] {
        const FrameStore store = m_keyboard.frameStore();
        runJob(Tip::Saving, [&screen, store] { return screen.SaveAllFrames(store) ? 1 : 0; });
    });
    onClick("import_pictrue_btn", [this, &screen] {
        // The question comes before the file dialog; if the file dialog is cancelled, the answer
        // is dropped and nothing is imported.
        const bool replace = m_dialogs.ask(QStringLiteral("isClearAllFrame_text"));
        const auto path = m_dialogs.openFile(m_skin.texts().text(QStringLiteral("screen_picture_filter")) +
                                             QStringLiteral(" (*.jpg *.bmp *.png)"));
        if (!path)
            return;
        const FrameStore store = m_keyboard.frameStore();
        // The ImportError travels through the job as an int and is cast back for tellImport.
        runJob(
            Tip::Loading,
            [&screen, store, file = *path, replace] { return static_cast<int>(screen.ImportImage(store, file, replace)); },
            [this](int error) { tellImport(static_cast<ImportError>(error), QStringLiteral("import_erro_text")); });
    });
    onClick("import_gif_btn", [this, &screen] {
        const auto path = m_dialogs.openFile(m_skin.texts().text(QStringLiteral("screen_video_filter")) +
                                             QStringLiteral(" (*.gif *.avi)"));
        if (!path)
            return;
        const FrameStore store = m_keyboard.frameStore();
        runJob(
            Tip::Saving, [&screen, store, file = *path] { return static_cast<int>(screen.ImportFrames(store, file)); },
            [this](int error) { tellImport(static_cast<ImportError>(error), QStringLiteral("screen_video_erro_text")); });
    });
    onClick("save_pictrue_btn", [this, &screen] {
        const auto path = m_dialogs.saveFile(m_skin.texts().text(QStringLiteral("screen_picture_filter")) +
                                             QStringLiteral(" (*.jpg *.bmp *.png)"));
        if (!path)
            return;
        runJob(Tip::Saving, [&screen, file = *path] { return screen.ExportPicture(file) ? 1 : 0; }, [this](int ok) {
            if (!ok)
                m_dialogs.tell(QStringLiteral("screen_export_erro_text"));
        });
    });
    onClick("save_gif_btn", [this, &screen] {
        const auto path =
            m_dialogs.saveFile(m_skin.texts().text(QStringLiteral("screen_avi_filter")) + QStringLiteral(" (*.avi)"));
        if (!path)
            return;
        // An interval of zero or less is replaced by kDefaultFrameInterval for the video.
        const int interval = m_keyboard.frameInterval() > 0 ? m_keyboard.frameInterval() : kDefaultFrameInterval;
        runJob(Tip::Saving, [&screen, file = *path, interval] { return screen.ExportVideo(file, interval) ? 1 : 0; },
               [this](int ok) {
                   if (!ok)
                       m_dialogs.tell(QStringLiteral("screen_export_erro_text"));
               });
    });
    onClick("Pen_Color_Opation", [this] {
        // The colour window opens on the current frame's pen colour.
        if (const auto colour = m_dialogs.chooseColour(m_keyboard.screen().currentFrame().pen().word()))
            setPenColour(*colour);
    });
    onClick("Bkground_Color_Opation", [this] {
        if (const auto colour = m_dialogs.chooseColour(m_keyboard.screen().currentFrame().background().word()))
            setBackgroundColour(*colour);
    });
    onClick("frame_option", [this] { SetScreenFunction(kFramePage); });
    onClick("uploading_option", [this] { SetScreenFunction(kUploadPage); });

    if (m_modeCombo)
        connect(m_modeCombo, &QComboBox::currentIndexChanged, this, [this, &screen](int mode) {
            // Ignores indices that refresh sets (m_showing), the -1 of a cleared combo, and the
            // mode already in use, so only a real user choice queues a mode change.
            if (m_showing || mode < 0 || mode == screen.mode())
                return;
            const FrameStore store = m_keyboard.frameStore();
            runJob(Tip::Loading, [&screen, store, mode] {
                screen.ChangeScreenMode(mode, store);
                return 1;
            });
        });
    if (m_toolCombo)
        connect(m_toolCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
            // Index 0 is the pen; any other index is the eraser.
            if (m_drawing)
                m_drawing->setTool(index == 0 ? ScreenTool::Pen : ScreenTool::Eraser);
        });
    if (m_sizeCombo)
        connect(m_sizeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (m_drawing)
                m_drawing->setPenSize(index + 1);
        });
    if (m_interval)
        connect(m_interval, &QLineEdit::editingFinished, this, &KeyboardScreenView::intervalLeft);
    if (m_drawing) {
        // Undo becomes available once a stroke starts; showCurrent turns it off again when it
        // loads a frame.
        connect(m_drawing, &ScreenWnd::strokeStarted, this, [this] {
            if (m_undo)
                m_undo->setEnabled(true);
        });
        connect(m_drawing, &ScreenWnd::strokeEnded, this, &KeyboardScreenView::strokeEnded);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &KeyboardScreenView::selectFrame);
}

// --- Showing the model ---------------------------------------------------------

void KeyboardScreenView::refresh()
{
    // No geometry means the keyboard has no screen: the panel is disabled, the tab is hidden, and
    // nothing else is shown or loaded.
    const std::optional<ScreenGeometry> geometry = m_keyboard.screen().geometry();
    if (QWidget* panel = findControl<QWidget>(&m_page, QStringLiteral("keyboard_screen_panel")))
        panel->setEnabled(geometry.has_value());
    // A keyboard without a screen has nothing for the tab to show.
    if (QWidget* tab = findControl<QWidget>(&m_page, QStringLiteral("screen_Op_tab")))
        tab->setVisible(geometry.has_value());
    if (!geometry)
        return;
    // The load job's completion calls refresh again, and that second refresh shows the loaded
    // frames.
    ensureLoaded();
    showThumbnails();
    showCurrent();
    showCount();
    showInterval();
    // Both the blocker and m_showing keep this programmatic selection from reaching the mode
    // handler.
    const QSignalBlocker quiet(m_modeCombo);
    m_showing = true;
    if (m_modeCombo)
        m_modeCombo->setCurrentIndex(m_keyboard.screen().mode());
    m_showing = false;
}

void KeyboardScreenView::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before the job is queued, so the refresh that runs after the load does not queue another
    // one.
    m_loaded = true;
    KeyboardScreen& screen = m_keyboard.screen();
    const FrameStore store = m_keyboard.frameStore();
    runJob(Tip::Loading, [&screen, store] {
        screen.LoadFrames(store);
        return 1;
    });
}

void KeyboardScreenView::showDrawingWindow()
{
    const std::optional<ScreenGeometry> geometry = m_keyboard.screen().geometry();
    if (!geometry || !m_drawing)
        return;
    // The drawing window is scaled only when the context gives a DPI.
    if (m_page.context().windowDpi)
        m_drawing->setScale(m_page.context().windowDpi());
    m_drawing->show();
    // The thumbnail strip: one row of frames under the drawing window.
    if (m_viewTab) {
        m_viewTab->setFixedHeight(geometry->height + kViewTabExtraHeight);
        // Wide enough for two screen widths plus the margin, but never narrower than the drawing
        // window.
        m_viewTab->setFixedWidth(std::max(2 * geometry->width + kViewTabExtraWidth, m_drawing->width()));
    }
    refresh();
}

std::vector<CScreenViewControlUI*> KeyboardScreenView::thumbnails() const
{
    // Entries whose widget has already been destroyed are left out.
    std::vector<CScreenViewControlUI*> shown;
    for (const auto& thumbnail : m_thumbnails)
        if (thumbnail)
            shown.push_back(thumbnail);
    return shown;
}

void KeyboardScreenView::showThumbnails()
{
    if (!m_strip || !m_strip->layout())
        return;
    // Assumes the strip's layout is a QHBoxLayout.
    auto* layout = static_cast<QHBoxLayout*>(m_strip->layout());
    const std::vector<ScreenFrame> frames = m_keyboard.screen().frames();
    // Frames that went away take their thumbnails with them; the others are
    // repainted in place, named by their place in the list.
    while (m_thumbnails.size() > frames.size()) {
        if (m_thumbnails.back())
            delete m_thumbnails.back().data();
        m_thumbnails.pop_back();
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // A thumbnail is made when the list is too short or its widget is gone; its index serves
        // as both its name suffix and its group id.
        if (i == m_thumbnails.size() || !m_thumbnails[i]) {
            auto* thumbnail = new CScreenViewControlUI(m_strip);
            thumbnail->setObjectName(kThumbnailPrefix + QString::number(i));
            layout->insertWidget(static_cast<int>(i), thumbnail);
            m_group->addButton(thumbnail, static_cast<int>(i));
            if (i == m_thumbnails.size())
                m_thumbnails.emplace_back(thumbnail);
            else
                m_thumbnails[i] = thumbnail;
        }
        CScreenViewControlUI* thumbnail = m_thumbnails[i];
        thumbnail->setFrame(frames[i]);
        // Two pixels bigger than the frame in each direction, so a 100×40 frame gets a 102×42
        // thumbnail.
        thumbnail->setFixedSize(frames[i].width() + 2, frames[i].height() + 2);
        thumbnail->setContentsMargins(0, 0, kThumbnailGap, 0);
    }
    const std::size_t current = m_keyboard.screen().currentIndex();
    // Checking the current thumbnail unchecks the others, because the group is exclusive.
    if (current < m_thumbnails.size() && m_thumbnails[current])
        m_thumbnails[current]->setChecked(true);
}

void KeyboardScreenView::showCurrent()
{
    const ScreenFrame frame = m_keyboard.screen().currentFrame();
    // While a stroke is in progress, the frame is not reloaded, so a refresh from a model change
    // does not overwrite the drawing.
    if (m_drawing && !m_drawing->canvas().stroking()) {
        m_drawing->load(frame);
        if (m_undo)
            m_undo->setEnabled(false);
    }
    showSwatch(m_penButton, frame.pen().word());
    showSwatch(m_backgroundButton, frame.background().word());
}

void KeyboardScreenView::showCount()
{
    if (m_countLabel)
        m_countLabel->setText(
            m_skin.texts().text(QStringLiteral("screen_frame_count")).arg(m_keyboard.screen().frameCount()));
}

void KeyboardScreenView::showInterval()
{
    // The text is not replaced while the user is editing the field, and an interval of zero or
    // less shows as the default.
    if (!m_interval || m_interval->hasFocus())
        return;
    const int interval = m_keyboard.frameInterval();
    m_interval->setText(QString::number(interval > 0 ? interval : kDefaultFrameInterval));
}

void KeyboardScreenView::intervalLeft()
{
    // The parsed interval is written back into the field, so the user sees the value that was
    // kept; then a settings write is queued on the page's write queue.
    const int interval = FrameIntervalFromText(m_interval->text().toStdString());
    m_keyboard.SetFrameInterval(interval);
    m_interval->setText(QString::number(interval));
    CQuillonKeyboardDevice* keyboard = &m_keyboard;
    m_page.postWrite([keyboard] { return keyboard->WriteDeviceSettings(0, 0, 1, 0, 0); }, "keyboard:settings");
}

// --- Operations ----------------------------------------------------------------

void KeyboardScreenView::selectFrame(int index)
{
    // A negative index, or one the model rejects, changes nothing; otherwise the model is updated
    // first, then the thumbnail and the drawing window.
    if (index < 0 || !m_keyboard.screen().SelectFrame(static_cast<std::size_t>(index)))
        return;
    if (static_cast<std::size_t>(index) < m_thumbnails.size() && m_thumbnails[static_cast<std::size_t>(index)])
        m_thumbnails[static_cast<std::size_t>(index)]->setChecked(true);
    showCurrent();
}

void KeyboardScreenView::strokeEnded()
{
    frameEdited();
}

void KeyboardScreenView::frameEdited()
{
    if (!m_drawing)
        return;
    // Copies the drawn frame into the model and repaints only the current thumbnail, without a
    // full refresh.
    m_keyboard.screen().SetCurrentFrame(m_drawing->frame());
    const std::size_t current = m_keyboard.screen().currentIndex();
    if (current < m_thumbnails.size() && m_thumbnails[current])
        m_thumbnails[current]->setFrame(m_drawing->frame());
}

void KeyboardScreenView::undo()
{
    // Does nothing without a drawing window or when it has nothing to undo; after one undo the
    // button is disabled.
    if (!m_drawing || !m_drawing->undo())
        return;
    frameEdited();
    if (m_undo)
        m_undo->setEnabled(false);
}

void KeyboardScreenView::setPenColour(std::uint32_t rgb)
{
    // The pen goes to both the model and the drawing window; the frame is not copied back to the
    // model here.
    const PixelColour colour = PixelColour::fromWord(rgb);
    m_keyboard.screen().SetPenColour(colour);
    if (m_drawing)
        m_drawing->setPen(colour);
    showSwatch(m_penButton, rgb);
}

void KeyboardScreenView::setBackgroundColour(std::uint32_t rgb)
{
    // The background goes only to the drawing window; frameEdited then copies the whole drawn
    // frame into the model.
    const PixelColour colour = PixelColour::fromWord(rgb);
    if (m_drawing)
        m_drawing->setBackground(colour);
    showSwatch(m_backgroundButton, rgb);
    frameEdited();
}

void KeyboardScreenView::uploadFrame()
{
    upload(false);
}

void KeyboardScreenView::uploadAllFrames()
{
    upload(true);
}

void KeyboardScreenView::upload(bool all)
{
    CQuillonKeyboardDevice* keyboard = &m_keyboard;
    QPointer<KeyboardScreenView> self(this);
    // Told on the device's thread; shown on the UI thread.
    UploadProgress progress = [self](std::size_t sent, std::size_t total) {
        QMetaObject::invokeMethod(
            qApp, [self, sent, total] {
                if (self)
                    self->showProgress(sent, total);
            },
            Qt::QueuedConnection);
    };
    // The bar starts empty before each upload.
    if (m_progress)
        m_progress->setValue(0);
    runJob(
        Tip::Uploading,
        [keyboard, all, progress] { return all ? keyboard->UploadAllFrames(progress) : keyboard->UploadFrame(progress); },
        [this](int result) {
            // Only a result of 1 is success; any other value shows the upload error notice.
            if (result != 1) {
                m_dialogs.tell(QStringLiteral("upload_erro_text"));
                return;
            }
            if (m_progressLabel)
                m_progressLabel->setText(m_skin.texts().text(QStringLiteral("screen_upload_done")));
        });
}

void KeyboardScreenView::showProgress(std::size_t sent, std::size_t total)
{
    if (m_progress) {
        // The bar counts in thousandths: 512 of 2048 bytes sent gives 250, and a total of 0 gives
        // 0 instead of dividing by zero.
        m_progress->setRange(0, 1000);
        m_progress->setValue(total > 0 ? static_cast<int>(sent * 1000 / total) : 0);
    }
    if (m_progressLabel)
        m_progressLabel->setText(m_skin.texts()
                                     .text(QStringLiteral("screen_upload_progress"))
                                     .arg(sent / kBytesPerKiB)
                                     .arg(total / kBytesPerKiB));
}

void KeyboardScreenView::tellImport(ImportError error, const QString& unreadableKey)
{
    // None shows nothing; Unreadable uses the caller's key, so picture and video imports report
    // different messages.
    switch (error) {
    case ImportError::None:
        return;
    case ImportError::Unreadable:
        m_dialogs.tell(unreadableKey);
        return;
    case ImportError::TooLarge:
        m_dialogs.tell(QStringLiteral("screen_import_too_large"));
        return;
    case ImportError::NoRoom:
        m_dialogs.tell(QStringLiteral("screen_import_no_room"));
        return;
    }
}

// --- Tips and jobs ---------------------------------------------------------------

void KeyboardScreenView::SetScreenFunction(int page)
{
    if (m_functions)
        m_functions->setCurrentIndex(page);
    const char* names[] = {"frame_option", "uploading_option"};
    for (int n = 0; n < 2; ++n)
        if (auto* option = findControl<QAbstractButton>(&m_page, QLatin1String(names[n]))) {
            // Signals are blocked so checking the option does not start their handlers.
            const QSignalBlocker quiet(option);
            option->setChecked(n == page);
        }
}

void KeyboardScreenView::ShowTip(Tip tip, bool on)
{
    if (m_tip) {
        // The text is set even when the tip is being hidden.
        m_tip->setText(m_skin.texts().text(tipKey(tip)));
        m_tip->setVisible(on);
    }
    // While a tip is up the frames are being worked on: nothing else starts.
    for (const char* name : {"import_layout", "screen_function_switch", "function_mode_layout"})
        if (QWidget* area = findControl<QWidget>(&m_page, QLatin1String(name)))
            area->setEnabled(!on);
    if (m_drawing)
        m_drawing->setEnabled(!on);
    // The upload's progress stays readable while the rest waits.
    if (m_progress)
        m_progress->setEnabled(true);
}

void KeyboardScreenView::runJob(Tip tip, std::function<int()> work, std::function<void(int)> done)
{
    // m_jobs and m_tips grow together, one entry per job; busy() reads m_jobs.
    ++m_jobs;
    m_tips.push_back(tip);
    ShowTip(tip, true);
    QPointer<KeyboardScreenView> self(this);
    // The work runs on the page's write queue, off the UI thread.
    m_page.postWrite([self, work = std::move(work), done = std::move(done)] {
        const int result = work();
        QMetaObject::invokeMethod(
            qApp, [self, done, result] {
                if (!self)
                    return;
                // The completion removes the oldest tip, which matches its own job only if the
                // write queue runs jobs in the order they were posted.
                self->m_tips.erase(self->m_tips.begin());
                --self->m_jobs;
                // After the last job the tip is hidden, and the editing areas are enabled again;
                // otherwise the next queued tip is shown.
                if (self->m_tips.empty())
                    self->ShowTip(Tip::Loading, false);
                else
                    self->ShowTip(self->m_tips.front(), true);
                // Refreshes before the completion runs, so any notice appears over the updated
                // view.
                self->refresh();
                if (done)
                    done(result);
            },
            Qt::QueuedConnection);
        // The tab tells its own failures.
        return 1;
    });
}

} // namespace vantorix::ui
