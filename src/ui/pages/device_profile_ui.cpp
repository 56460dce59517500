/*
 * Runs a device page's profile bar. It maps control notifications to operations on a ProfileList
 * model, mirrors that model into the combo and name field, and posts device writes on the page's
 * write queue. A pick updates the model at once, but the device switches only when the switch
 * timer fires. Deleted profiles keep their files in m_deleted for undo until the destructor
 * removes them. The worker thread records macro overflow in the shared WriteOutcome, and the UI
 * thread reads and tells it on each jobFinished.
 */
#include "device_profile_ui.h"

#include <utility>

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/kit/dpi_scaler.h"
#include "ui/kit/find_control.h"
#include "ui/kit/qt_timer_service.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"

namespace vantorix::ui {
namespace {

// The profile bar's controls.
const QString kCombo = QStringLiteral("device_profile_combo");
const QString kNameEdit = QStringLiteral("device_profile_name_edit");
const QString kMenu = QStringLiteral("profile_menu_layout");
const QString kUndo = QStringLiteral("device_undo_btn");

// Messages.
const QString kNameTaken = QStringLiteral("message_text_5");
// Keys into the skin's texts: some go to tell as keys (TextIs::Key), others are resolved here and
// have arg() filled first.
const QString kMacrosTooLarge = QStringLiteral("message_text_16");
const QString kProfileMacrosDoNotFit = QStringLiteral("profile_macros_do_not_fit");
const QString kRestoreQuestion = QStringLiteral("message_text_22");
const QString kDeleteQuestion = QStringLiteral("profile_delete_question_text");
const QString kImportRefused = QStringLiteral("profile_import_refused_text");
const QString kNameBlank = QStringLiteral("message_text_25");
const QString kNameRefused = QStringLiteral("profile_name_invalid_text");
const QString kImportTitle = QStringLiteral("profile_import_title_text");
const QString kExportTitle = QStringLiteral("profile_export_title_text");
const QString kFileFilter = QStringLiteral("profile_file_filter_text");
// Appended to the translated filter label, so the dialog filter reads "<label> (*.json)".
constexpr char kFilePattern[] = " (*.json)";

// Profile switches replace each other while waiting: only the last one the
// user picked is written.
constexpr char kSwitchWriteKey[] = "profile:switch";

// Used as the height of each combo item's size hint; width 0 leaves the width to the combo.
constexpr int kItemHeight = 30;

// The bar's controls and what each notification of them does.
struct BarRoute {
    // Both type and name must match for handle to run the member pointed to by run.
    const char* type;
    const char* name;
    void (CDeviceProfileUI::*run)();
};

constexpr BarRoute kBarRoutes[] = {
    {notify::kClick, "device_add_btn", &CDeviceProfileUI::New},
    {notify::kClick, "device_sub_btn", &CDeviceProfileUI::Delete},
    {notify::kClick, "device_undo_btn", &CDeviceProfileUI::UndoDelete},
    {notify::kClick, "device_copy_btn", &CDeviceProfileUI::Copy},
    {notify::kClick, "device_profile_edit_save_btn", &CDeviceProfileUI::Rename},
    {notify::kClick, "device_import_btn", &CDeviceProfileUI::Import},
    {notify::kClick, "device_export_btn", &CDeviceProfileUI::Export},
    {notify::kClick, "device_reset_btn", &CDeviceProfileUI::RestoreDefaults},
    {notify::kClick, "profile_fun_spread_btn", &CDeviceProfileUI::ToggleMenu},
    {notify::kItemSelect, "device_profile_combo", &CDeviceProfileUI::Picked},
};

// QFile::encodeName gives the local 8-bit file name encoding, so names outside ASCII reach
// std::filesystem as the platform expects.
std::filesystem::path localPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

CDeviceProfileUI::CDeviceProfileUI(DevicePageView& page, const Skin& skin, TimerService* timers,
                                   ProfileBarDesktop desktop)
    : QObject(&page),
      m_page(page),
      m_skin(skin),
      m_list(page.device().dataFolder(), page.device().defaultProfileFile())
{
    // Without a given service the bar owns a Qt one. m_ownTimers is declared before m_timers, so
    // it is destroyed after the WindowTimers that uses it.
    if (!timers) {
        m_ownTimers = std::make_unique<QtTimerService>();
        timers = m_ownTimers.get();
    }
    // The callback gets the timer id; only kSwitchTimer has work, and it switches to the combo's
    // current item.
    m_timers = std::make_unique<WindowTimers>(*timers, [this](int id) {
        if (id == kSwitchTimer)
            SwitchProfile();
    });
    setObjectName(QStringLiteral("DeviceProfileUI"));
    // Any control may be absent from the page; every later use checks the QPointer first.
    m_combo = findControl<QComboBox>(&page, kCombo);
    m_nameEdit = findControl<QLineEdit>(&page, kNameEdit);
    m_menu = findControl(&page, kMenu);
    m_undo = findControl(&page, kUndo);
    // m_deleted is still empty here, so the undo button starts hidden.
    showUndo();
    // The model follows the user's pick at once; the device follows when
    // the switch timer fires.
    if (m_combo)
        connect(m_combo, &QComboBox::activated, this, [this](int index) { m_list.setCurrent(index); });
    // Macros that did not fit are told once the write is back; any other
    // failure the page tells.
    connect(&page.writes(), &DeviceWriteQueue::jobFinished, this, &CDeviceProfileUI::tellWriteOutcome);
    // Fills each missing desktop callback with the real dialogs.
    setDesktop(std::move(desktop));
    // The command line tool edits the same files while the window runs. The
    // folder is watched, not the list: a save replaces the list's file.
    auto* watcher = new QFileSystemWatcher(this);
    // With no data folder nothing is watched, and filesChanged never runs.
    if (const std::filesystem::path& folder = page.device().dataFolder(); !folder.empty())
        watcher->addPath(QString::fromStdString(folder.string()));
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &CDeviceProfileUI::filesChanged);
}

CDeviceProfileUI::~CDeviceProfileUI()
{
    // Nothing can be undone any more. The device is off these profiles:
    // each delete moved it to another one.
    for (const ProfileList::Deleted& deleted : m_deleted) {
        // The error_code overload keeps a failed remove from throwing out of a destructor.
        std::error_code ignored;
        if (!deleted.file.empty())
            std::filesystem::remove(deleted.file, ignored);
    }
}

CDeviceProfileUI* CDeviceProfileUI::of(const QObject* page)
{
    // Finds the bar because the constructor made it a direct child of its page.
    return page ? page->findChild<CDeviceProfileUI*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void CDeviceProfileUI::setDesktop(ProfileBarDesktop desktop)
{
    // Each callback is chosen on its own, so a caller can replace only tell and keep the file
    // dialogs.
    const ProfileBarDesktop dialogs = desktopDialogs();
    m_desktop.chooseImport = desktop.chooseImport ? std::move(desktop.chooseImport) : dialogs.chooseImport;
    m_desktop.chooseExport = desktop.chooseExport ? std::move(desktop.chooseExport) : dialogs.chooseExport;
    m_desktop.tell = desktop.tell ? std::move(desktop.tell) : dialogs.tell;
}

ProfileBarDesktop CDeviceProfileUI::desktopDialogs() const
{
    // Resolved at call time, so a message owner set after construction is still used.
    auto owner = [this]() -> QWidget* {
        return m_page.context().messageOwner ? m_page.context().messageOwner : m_page.window();
    };
    auto filter = [this] { return m_skin.texts().text(kFileFilter) + QLatin1String(kFilePattern); };
    ProfileBarDesktop dialogs;
    dialogs.chooseImport = [this, owner, filter] {
        return QFileDialog::getOpenFileName(owner(), m_skin.texts().text(kImportTitle), QString(), filter());
    };
    dialogs.chooseExport = [this, owner, filter](const QString& name) {
        return QFileDialog::getSaveFileName(owner(), m_skin.texts().text(kExportTitle),
                                            name + QStringLiteral(".json"), filter());
    };
    dialogs.tell = [this, owner](const QString& text, TextIs textIs, MessageButtons buttons) {
        // Falls back to kBaseDpi when the context gives no DPI source.
        const int dpi = m_page.context().windowDpi ? m_page.context().windowDpi() : kBaseDpi;
        return ShowMessageBox(owner(), QString(), text, dpi, textIs, buttons);
    };
    return dialogs;
}

bool CDeviceProfileUI::handle(const Notification& notification)
{
    // A linear scan of kBarRoutes; the first route matching both type and sender runs.
    for (const BarRoute& route : kBarRoutes)
        if (notification.type == QLatin1String(route.type) && notification.senderName == QLatin1String(route.name)) {
            (this->*route.run)();
            return true;
        }
    return false;
}

void CDeviceProfileUI::load()
{
    // Load, refill, then select: showSelection blocks the combo's signals, so no switch is
    // started.
    m_list.Load();
    fillCombo();
    showSelection(m_list.current());
}

void CDeviceProfileUI::filesChanged()
{
    // Snapshot taken before Reload so the two can be compared afterwards; if Reload fails, the
    // view is left as it was.
    const std::vector<std::string> names = m_list.names();
    const int current = m_list.current();
    if (!m_list.Reload())
        return;
    // Our own saves change the folder too: only a real change is shown, so
    // the name the user is typing stays.
    if (m_list.names() != names)
        fillCombo();
    // showSelection rewrites the name field, so it runs only when the names or the current index
    // really changed.
    if (m_list.names() != names || m_list.current() != current)
        showSelection(m_list.current());
    // The profile in use was deleted elsewhere: the device moves on.
    if (!m_list.Lists(m_list.selectedId()))
        SwitchProfile();
}

int CDeviceProfileUI::selectedIndex() const
{
    return m_combo ? m_combo->currentIndex() : -1;
}

void CDeviceProfileUI::fillCombo()
{
    if (!m_combo)
        return;
    // Blocks the combo's signals while clear and addItem change its index.
    const QSignalBlocker quiet(m_combo);
    m_combo->clear();
    for (const std::string& name : m_list.names()) {
        const QString text = QString::fromStdString(name);
        m_combo->addItem(text, text);
        m_combo->setItemData(m_combo->count() - 1, QSize(0, kItemHeight), Qt::SizeHintRole);
    }
    // Refilled, the combo would show its first item: it shows the one the
    // bar's buttons act on.
    m_combo->setCurrentIndex(m_list.current());
}

void CDeviceProfileUI::showUndo()
{
    if (m_undo)
        m_undo->setVisible(!m_deleted.empty());
}

void CDeviceProfileUI::showSelection(int index)
{
    if (m_combo) {
        const QSignalBlocker quiet(m_combo);
        m_combo->setCurrentIndex(index);
    }
    // An index outside the names, such as -1 with no selection, empties the name field.
    if (m_nameEdit)
        m_nameEdit->setText(index >= 0 && index < static_cast<int>(m_list.names().size())
                                ? QString::fromStdString(m_list.names()[static_cast<std::size_t>(index)])
                                : QString());
}

void CDeviceProfileUI::tellNameRefused()
{
    m_desktop.tell(kNameRefused, TextIs::Key, MessageButtons::Notice);
}

void CDeviceProfileUI::New()
{
    // The combo keeps its selection: the device stays on its profile.
    if (m_list.New().status == ProfileList::AddStatus::Added)
        fillCombo();
}

void CDeviceProfileUI::Copy()
{
    const ProfileList::AddStatus status = m_list.Copy().status;
    if (status == ProfileList::AddStatus::Added)
        fillCombo();
    else if (status == ProfileList::AddStatus::NotAFileName)
        tellNameRefused();
}

void CDeviceProfileUI::Delete()
{
    const int index = m_list.current();
    // Refuses with no selection or when only one profile is left; the device always needs one.
    if (index < 0 || m_list.names().size() <= 1)
        return;
    const QString name = QString::fromStdString(m_list.names()[static_cast<std::size_t>(index)]);
    // tell returns 1 only on confirmation; the question is resolved and given the name here, hence
    // TextIs::Finished.
    if (m_desktop.tell(m_skin.texts().text(kDeleteQuestion).arg(name), TextIs::Finished, MessageButtons::Question) != 1)
        return;
    // The list leaves the file on disk; the bar now owns it until undo or destruction.
    std::optional<ProfileList::Deleted> deleted = m_list.Delete(ProfileList::DeletedFile::LeaveToCaller);
    if (!deleted)
        return;
    fillCombo();
    // The device must not go on with a profile that is gone. Its file stays
    // for an undo.
    switchTo(deleted->next);
    // An empty file path leaves nothing to restore, so no undo entry is kept.
    if (!deleted->file.empty()) {
        m_deleted.push_back(std::move(*deleted));
        showUndo();
    }
}

void CDeviceProfileUI::UndoDelete()
{
    if (m_deleted.empty())
        return;
    const ProfileList::Added restored = m_list.Restore(m_deleted.back());
    // The entry is dropped even when Restore fails, so a failed undo cannot be tried again.
    m_deleted.pop_back();
    showUndo();
    if (restored.status != ProfileList::AddStatus::Added)
        return;
    fillCombo();
    switchTo(restored.index);
}

void CDeviceProfileUI::Rename()
{
    if (!m_nameEdit)
        return;
    const std::string name = m_nameEdit->text().toStdString();
    switch (m_list.Rename(name)) {
    case ProfileList::RenameResult::Renamed:
        // Updates the one item in place instead of refilling, so the combo's index and the
        // device's profile stay as they are.
        if (m_combo) {
            const int index = m_list.current();
            const QString text = QString::fromStdString(name);
            m_combo->setItemText(index, text);
            m_combo->setItemData(index, text);
        }
        break;
    case ProfileList::RenameResult::Taken:
        m_desktop.tell(kNameTaken, TextIs::Key, MessageButtons::Notice);
        break;
    case ProfileList::RenameResult::Blank:
        m_desktop.tell(kNameBlank, TextIs::Key, MessageButtons::Notice);
        break;
    case ProfileList::RenameResult::NotAFileName:
        tellNameRefused();
        break;
    case ProfileList::RenameResult::NoSelection:
    case ProfileList::RenameResult::NotSaved: // the file layer has told why
        break;
    }
}

void CDeviceProfileUI::Import()
{
    // Import needs a selection.
    if (m_list.current() < 0)
        return;
    const QString path = m_desktop.chooseImport();
    if (path.isEmpty())
        return;
    const ProfileList::Added added = m_list.Import(localPath(path));
    switch (added.status) {
    case ProfileList::AddStatus::Added:
        fillCombo();
        break;
    case ProfileList::AddStatus::NotAFileName:
        tellNameRefused();
        break;
    case ProfileList::AddStatus::NotAProfile:
    case ProfileList::AddStatus::OtherDevice: {
        // Says what the file is: a macro, another device's profile, ...
        const QString what = m_skin.texts().text(QString::fromStdString(DocumentTextKey(added.found)));
        m_desktop.tell(m_skin.texts().text(kImportRefused).arg(what), TextIs::Finished, MessageButtons::Notice);
        break;
    }
    case ProfileList::AddStatus::Full:
    case ProfileList::AddStatus::NoSelection:
    case ProfileList::AddStatus::NotSaved: // the file layer has told why
        break;
    }
}

void CDeviceProfileUI::Export()
{
    const int index = m_list.current();
    if (index < 0)
        return;
    // The export dialog suggests the current profile's name; the default dialog adds ".json".
    const QString path = m_desktop.chooseExport(QString::fromStdString(m_list.names()[static_cast<std::size_t>(index)]));
    if (!path.isEmpty())
        m_list.Export(localPath(path));
}

void CDeviceProfileUI::RestoreDefaults()
{
    if (m_desktop.tell(kRestoreQuestion, TextIs::Key, MessageButtons::Question) != 1)
        return;
    // Posted with an empty key, so a later write never replaces this one, unlike profile switches.
    postProfileWrite([](CQuillonUSBDevice& device, ScreenSize screen) { return device.RestoreDefaultsAndWrite(screen); },
                     {});
    // Emitted as soon as the write is queued, before the device has finished it.
    emit defaultsRestored();
}

void CDeviceProfileUI::ToggleMenu()
{
    if (m_menu)
        m_menu->setVisible(m_menu->isHidden());
}

void CDeviceProfileUI::Picked()
{
    // Each pick restarts the one-shot timer. For example, three picks 100 ms apart cause one
    // switch, 400 ms after the last.
    if (m_combo)
        m_list.setCurrent(m_combo->currentIndex());
    // Picking again restarts the wait: scrolling through the list switches once.
    m_timers->set(kSwitchTimer, kSwitchDelay, TimerRepeat::Once);
}

void CDeviceProfileUI::SwitchProfile()
{
    switchTo(selectedIndex());
}

void CDeviceProfileUI::switchTo(int index)
{
    // The combo and name field follow index even when Select returns no id and nothing is written.
    const std::optional<std::string> id = m_list.Select(index);
    showSelection(index);
    if (id)
        postProfileWrite([id = *id](CQuillonUSBDevice& device,
                                    ScreenSize screen) { return device.SwitchProfile(id, screen); },
                         kSwitchWriteKey);
}

void CDeviceProfileUI::postProfileWrite(std::function<ProfileWriteResult(CQuillonUSBDevice&, ScreenSize)> write,
                                        std::string key)
{
    // The device pointer and screen size are taken now; the job runs later on the work queue's
    // thread.
    CQuillonUSBDevice* device = &m_page.device();
    const ScreenSize screen = m_page.context().screen;
    // The job holds its own reference to the outcome and writes only there, never to the bar.
    std::shared_ptr<WriteOutcome> outcome = m_outcome;
    m_page.postWrite(
        [device, screen, write = std::move(write), outcome] {
            const ProfileWriteResult written = write(*device, screen);
            // A missing count counts as 0. A positive count means macros too large, and a negative
            // one means a failed write.
            const int macros = written.macros.value_or(0);
            if (macros > 0) {
                std::lock_guard lock(outcome->lock);
                outcome->macrosTooLarge = macros;
                outcome->refused = written.refused;
                outcome->keptProfile = device->GetProfileName();
            }
            // Macros that do not fit are told by count, not as a failed
            // write; a refused profile sent nothing that could fail.
            if (written.refused)
                return 1;
            // Example: settings 1, macros 3, keys absent gives 1, and the 3 oversized macros are
            // told by tellWriteOutcome.
            const bool failed = written.settings != 1 || macros < 0 || written.keys.value_or(1) != 1;
            return failed ? -1 : 1;
        },
        std::move(key));
}

void CDeviceProfileUI::tellWriteOutcome()
{
    WriteOutcome told;
    {
        // std::exchange resets each field, so each outcome is told once; a second write that
        // finishes before the UI reads overwrites the first.
        std::lock_guard lock(m_outcome->lock);
        told.macrosTooLarge = std::exchange(m_outcome->macrosTooLarge, 0);
        told.refused = std::exchange(m_outcome->refused, false);
        told.keptProfile = std::move(m_outcome->keptProfile);
    }
    // jobFinished fires for every page job, including other pages' writes, so an empty outcome
    // returns quietly.
    if (told.macrosTooLarge <= 0)
        return;
    if (!told.refused) {
        m_desktop.tell(m_skin.texts().text(kMacrosTooLarge).arg(told.macrosTooLarge), TextIs::Finished,
                       MessageButtons::Notice);
        return;
    }
    // The device kept its profile: so does the bar.
    if (const int kept = m_list.IndexOf(told.keptProfile); kept >= 0 && kept != m_list.current()) {
        m_list.Select(kept);
        showSelection(kept);
    }
    m_desktop.tell(m_skin.texts().text(kProfileMacrosDoNotFit).arg(told.macrosTooLarge), TextIs::Finished,
                   MessageButtons::Notice);
}

} // namespace vantorix::ui
