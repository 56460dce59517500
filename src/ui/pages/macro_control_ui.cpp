/*
 * Implements the macro page: a list of macro names backed by a MacroLibrary in the device's data
 * folder, an event list edited through a MacroEditor, and recording through a CDeviceHook.
 * Selecting a name loads its events into the editor, and each edit, row operation and end of
 * recording saves the selected macro's events back to the library. Changes to the set of macros
 * queue a job on the page's write queue so the device reloads its name lists; a delete that
 * renumbers the current profile's keys also writes them to the device. The editor's onChanged
 * rebuilds the rows, once per burst of events while recording.
 */
#include "macro_control_ui.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCursor>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>

#include "devices/device_keys.h"
#include "macros/macro_event_row.h"
#include "macros/mouse_event_table.h"
#include "ui/kit/dpi_scaler.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/qt_timer_service.h"
#include "ui/kit/skin.h"
#include "ui/kit/text_resources.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/qt_grab_input_hook.h"

namespace vantorix::ui {

namespace {

// Object names in the loaded layout, found and cached through control().
const QString kNameList = QStringLiteral("macro_name_list");
const QString kEventList = QStringLiteral("macro_action_list");
const QString kNameEdit = QStringLiteral("macro_edit_macroname");
const QString kStartButton = QStringLiteral("macro_btn_starredio");
const QString kStopButton = QStringLiteral("macro_btn_stopredio");
const QString kFixedCheck = QStringLiteral("macro_check_time");
const QString kFixedEdit = QStringLiteral("macro_fixed_time_edit");
const QString kNameTab = QStringLiteral("macro_name_tab");
const QString kRowName = QStringLiteral("macro_action");
const QString kDelayCell = QStringLiteral("macro_delay");
// Filter used by both the import and the export file dialogs.
const QString kMacroFilter = QStringLiteral("Macro Files(*.mac)");
// Dynamic property on the row labels and the delay cell that carries each part's style name.
const QString kStyleProperty = QStringLiteral("macroStyle");

// Enabled while a macro is selected.
const char* const kSelectionControls[] = {"macro_action_layout", "mouse_move_layout", "macro_btn_export",
                                          "macro_btn_name_sub", "macro_btn_name_edit"};
// Disabled while recording.
const char* const kRecordingDisabled[] = {"macro_tab_macroaction_edit", "macro_tab_macrodelay_edit"};

// Write-queue key for name-list jobs; the delete job that writes keys uses it too.
const std::string kNamesWriteKey = "macros:names";

// A string_view need not be null-terminated, so its size is passed explicitly.
QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// NameStyle::None and any value not listed give an empty style name.
const char* nameStyle(NameStyle style)
{
    switch (style) {
    case NameStyle::Keyboard:
        return "macro_label_keyboard_style";
    case NameStyle::Mouse:
        return "macro_label_mouse_style";
    case NameStyle::None:
        break;
    }
    return "";
}

// ActionStyle::Text and any value not listed fall through to the text style.
const char* actionStyle(ActionStyle style)
{
    switch (style) {
    case ActionStyle::Down:
        return "macro_label_down_style";
    case ActionStyle::Up:
        return "macro_label_up_style";
    case ActionStyle::Text:
        break;
    }
    return "macro_label_text_style";
}

// Text that is not a number reads as 0.
long long numberIn(const QLineEdit* edit)
{
    // Leading and trailing spaces are trimmed first, and a missing edit also gives 0.
    return edit ? edit->text().trimmed().toLongLong() : 0;
}

// The items of the rows' context menu, in menu order, with their texts.
struct MenuItem {
    const char* name;
    const char* textKey;
};
// A null name adds the separator between the fifteen button inserts and the recording items;
// runItem() handles each other name.
constexpr MenuItem kMenuItems[] = {
    {"left_down", "macro_menu_left_down"},
    {"left_up", "macro_menu_left_up"},
    {"left_click", "macro_menu_left_click"},
    {"right_down", "macro_menu_right_down"},
    {"right_up", "macro_menu_right_up"},
    {"right_click", "macro_menu_right_click"},
    {"middle_down", "macro_menu_middle_down"},
    {"middle_up", "macro_menu_middle_up"},
    {"middle_click", "macro_menu_middle_click"},
    {"forward_down", "macro_menu_forward_down"},
    {"forward_up", "macro_menu_forward_up"},
    {"forward_click", "macro_menu_forward_click"},
    {"back_down", "macro_menu_back_down"},
    {"back_up", "macro_menu_back_up"},
    {"back_click", "macro_menu_back_click"},
    {nullptr, nullptr},
    {"redio_previous_record_time", "macro_menu_previous_record_time"},
    {"redio_previous_constant_time", "macro_menu_previous_constant_time"},
    {"redio_previous_ignore_time", "macro_menu_previous_ignore_time"},
    {"redio_later_record_time", "macro_menu_later_record_time"},
    {"redio_later_constant_time", "macro_menu_later_constant_time"},
    {"redio_later_ignore_time", "macro_menu_later_ignore_time"},
    {"macro_action_edit", "macro_menu_action_edit"},
};

// A hand-made button event: the message pair and the X button variant.
struct ButtonInsert {
    const char* prefix;
    int down;
    int up;
    int variant;
};
// forward and back share the X button messages and differ only in variant, 0 and 1.
constexpr ButtonInsert kButtonInserts[] = {
    {"left", kLeftButtonDown, kLeftButtonUp, 0},    {"right", kRightButtonDown, kRightButtonUp, 0},
    {"middle", kMiddleButtonDown, kMiddleButtonUp, 0}, {"forward", kXButtonDown, kXButtonUp, 0},
    {"back", kXButtonDown, kXButtonUp, 1},
};

// A movement inserted by a button, with the edit of its distance.
struct MoveInsert {
    const char* button;
    const char* distance;
    int direction;
};
// Directions 0 to 3 are left, right, up and down, each with its own distance edit.
constexpr MoveInsert kMoveInserts[] = {
    {"macro_inset_moveleftkey_btn", "mouse_x_left_edit", 0},
    {"macro_inset_moverightkey_btn", "mouse_x_right_edit", 1},
    {"macro_inset_moveupkey_btn", "mouse_y_up_edit", 2},
    {"macro_inset_movedownkey_btn", "mouse_y_down_edit", 3},
};

// Recording started from a menu item: where, and how delays are taken
// (Measured turns into Fixed when the fixed-delay box is checked).
struct RecordItem {
    const char* name;
    HookMode place;
    MacroEditor::DelayMode delayMode;
};
constexpr RecordItem kRecordItems[] = {
    {"redio_previous_record_time", HookMode::MacroBefore, MacroEditor::DelayMode::Measured},
    {"redio_previous_constant_time", HookMode::MacroBefore, MacroEditor::DelayMode::Fixed},
    {"redio_previous_ignore_time", HookMode::MacroBefore, MacroEditor::DelayMode::None},
    {"redio_later_record_time", HookMode::MacroAfter, MacroEditor::DelayMode::Measured},
    {"redio_later_constant_time", HookMode::MacroAfter, MacroEditor::DelayMode::Fixed},
    {"redio_later_ignore_time", HookMode::MacroAfter, MacroEditor::DelayMode::None},
};

// Row operations of the buttons; each is followed by a save.
struct RowOperation {
    const char* button;
    void (MacroEditor::*run)();
};
// Called through pointers to member, so one loop connects every row button.
constexpr RowOperation kRowOperations[] = {
    {"macro_btn_uptop", &MacroEditor::MoveEventToTop},     {"macro_btn_up", &MacroEditor::MoveEventUp},
    {"macro_btn_down", &MacroEditor::MoveEventDown},       {"macro_btn_downbottom", &MacroEditor::MoveEventToBottom},
    {"macro_btn_delete", &MacroEditor::DeleteEvent},       {"macro_btn_deleteall", &MacroEditor::DeleteAllEvents},
};

} // namespace

template <class T>
T* CMacroControlUI::control(const QString& name) const
{
    QPointer<QWidget>& cached = m_controls[name];
    if (!cached)
        cached = findControl<QWidget>(this, name);
    return qobject_cast<T*>(cached.data());
}

// setInputHook(nullptr) makes the Qt grab hook the starting backend. onStopButton answers whether
// the global point (x, y) lies within the visible stop button's screen rectangle.
CMacroControlUI::CMacroControlUI(DevicePageView& page, const Skin& skin, QWidget* parent)
    : QWidget(parent),
      m_page(page),
      m_skin(skin),
      m_clock(std::make_unique<QtTimerService>()),
      m_library(page.device().dataFolder()),
      m_editor(*m_clock)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* content = skin.loadLayout(QString::fromLatin1(kLayoutFile), this))
        layout->addWidget(content);
    m_grab = std::make_unique<QtGrabInputHook>(this);
    setInputHook(nullptr);
    m_editor.onChanged = [this] {
        if (m_editor.recording())
            showRowsLater();
        else
            showRows();
    };
    m_editor.onStopButton = [this](int x, int y) {
        const auto* stop = control<QAbstractButton>(kStopButton);
        return stop && stop->isVisible() && QRect(stop->mapToGlobal(QPoint(0, 0)), stop->size()).contains(x, y);
    };
    // The fixed delay accepts whole numbers from 0 to 999999.
    if (auto* fixed = control<QLineEdit>(kFixedEdit))
        fixed->setValidator(new QIntValidator(0, 999999, fixed));
    buildMenu();
    connectControls();
    LoadList();
    // LoadList() selects nothing at start and so does not call SelectMacro(), so editing is
    // disabled here explicitly.
    enableEditing(false);
    connect(&skin.texts(), &TextResources::languageChanged, this, [this] { showRows(); });
}

// m_closing keeps list signals and delay cells from selecting or saving while the child widgets
// are deleted; the hook is released before them.
CMacroControlUI::~CMacroControlUI()
{
    m_closing = true;
    m_hook.reset();
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// The current hook is uninstalled before it is replaced; null selects the built-in grab hook.
void CMacroControlUI::setInputHook(InputHook* hook)
{
    if (m_hook)
        m_hook->uninstall();
    m_hookBackend = hook ? hook : m_grab.get();
    m_hook = std::make_unique<CDeviceHook>(*m_hookBackend);
}

void CMacroControlUI::connectControls()
{
    const auto onClick = [this](const char* name, auto handler) {
        if (auto* button = control<QAbstractButton>(QLatin1String(name)))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    onClick("macro_btn_name_add", [this] { AddMacro(); });
    onClick("macro_btn_name_sub", [this] { DeleteMacro(); });
    onClick("macro_btn_name_edit", [this] { RenameMacro(); });
    onClick("macro_btn_save", [this] { SaveMacro(); });
    // Cancel reloads the selected macro's events from the library, dropping edits that were not
    // saved.
    onClick("macro_btn_cancel", [this] { SelectMacro(selectedMacro()); });
    onClick("macro_btn_import", [this] {
        const QString file = QFileDialog::getOpenFileName(this, m_skin.texts().text(QStringLiteral("macro_import_title")),
                                                          QString(), kMacroFilter);
        if (!file.isEmpty())
            ImportMacro(file);
    });
    onClick("macro_btn_export", [this] {
        const QString file = QFileDialog::getSaveFileName(this, m_skin.texts().text(QStringLiteral("macro_export_title")),
                                                          QString(), kMacroFilter);
        if (!file.isEmpty())
            ExportMacro(file);
    });
    onClick("macro_btn_starredio", [this] {
        // The main start button records with HookMode::Macro, with measured delays, or fixed
        // delays when the box is checked.
        const auto* fixed = control<QCheckBox>(kFixedCheck);
        StartRecording(fixed && fixed->isChecked() ? MacroEditor::DelayMode::Fixed : MacroEditor::DelayMode::Measured,
                       HookMode::Macro);
    });
    onClick("macro_btn_stopredio", [this] { StopRecording(); });
    for (const RowOperation& operation : kRowOperations)
        onClick(operation.button, [this, run = operation.run] {
            (m_editor.*run)();
            SaveMacro();
        });
    for (const MoveInsert& move : kMoveInserts)
        onClick(move.button, [this, move] {
            // The distance comes from the direction's edit; text that is not a number moves by 0.
            m_editor.InsertMouseEvent(kMouseMove, move.direction, numberIn(control<QLineEdit>(QLatin1String(move.distance))));
            SaveMacro();
        });

    if (auto* names = control<QListWidget>(kNameList))
        connect(names, &QListWidget::currentRowChanged, this, [this](int row) {
            if (!m_closing)
                SelectMacro(row);
        });
    if (auto* events = control<QListWidget>(kEventList)) {
        events->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(events, &QListWidget::currentRowChanged, this, [this](int row) {
            // Rebuilding the rows emits currentRowChanged, and m_rowsPending keeps those signals
            // from moving the editor's selection.
            if (!m_closing && !m_rowsPending)
                m_editor.select(row);
        });
        const auto openMenu = [this] {
            // The menu never opens while recording, whether from a right click or an activated
            // row.
            if (m_menu && !m_editor.recording())
                m_menu->popup(QCursor::pos());
        };
        connect(events, &QListWidget::itemActivated, this, [openMenu, events] {
            // Enter in a row's delay cell confirms the value; the list sees
            // the key after the cell and must not take it for a menu request.
            const QWidget* focus = events->window()->focusWidget();
            if (focus && focus->objectName() == kDelayCell && events->isAncestorOf(focus))
                return;
            openMenu();
        });
        connect(events, &QWidget::customContextMenuRequested, this, openMenu);
    }
}

void CMacroControlUI::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("macro_action_menu"));
    // Texts come from each action's key property, so the same lambda translates again on a
    // language change; it is connected with m_menu as context, so the connection ends with the
    // menu.
    const auto translate = [this] {
        for (QAction* action : m_menu->actions())
            if (!action->isSeparator())
                action->setText(m_skin.texts().text(action->property(TextResources::kKeyProperty).toString()));
    };
    for (const MenuItem& item : kMenuItems) {
        if (!item.name) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(QString());
        const QString name = QLatin1String(item.name);
        action->setObjectName(name);
        action->setProperty(TextResources::kKeyProperty, QLatin1String(item.textKey));
        connect(action, &QAction::triggered, this, [this, name] { runItem(name); });
    }
    translate();
    connect(&m_skin.texts(), &TextResources::languageChanged, m_menu, translate);
}

// Returns whether the name matched an item. back_click inserts kXButtonDown and then kXButtonUp,
// both with variant 1, and saves once. A measured recording item becomes fixed when the box is
// checked, and macro_action_edit records in MacroReplace mode with no delays.
bool CMacroControlUI::runItem(const QString& name)
{
    for (const ButtonInsert& insert : kButtonInserts) {
        const QString prefix = QLatin1String(insert.prefix);
        const bool down = name == prefix + QLatin1String("_down");
        const bool up = name == prefix + QLatin1String("_up");
        const bool click = name == prefix + QLatin1String("_click");
        if (!down && !up && !click)
            continue;
        if (down || click)
            m_editor.InsertMouseEvent(insert.down, insert.variant);
        if (up || click)
            m_editor.InsertMouseEvent(insert.up, insert.variant);
        SaveMacro();
        return true;
    }
    for (const RecordItem& item : kRecordItems) {
        if (name != QLatin1String(item.name))
            continue;
        const auto* fixed = control<QCheckBox>(kFixedCheck);
        const bool measured = item.delayMode == MacroEditor::DelayMode::Measured;
        StartRecording(measured && fixed && fixed->isChecked() ? MacroEditor::DelayMode::Fixed : item.delayMode,
                       item.place);
        return true;
    }
    if (name == QLatin1String("macro_action_edit")) {
        StartRecording(MacroEditor::DelayMode::None, HookMode::MacroReplace);
        return true;
    }
    return false;
}

// --- The list --------------------------------------------------------------------------

void CMacroControlUI::LoadList()
{
    // The selection follows its macro's id. If the selected macro moved from row 2 to row 3, row 3
    // is selected; if it is gone, nothing is selected and SelectMacro(−1) empties the editor. A
    // selected row without an id keeps its row number. With no data folder, the list is left as it
    // is.
    auto* names = control<QListWidget>(kNameList);
    if (!names || m_library.folder().empty())
        return;
    m_library.Load();
    const int selected = names->currentRow();
    // The selection stays with its macro, wherever the list changed it (the
    // command-line tool edits it too): the editor's events never go under
    // another macro. A selected macro that is gone leaves nothing selected.
    const QString selectedId = selected >= 0 ? names->item(selected)->data(Qt::UserRole).toString() : QString();
    int row = selectedId.isEmpty() ? selected : -1;
    // Signals are blocked so clearing and refilling do not call SelectMacro() at each step; the
    // selection is settled explicitly below.
    const QSignalBlocker quiet(names);
    names->clear();
    for (const MacroListEntry& entry : m_library.entries()) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.name), names);
        item->setData(Qt::UserRole, QString::fromStdString(entry.guid));
        item->setSizeHint(QSize(0, kRowHeight));
        if (!selectedId.isEmpty() && entry.guid == selectedId.toStdString())
            row = names->count() - 1;
    }
    // A kept row number past the new end leaves nothing selected.
    names->setCurrentRow(row < names->count() ? row : -1);
    if (!selectedId.isEmpty() && row < 0)
        SelectMacro(-1);
}

int CMacroControlUI::selectedMacro() const
{
    const auto* names = control<QListWidget>(kNameList);
    return names ? names->currentRow() : -1;
}

// The row is set with signals blocked, so currentRowChanged does not call back in here. Only an
// index within the library whose entry has an id loads events; any other index disables editing
// and leaves the editor empty.
void CMacroControlUI::SelectMacro(int index)
{
    if (auto* names = control<QListWidget>(kNameList); names && names->currentRow() != index) {
        const QSignalBlocker quiet(names);
        names->setCurrentRow(index);
    }
    const bool selected = index >= 0 && index < m_library.count() && !m_library.entries()[index].guid.empty();
    enableEditing(selected);
    m_editor.LoadEvents(selected ? m_library.LoadEvents(index) : std::vector<Json::Value>{});
}

// When m_tell is set, it receives the text instead of a message box.
void CMacroControlUI::refuse(const QString& text, TextIs textIs)
{
    if (m_tell)
        m_tell(text);
    else
        ShowMessageBox(m_page.context().messageOwner, QString(), text, kBaseDpi, textIs, MessageButtons::Notice);
}

// When m_ask is set, it answers; otherwise only a message box result of 1 counts as yes.
bool CMacroControlUI::ask(const QString& key)
{
    if (m_ask)
        return m_ask(key);
    return ShowMessageBox(m_page.context().messageOwner, key, MessageButtons::Question) == 1;
}

// The job captures the device by reference and reports 1, since a reload has no failure to tell.
void CMacroControlUI::macroListChanged()
{
    // The device names its macros for the key editor; it reads them again
    // on the device's side, and the page shows them once it is done.
    CQuillonUSBDevice& device = m_page.device();
    m_page.postWrite(
        [&device] {
            device.LoadNameLists();
            return 1;
        },
        kNamesWriteKey);
}

namespace {

// Only the statuses of failed additions reach here; NotSaved shares its text with the unlisted
// case.
const char* addRefusal(MacroLibrary::AddStatus status)
{
    switch (status) {
    case MacroLibrary::AddStatus::Full:
        return "macro_full_text";
    case MacroLibrary::AddStatus::NotAMacro:
        return "macro_not_a_macro_text";
    case MacroLibrary::AddStatus::Unreadable:
        return "macro_list_unreadable_text";
    case MacroLibrary::AddStatus::NotSaved:
    case MacroLibrary::AddStatus::Added:
        break;
    }
    return "macro_not_saved_text";
}

} // namespace

QString CMacroControlUI::AddMacro()
{
    return showAdded(m_library.Add());
}

QString CMacroControlUI::ImportMacro(const QString& file)
{
    return showAdded(m_library.Import(file.toStdString()));
}

// On success the list reloads, the new macro is selected, the device is told, and its name is
// returned; any failure returns an empty string. NotAMacro fills the text's placeholder with what
// the file is.
QString CMacroControlUI::showAdded(const MacroLibrary::Added& added)
{
    if (added.status == MacroLibrary::AddStatus::NotAMacro) {
        // Says what the file is instead.
        const QString what = m_skin.texts().text(QString::fromStdString(DocumentTextKey(added.found)));
        refuse(m_skin.texts().text(QLatin1String(addRefusal(added.status))).arg(what), TextIs::Finished);
        return {};
    }
    if (added.status != MacroLibrary::AddStatus::Added) {
        refuse(QLatin1String(addRefusal(added.status)));
        return {};
    }
    LoadList();
    SelectMacro(added.index);
    macroListChanged();
    return QString::fromStdString(m_library.entries()[static_cast<std::size_t>(added.index)].name);
}

bool CMacroControlUI::ExportMacro(const QString& file)
{
    // The export reads the selection, and a failed write shows the not-saved text.
    const bool written = m_library.Export(selectedMacro(), file.toStdString());
    if (!written)
        refuse(QStringLiteral("macro_not_saved_text"));
    return written;
}

// NoSelection and Blank return silently, and the name edit is cleared only after a successful
// rename.
MacroLibrary::RenameResult CMacroControlUI::RenameMacro()
{
    auto* edit = control<QLineEdit>(kNameEdit);
    const MacroLibrary::RenameResult result =
        m_library.Rename(selectedMacro(), edit ? edit->text().toStdString() : std::string());
    switch (result) {
    case MacroLibrary::RenameResult::Renamed:
        if (edit)
            edit->clear();
        LoadList();
        macroListChanged();
        break;
    case MacroLibrary::RenameResult::Taken:
        refuse(QStringLiteral("message_text_5"));
        break;
    case MacroLibrary::RenameResult::Unreadable:
        refuse(QStringLiteral("macro_list_unreadable_text"));
        break;
    case MacroLibrary::RenameResult::NotSaved:
        refuse(QStringLiteral("macro_not_saved_text"));
        break;
    case MacroLibrary::RenameResult::NoSelection:
    case MacroLibrary::RenameResult::Blank:
        break;
    }
    return result;
}

// Asks first; a refusal at that question, or at the second one that the library may ask through
// the callback, leaves everything as it was. On success the list reloads with the first macro
// selected. When the library renumbered the key copy, the queued job stores it, reloads the names
// and, if the channel is open, writes the keys, reporting 0 when that write fails.
MacroLibrary::DeleteStatus CMacroControlUI::DeleteMacro()
{
    const int index = selectedMacro();
    if (index < 0)
        return MacroLibrary::DeleteStatus::NoSelection;
    if (!ask(QStringLiteral("message_text_4")))
        return MacroLibrary::DeleteStatus::Refused;
    CQuillonUSBDevice& device = m_page.device();
    // The device holds the current profile's keys; a copy is renumbered
    // here and handed back on the device's side. No lock is held while the
    // user is asked.
    std::vector<KeyAssignmentEntry> keys;
    std::string profileId;
    bool hasKeys = false;
    {
        // The lock covers only the copy and the profile name; it is released before the library's
        // delete, which may ask the user.
        std::lock_guard model(device.modelLock());
        if (std::optional<DeviceKeys> held = deviceKeys(device)) {
            keys = std::move(held->keys);
            hasKeys = true;
        }
        profileId = device.GetProfileName();
    }
    const MacroLibrary::Deleted deleted = m_library.Delete(
        index, {hasKeys ? &keys : nullptr, profileId, [this] { return ask(QStringLiteral("message_text_2")); }});
    if (deleted.status == MacroLibrary::DeleteStatus::Refused)
        return deleted.status;
    if (deleted.status != MacroLibrary::DeleteStatus::Deleted) {
        refuse(QLatin1String(deleted.status == MacroLibrary::DeleteStatus::Unreadable ? "macro_list_unreadable_text"
                                                                                     : "macro_not_saved_text"));
        return deleted.status;
    }
    LoadList();
    SelectMacro(m_library.count() > 0 ? 0 : -1);
    if (!deleted.currentKeysChanged) {
        macroListChanged();
        return deleted.status;
    }
    m_page.postWrite(
        [&device, keys] {
            storeKeyList(device, keys);
            device.LoadNameLists();
            if (!device.channel().isOpen())
                return 1;
            return SaveKeysToDevice(device).written() ? 1 : 0;
        },
        kNamesWriteKey);
    return deleted.status;
}

// Nothing is saved without a selection or without a file path for the selected macro.
void CMacroControlUI::SaveMacro()
{
    const int index = selectedMacro();
    if (index < 0 || m_library.macroFilePath(index).empty())
        return;
    m_library.SaveEvents(index, m_editor.eventsForSave());
}

// --- Recording ---------------------------------------------------------------------------

void CMacroControlUI::StartRecording(MacroEditor::DelayMode delayMode, HookMode place)
{
    // Recording never starts twice and needs a selected macro.
    if (m_editor.recording() || selectedMacro() < 0)
        return;
    m_editor.startRecording(delayMode, place);
    // For fixed delays the editor reads the fixed edit's text; when it returns a text to show,
    // that text replaces the edit's content with the cursor at its end.
    if (delayMode == MacroEditor::DelayMode::Fixed)
        if (auto* fixed = control<QLineEdit>(kFixedEdit))
            if (const std::optional<std::string> shown = m_editor.readFixedDelay(fixed->text().toStdString())) {
                fixed->setText(QString::fromStdString(*shown));
                fixed->setCursorPosition(static_cast<int>(fixed->text().size()));
            }
    showRecordingLook(true);
    // A keyboard that cannot be had leaves the recording look on: the stop
    // button ends it as usual.
    m_hook->install(place, m_editor);
}

// The hook comes off before the editor stops, so no event arrives afterwards; the rows are then
// rebuilt and the macro saved.
void CMacroControlUI::StopRecording()
{
    if (!m_editor.recording())
        return;
    m_hook->uninstall();
    m_editor.stopRecording();
    showRecordingLook(false);
    showRows();
    SaveMacro();
}

// While recording, the name tab and event list let mouse clicks pass through, the edit tabs are
// disabled, and the stop button replaces the start button.
void CMacroControlUI::showRecordingLook(bool recording)
{
    for (const QString& name : {kNameTab, kEventList})
        if (QWidget* widget = control(name))
            widget->setAttribute(Qt::WA_TransparentForMouseEvents, recording);
    for (const char* name : kRecordingDisabled)
        if (QWidget* widget = control(QLatin1String(name)))
            widget->setEnabled(!recording);
    if (QWidget* start = control(kStartButton))
        start->setVisible(!recording);
    if (QWidget* stop = control(kStopButton))
        stop->setVisible(recording);
}

void CMacroControlUI::enableEditing(bool enabled)
{
    for (const char* name : kSelectionControls)
        if (QWidget* widget = control(QLatin1String(name)))
            widget->setEnabled(enabled);
}

// --- Rows ----------------------------------------------------------------------------------

void CMacroControlUI::showRowsLater()
{
    // The flag makes later calls in the same burst no-ops until the zero-delay timer runs
    // showRows(), which clears it.
    if (m_rowsPending)
        return;
    m_rowsPending = true;
    // Events come faster than rows can be built: one build per burst.
    QTimer::singleShot(0, this, [this] { showRows(); });
}

// Builds the row for the editor's row index: name, action and delay cell in 3:2:2 width. The delay
// cell takes 0 to 65535 in up to 6 characters; each edit goes to the editor at once and is saved
// when the cell is left.
QWidget* CMacroControlUI::rowWidget(int index)
{
    const MacroRow& row = m_editor.rows()[static_cast<std::size_t>(index)];
    const EventLabel label = labelOfEvent(row.event);
    auto* widget = new QWidget;
    widget->setObjectName(kRowName);
    widget->setFixedHeight(kRowHeight);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setAlignment(Qt::AlignVCenter);

    auto* name = new QLabel(widget);
    name->setObjectName(QStringLiteral("macro_action_name"));
    name->setProperty(kStyleProperty.toLatin1(), QLatin1String(nameStyle(label.nameStyle)));
    if (!label.nameKey.empty())
        m_skin.texts().setText(name, keyText(label.nameKey), TextIs::Key);
    auto* action = new QLabel(widget);
    action->setObjectName(QStringLiteral("macro_action_kind"));
    action->setProperty(kStyleProperty.toLatin1(), QLatin1String(actionStyle(label.actionStyle)));
    if (label.actionStyle == ActionStyle::Text)
        action->setText(QString::fromStdString(label.actionText));
    else
        m_skin.texts().setText(
            action, QLatin1String(label.actionStyle == ActionStyle::Down ? "macro_key_down_text" : "macro_key_up_text"),
            TextIs::Key);
    auto* delay = new QLineEdit(QString::fromStdString(row.delayText), widget);
    delay->setObjectName(kDelayCell);
    delay->setProperty(kStyleProperty.toLatin1(), QStringLiteral("macro_label_text_style"));
    delay->setFixedHeight(kDelayCellHeight);
    delay->setMaxLength(6);
    delay->setValidator(new QIntValidator(0, 65535, delay));
    connect(delay, &QLineEdit::textEdited, this, [this, index](const QString& text) {
        m_editor.setDelayText(index, text.toStdString());
    });
    // Leaving the cell saves, as every other change does.
    connect(delay, &QLineEdit::editingFinished, this, [this] {
        // Leaving a cell does not save while the panel closes, while rows are rebuilt, or while
        // recording.
        if (!m_closing && !m_rowsPending && !m_editor.recording())
            SaveMacro();
    });
    layout->addWidget(name, 3);
    layout->addWidget(action, 2);
    layout->addWidget(delay, 2);
    return widget;
}

void CMacroControlUI::showRows()
{
    // The flag is cleared first, so a deferred build counts as done even when the list is missing
    // or the panel is closing.
    m_rowsPending = false;
    auto* list = control<QListWidget>(kEventList);
    if (!list || m_closing)
        return;
    m_rowsPending = true; // the list's own signals while it is rebuilt
    // Updates are off during the rebuild, so the list repaints once rather than for each row.
    list->setUpdatesEnabled(false);
    list->clear();
    for (int i = 0; i < static_cast<int>(m_editor.rows().size()); ++i) {
        auto* item = new QListWidgetItem(list);
        item->setSizeHint(QSize(0, kRowHeight));
        list->setItemWidget(item, rowWidget(i));
    }
    // This runs while m_rowsPending is still set, so showing the editor's selection does not feed
    // back into m_editor.select().
    list->setCurrentRow(m_editor.selected());
    if (QListWidgetItem* current = list->currentItem())
        list->scrollToItem(current);
    list->setUpdatesEnabled(true);
    m_rowsPending = false;
}

} // namespace vantorix::ui
