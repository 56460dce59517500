/*
 * Binds the widgets of a loaded layout, found by name, to a KeySetEditor that holds the assignment
 * being edited. Widget values flow into the editor through readControls and back out through
 * showState. Most user changes go through apply, which builds the assignment, stores it in m_keys
 * and posts a copy of the whole key list to the page's write queue. SaveKeys posts a device save
 * whose result comes back in a shared SaveOutcome, read by saveFinished when the queue reports a
 * finished job. When the queue goes idle, refresh rereads the keys and macro names from the device
 * model.
 */
#include "key_set_control_ui.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <span>

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "devices/device_keys.h"
#include "devices/quillon_keyboard_device.h"
#include "profiles/function_tables.h"
#include "profiles/kernel_key_codes.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/key_tool_tips.h"

namespace vantorix::ui {

// Written on the write queue's side and read on the UI thread, hence the atomics. finished is set
// last, after macros and keysWritten, and saveFinished clears it when it reads the outcome, so
// each save's outcome is handled once.
struct CKeySetControlUI::SaveOutcome {
    std::atomic<bool> finished{false};
    std::atomic<int> macros{0};
    std::atomic<bool> keysWritten{false};
};

namespace {

// Object names of controls in the layout. A name the layout lacks gives a null control, and every
// use checks for that.
const QString kEditor = QStringLiteral("keyset_layout");
const QString kHint = QStringLiteral("keyset_panel_hint");
const QString kFunctionCombo = QStringLiteral("keyset_function_combo");
const QString kFunctionPages = QStringLiteral("function_switch_tablayout");
const QString kDefaultButton = QStringLiteral("key_butt_keydefalut");
const QString kApplyButton = QStringLiteral("key_butt_keysave");
const QString kCancelButton = QStringLiteral("key_butt_keycancel");
const QString kSaveButton = QStringLiteral("key_butt_prosave");
const QString kKeyField = QStringLiteral("keyset_keyboard_text_edit");
// Modifier options are named by this prefix plus their index, from 0 up to
// KeySetEditor::kModifierOptions minus one, e.g. "key_ComBox_check_2".
const QString kModifierPrefix = QStringLiteral("key_ComBox_check_");
const QString kMacroCombo = QStringLiteral("keyset_macro_combo");
const QString kPlaybackCombo = QStringLiteral("keyset_macro_over_combo");
const QString kRepeatRow = QStringLiteral("keyset_macro_cycle_layout");
// Item texts are language keys made of this prefix plus the function type number or the playback
// item index.
const QString kFunctionTextPrefix = QStringLiteral("keyset_function_");
const QString kPlaybackTextPrefix = QStringLiteral("keyset_playback_");
// The macros text is formatted with .arg and the count of macros that did not fit.
const QString kMacrosTooLarge = QStringLiteral("message_text_16");
const QString kOnlyLeftButton = QStringLiteral("message_text_6");

// Each apply carries the whole key list: a waiting one is replaced.
const std::string kStoreWriteKey = "keys:store";
// A save posts under a key of its own, distinct from the one apply() uses.
const std::string kSaveWriteKey = "keys:save";

constexpr int kMacroItemHeight = 30;

// A combo whose items are the rows of a table, and the state's row.
struct TableCombo {
    const char* name;
    std::span<const KeyName> rows;
    // Item i of the combo is rows[i], so the combo's current index is the row stored through this
    // member pointer.
    std::optional<std::size_t> KeySetState::*row;
};
// The same table drives filling, reading and showing, so a combo added here is handled in all
// three places and wired to apply().
const TableCombo kTableCombos[] = {
    {"keyset_mousekey_combo", MouseButtonTable, &KeySetState::mouseButton},
    {"keyset_mousedpi_combo", DpiActionTable, &KeySetState::dpiAction},
    {"keyset_media_combo", MediaTable, &KeySetState::media},
    {"keyset_system_combo", SystemTable, &KeySetState::system},
    {"keyset_combokey_combo", CombinationKeyTable, &KeySetState::combination},
};

// A combo of a few named items, and the state's item.
struct ItemCombo {
    const char* name;
    std::span<const std::string_view> items;
    // Returns a reference into the state so that readControls writes and showState reads through
    // one accessor. The captureless lambdas below convert to this function pointer.
    std::optional<int>& (*item)(KeySetState&);
};
const ItemCombo kItemCombos[] = {
    {"keyset_mouseswing_combo", kSwingNames, [](KeySetState& s) -> std::optional<int>& { return s.swing.direction; }},
    {"keyset_mousewheel_combo", kWheelNames, [](KeySetState& s) -> std::optional<int>& { return s.wheel.direction; }},
    {"keyset_gunkey_combo", kGunKeyNames, [](KeySetState& s) -> std::optional<int>& { return s.gun; }},
};

// An edit of a number, and the state's number.
struct NumberEdit {
    const char* name;
    // Like ItemCombo::item: a reference to the state's number, used for both reading and showing.
    int& (*number)(KeySetState&);
};
const NumberEdit kNumberEdits[] = {
    {"keyset_mouseswing_num_edit", [](KeySetState& s) -> int& { return s.swing.count; }},
    {"keyset_mouseswing_delay_edit", [](KeySetState& s) -> int& { return s.swing.delay; }},
    {"keyset_mouseswing_speed_edit", [](KeySetState& s) -> int& { return s.swing.speed; }},
    {"keyset_mousewheel_num_edit", [](KeySetState& s) -> int& { return s.wheel.count; }},
    {"keyset_mousewheel_delay_edit", [](KeySetState& s) -> int& { return s.wheel.delay; }},
    {"keyset_mousewheel_speed_edit", [](KeySetState& s) -> int& { return s.wheel.speed; }},
    {"keyset_mousefire_interval_edit", [](KeySetState& s) -> int& { return s.fireInterval; }},
    {"keyset_mousefire_num_edit", [](KeySetState& s) -> int& { return s.fireCount; }},
    {"keyset_macro_cycle_edit", [](KeySetState& s) -> int& { return s.repeatCount; }},
};

// Uses the view's explicit length, because a string_view need not end in a NUL.
QString keyText(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// Text that is not a number reads as 0.
int numberIn(const QLineEdit* edit)
{
    // The text is trimmed first, so " 5 " reads as 5, while "5x" or an empty field reads as 0.
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Index -1 (nothing selected) or a null combo gives nullopt. Any other index is the row itself.
template <class Row>
std::optional<Row> selectedRow(const QComboBox* combo)
{
    if (!combo || combo->currentIndex() < 0)
        return std::nullopt;
    return static_cast<Row>(combo->currentIndex());
}

// A row at or past the combo's count, or no row, clears the selection to -1: row 7 on a 5-item
// combo shows nothing. Signals are blocked so that showing state does not re-enter the handlers.
template <class Row>
void selectRow(QComboBox* combo, const std::optional<Row>& row)
{
    if (!combo)
        return;
    const QSignalBlocker quiet(combo);
    const int index = row && static_cast<int>(*row) < combo->count() ? static_cast<int>(*row) : -1;
    combo->setCurrentIndex(index);
}

} // namespace

// Looks a widget up once and caches it. The QPointer goes null when its widget is destroyed, and
// the next call then searches again. qobject_cast gives null for a widget of another type.
// operator[] also caches a failed lookup as null, so such a name is searched again on each call.
template <class T>
T* CKeySetControlUI::control(const QString& name) const
{
    QPointer<QWidget>& cached = m_controls[name];
    if (!cached)
        cached = findControl<QWidget>(this, name);
    return qobject_cast<T*>(cached.data());
}

// The order matters. The layout is loaded before InitControls looks up its widgets, the combos are
// filled before any state is shown, and the handlers are connected last.
CKeySetControlUI::CKeySetControlUI(DevicePageView& page, const Skin& skin, QWidget* parent)
    : QWidget(parent), m_page(page), m_skin(skin), m_saveOutcome(std::make_shared<SaveOutcome>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* content = skin.loadLayout(QString::fromLatin1(kLayoutFile), this))
        layout->addWidget(content);
    InitControls();
    // A device kind with no key page falls back to the keyboard page.
    SetPageKind(keyPageOf(page.device().objectKind()).value_or(KeyPage::Keyboard));
    EnableButtons(false);
    connectInput();
    // A language change refills every combo with the new texts, which clears their selections, so
    // the state is shown again.
    connect(&skin.texts(), &TextResources::languageChanged, this, [this] {
        fillItems();
        showState();
    });
    // Called for every finished job. saveFinished acts only when a save has left an outcome.
    connect(&page.writes(), &DeviceWriteQueue::jobFinished, this, [this] { saveFinished(); });
    // Once the device's work is done the model may hold another profile's
    // keys (a switch, a restore): they are shown, and the keys named again.
    connect(&page.writes(), &DeviceWriteQueue::busyChanged, this, [this](bool busy) {
        if (busy)
            return;
        // If another holder has the model lock, this idle notice is skipped rather than blocking
        // the UI thread.
        std::unique_lock model(m_page.device().modelLock(), std::try_to_lock);
        if (!model.owns_lock())
            return;
        refresh();
        showKeyNames();
    });
}

CKeySetControlUI::~CKeySetControlUI()
{
    // The controls go while this is still an editor, and tell it nothing
    // more: an edit that loses its focus as it goes would call back into it.
    m_closing = true;
    // Deletes the direct children before the QWidget base destructor runs, while m_closing already
    // makes eventFilter pass every event through untouched.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// --- The editor's operations ---------------------------------------------------------

void CKeySetControlUI::InitControls()
{
    // Drops cached lookups so that controls of a reloaded layout are found again.
    m_controls.clear();
    if (auto* macros = control<QComboBox>(kMacroCombo))
        macros->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item { min-height: %1px; }")
                                  .arg(kMacroItemHeight));
    if (auto* field = control<QLineEdit>(kKeyField)) {
        // The field shows the captured key; typing into it means nothing.
        field->setReadOnly(true);
        // The field's key events are captured in eventFilter. The number edits are filtered so
        // that losing focus applies them.
        field->installEventFilter(this);
    }
    for (const NumberEdit& edit : kNumberEdits)
        if (auto* widget = control<QLineEdit>(QLatin1String(edit.name)))
            widget->installEventFilter(this);
}

// The page kind decides which function types are offered, so the function combo is rebuilt.
void CKeySetControlUI::SetPageKind(KeyPage page)
{
    m_editor.SetPageKind(page);
    fillItems();
}

// Each macro list change refills the combos, which clears their selections, and showState selects
// the editor's items again.
void CKeySetControlUI::FillMacroList(std::vector<std::string> names)
{
    m_editor.FillMacroList(std::move(names));
    fillItems();
    showState();
}

void CKeySetControlUI::AddMacroItem(const std::string& name)
{
    m_editor.AddMacroItem(name);
    fillItems();
    showState();
}

void CKeySetControlUI::RemoveMacroItem(int index)
{
    m_editor.RemoveMacroItem(index);
    fillItems();
    showState();
}

void CKeySetControlUI::RenameMacroItem(int index, const std::string& name)
{
    m_editor.RenameMacroItem(index, name);
    fillItems();
    showState();
}

void CKeySetControlUI::LoadAssignment(const KeyAssignmentEntry& entry)
{
    m_editor.LoadAssignment(entry);
    showState();
}

void CKeySetControlUI::ShowDefault()
{
    m_editor.ShowDefault();
    showState();
}

void CKeySetControlUI::ShowCurrent()
{
    m_editor.ShowCurrent();
    showState();
}

// Only sets the editor's current assignment; nothing is shown until ShowCurrent.
void CKeySetControlUI::SetCurrent(const KeyAssignment& assignment)
{
    m_editor.SetCurrent(assignment);
}

// Reads the widgets first, so the build uses what the user has on screen, including number edits
// not yet applied.
KeyAssignmentEntry CKeySetControlUI::BuildAssignment()
{
    readControls();
    return m_editor.BuildAssignment();
}

void CKeySetControlUI::ShowAssignment(const KeyAssignment& assignment)
{
    m_editor.ShowAssignment(assignment);
    showState();
}

void CKeySetControlUI::SelectModifier(int n)
{
    m_editor.SelectModifier(n);
    showState();
}

int CKeySetControlUI::GetModifier() const
{
    return m_editor.GetModifier();
}

// Items carry the function type as data, and only offered types are listed, so the item index and
// the type can differ: with types 0, 2 and 3 offered, type 2 is item 1. An absent type gives -1.
int CKeySetControlUI::FindFunctionItem(int type) const
{
    auto* combo = control<QComboBox>(kFunctionCombo);
    return combo ? combo->findData(type) : -1;
}

// Gives -1 for an index out of range, a missing combo or an item without data.
int CKeySetControlUI::GetFunctionType(int item) const
{
    auto* combo = control<QComboBox>(kFunctionCombo);
    if (!combo || item < 0 || item >= combo->count())
        return -1;
    const QVariant data = combo->itemData(item);
    return data.isValid() ? data.toInt() : -1;
}

void CKeySetControlUI::EnableButtons(bool enabled)
{
    // The Default button is never disabled here.
    for (const QString& name : {kApplyButton, kCancelButton, kSaveButton})
        if (QWidget* button = control(name))
            button->setEnabled(enabled);
}

// --- The page's side -------------------------------------------------------------------

void CKeySetControlUI::SelectKey(int key)
{
    // An index outside the key list is ignored and the selection stays as it was.
    if (key < 0 || key >= static_cast<int>(m_keys.size()))
        return;
    // When the rule forbids this key, the user gets a notice and neither the selection nor the
    // editor changes. The check is built from the page kind and the key list, with no macro names.
    if (IsOnlyLeftButton(DeviceKeys{m_editor.pageKind(), m_keys, {}}, static_cast<std::size_t>(key))) {
        tell(m_skin.texts().text(kOnlyLeftButton));
        return;
    }
    m_selectedKey = key;
    LoadAssignment(m_keys[static_cast<std::size_t>(key)]);
}

void CKeySetControlUI::refresh()
{
    // While writes wait, the editor holds newer choices than the model
    // (unless it holds nothing yet); it looks again once they are done.
    if (m_page.writes().busy() && !m_keys.empty())
        return;
    std::optional<DeviceKeys> model = deviceKeys(m_page.device());
    if (!model)
        return;
    m_keys = std::move(model->keys);
    // The combos are refilled only when the names differ, because refilling clears every
    // selection.
    if (model->macroNames != m_editor.macroNames()) {
        m_editor.FillMacroList(std::move(model->macroNames));
        fillItems();
    }
    // A key whose assignment the model changed (another profile, a restore)
    // is shown again; one the user is editing is left alone.
    if (m_selectedKey >= static_cast<int>(m_keys.size()))
        m_selectedKey = -1;
    if (m_selectedKey >= 0 && !(m_keys[static_cast<std::size_t>(m_selectedKey)] == m_editor.entry()))
        m_editor.LoadAssignment(m_keys[static_cast<std::size_t>(m_selectedKey)]);
    showState();
}

// Ignored when no key is selected or the editor rejects the code. An accepted key is shown and
// applied at once.
bool CKeySetControlUI::captureKey(std::uint8_t scanCode, bool extended)
{
    if (m_selectedKey < 0 || !m_editor.CaptureKey(scanCode, extended))
        return false;
    showState();
    apply();
    return true;
}

void CKeySetControlUI::SaveKeys()
{
    // The job holds its own copy of the shared outcome, so the outcome outlives this control if
    // the control is destroyed first. The device pointer is taken from the page.
    CQuillonUSBDevice* device = &m_page.device();
    std::shared_ptr<SaveOutcome> outcome = m_saveOutcome;
    m_page.postWrite(
        [device, outcome] {
            const KeySaveResult result = SaveKeysToDevice(*device);
            outcome->macros = result.macros;
            // Only a key result of exactly 1 counts as written, and only then does saveFinished
            // disable the buttons.
            outcome->keysWritten = result.keys == 1;
            outcome->finished = true;
            // Macros that do not fit are told by count, not as a failed write.
            return result.macrosDoNotFit() || result.written() ? 1 : -1;
        },
        kSaveWriteKey);
}

// --- Handlers ------------------------------------------------------------------------------

void CKeySetControlUI::connectInput()
{
    // activated is emitted only by user choice, so showState's index changes do not call these
    // handlers.
    if (auto* combo = control<QComboBox>(kFunctionCombo))
        connect(combo, &QComboBox::activated, this, &CKeySetControlUI::functionPicked);
    if (auto* combo = control<QComboBox>(kPlaybackCombo))
        connect(combo, &QComboBox::activated, this, &CKeySetControlUI::playbackPicked);
    QList<QComboBox*> applying;
    for (const TableCombo& table : kTableCombos)
        applying.append(control<QComboBox>(QLatin1String(table.name)));
    for (const ItemCombo& items : kItemCombos)
        applying.append(control<QComboBox>(QLatin1String(items.name)));
    applying.append(control<QComboBox>(kMacroCombo));
    for (QComboBox* combo : applying)
        if (combo)
            connect(combo, &QComboBox::activated, this, [this] { apply(); });
    // A modifier click both selects the option and applies the assignment.
    for (int n = 0; n < KeySetEditor::kModifierOptions; ++n)
        if (auto* option = control<QAbstractButton>(kModifierPrefix + QString::number(n)))
            connect(option, &QAbstractButton::clicked, this, [this, n] {
                SelectModifier(n);
                apply();
            });
    if (auto* button = control<QAbstractButton>(kApplyButton))
        connect(button, &QAbstractButton::clicked, this, [this] { apply(); });
    // Default shows the defaults without storing them, and enables Apply so the user can store
    // them.
    if (auto* button = control<QAbstractButton>(kDefaultButton))
        connect(button, &QAbstractButton::clicked, this, [this] {
            ShowDefault();
            EnableButtons(true);
        });
    // Cancel shows the current assignment again and disables the buttons.
    if (auto* button = control<QAbstractButton>(kCancelButton))
        connect(button, &QAbstractButton::clicked, this, [this] {
            ShowCurrent();
            EnableButtons(false);
        });
    if (auto* button = control<QAbstractButton>(kSaveButton))
        connect(button, &QAbstractButton::clicked, this, &CKeySetControlUI::SaveKeys);
}

bool CKeySetControlUI::eventFilter(QObject* watched, QEvent* event)
{
    if (m_closing)
        return false;
    // May be null, and then the field branches below never match a non-null watched object.
    auto* field = control<QLineEdit>(kKeyField);
    // No shortcut of the window takes a key meant for the field.
    if (watched == field && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (watched == field && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // Every key pressed in the field is the key to capture, Tab and
        // Escape too; the desktop's scan code names it.
        const auto* key = static_cast<QKeyEvent*>(event);
        const quint32 native = key->nativeScanCode();
        // The native code minus kNativeScanCodeOffset is the kernel code. A code at or below the
        // offset, or one with no hook key, is swallowed without a capture.
        if (native > kNativeScanCodeOffset)
            if (const std::optional<HookKey> hook = hookKeyOfKernelCode(native - kNativeScanCodeOffset))
                captureKey(hook->scanCode, hook->extended);
        // Returning true stops every key event here, so the read-only field never handles the key
        // itself.
        return true;
    }
    // Only a number edit losing focus applies its value, and only while a key is selected. The
    // event still goes on to the base class.
    if (event->type() == QEvent::FocusOut && watched != field && m_selectedKey >= 0)
        apply();
    return QWidget::eventFilter(watched, event);
}

void CKeySetControlUI::functionPicked(int item)
{
    // -1 means an item without a type, and nothing changes.
    const int type = GetFunctionType(item);
    if (type < 0)
        return;
    // The widgets are read before the switch, so values the user entered but did not apply are
    // kept in the state.
    readControls();
    m_editor.selectFunction(static_cast<FunctionType>(type));
    showState();
    apply();
}

void CKeySetControlUI::playbackPicked(int item)
{
    readControls();
    m_editor.selectPlayback(item);
    showState();
    apply();
}

void CKeySetControlUI::apply()
{
    // Without a selected key in the list there is nothing to store, and the buttons stay as they
    // are.
    if (m_selectedKey < 0 || m_selectedKey >= static_cast<int>(m_keys.size()))
        return;
    const KeyAssignmentEntry entry = BuildAssignment();
    m_keys[static_cast<std::size_t>(m_selectedKey)] = entry;
    // Showing what was built: a page whose list has no selection keeps the
    // assignment, which the page then shows.
    showState();
    CQuillonUSBDevice* device = &m_page.device();
    m_page.postWrite(
        [device, keys = m_keys] {
            storeKeyList(*device, keys);
            return 1;
        },
        kStoreWriteKey);
    EnableButtons(true);
}

void CKeySetControlUI::tell(const QString& text)
{
    if (m_tell)
        m_tell(text);
    else
        ShowMessageBox(m_page.context().messageOwner ? m_page.context().messageOwner : window(), QString(), text,
                       m_page.context().windowDpi ? m_page.context().windowDpi() : 96, TextIs::Finished,
                       MessageButtons::Notice);
}

void CKeySetControlUI::saveFinished()
{
    // exchange(false) consumes the flag, so jobs other than a save, and a second notice for the
    // same save, do nothing.
    if (!m_saveOutcome->finished.exchange(false))
        return;
    const int macros = m_saveOutcome->macros;
    // A positive count means macros that did not fit.
    if (macros > 0) {
        // Nothing was written: the key gets its default back and the user
        // may try again.
        tell(m_skin.texts().text(kMacrosTooLarge).arg(macros));
        // ShowDefault resets the editor, and apply stores that default for the selected key.
        ShowDefault();
        apply();
        return;
    }
    // A failed transfer the page has told; the buttons stay enabled while
    // the keys are not on the device.
    if (m_saveOutcome->keysWritten)
        EnableButtons(false);
}

void CKeySetControlUI::showKeyNames()
{
    // The mouse page names its buttons itself once the writes are done.
    if (m_page.device().objectKind() == DeviceKind::Keyboard)
        showKeyboardKeyToolTips(m_page, static_cast<CQuillonKeyboardDevice&>(m_page.device()), m_skin.texts());
}

// --- Controls and state ------------------------------------------------------------------

void CKeySetControlUI::fillItems()
{
    const TextResources& texts = m_skin.texts();
    // Blocks signals, rebuilds the items with their optional data and leaves nothing selected
    // until showState selects again.
    auto refill = [](QComboBox* combo, const QStringList& items, const QList<int>& data = {}) {
        if (!combo)
            return;
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (int i = 0; i < items.size(); ++i)
            combo->addItem(items[i], data.isEmpty() ? QVariant() : QVariant(data[i]));
        combo->setCurrentIndex(-1);
    };
    QStringList functions;
    QList<int> types;
    // Lists only the types the editor offers for this page kind, each carrying its type as item
    // data.
    for (int type = 0; type < kFunctionTypeCount; ++type)
        if (m_editor.offers(static_cast<FunctionType>(type))) {
            functions.append(texts.text(kFunctionTextPrefix + QString::number(type)));
            types.append(type);
        }
    refill(control<QComboBox>(kFunctionCombo), functions, types);
    for (const TableCombo& table : kTableCombos) {
        QStringList items;
        for (const KeyName& row : table.rows)
            items.append(texts.text(keyText(row.name)));
        refill(control<QComboBox>(QLatin1String(table.name)), items);
    }
    for (const ItemCombo& combo : kItemCombos) {
        QStringList items;
        for (std::string_view name : combo.items)
            items.append(texts.text(keyText(name)));
        refill(control<QComboBox>(QLatin1String(combo.name)), items);
    }
    QStringList playback;
    for (int item = 0; item < KeySetEditor::kPlaybackItems; ++item)
        playback.append(texts.text(kPlaybackTextPrefix + QString::number(item)));
    refill(control<QComboBox>(kPlaybackCombo), playback);
    // Macro names are the user's own and show as they are.
    QStringList macros;
    // Unlike the other items, macro names are used as is, not looked up as language keys.
    for (const std::string& name : m_editor.macroNames())
        macros.append(QString::fromStdString(name));
    refill(control<QComboBox>(kMacroCombo), macros);
}

void CKeySetControlUI::readControls()
{
    KeySetState& state = m_editor.state();
    // The function is read only when the combo's item carries a type, so an empty selection keeps
    // the state's function.
    if (auto* combo = control<QComboBox>(kFunctionCombo); combo && GetFunctionType(combo->currentIndex()) >= 0)
        state.function = static_cast<FunctionType>(GetFunctionType(combo->currentIndex()));
    // The other combos overwrite the state, so an empty selection stores nullopt.
    for (const TableCombo& table : kTableCombos)
        if (auto* combo = control<QComboBox>(QLatin1String(table.name)))
            state.*table.row = selectedRow<std::size_t>(combo);
    for (const ItemCombo& items : kItemCombos)
        if (auto* combo = control<QComboBox>(QLatin1String(items.name)))
            items.item(state) = selectedRow<int>(combo);
    if (auto* combo = control<QComboBox>(kMacroCombo))
        state.macro = selectedRow<std::size_t>(combo);
    if (auto* combo = control<QComboBox>(kPlaybackCombo))
        state.playback = selectedRow<int>(combo);
    for (const NumberEdit& edit : kNumberEdits)
        if (auto* widget = control<QLineEdit>(QLatin1String(edit.name)))
            edit.number(state) = numberIn(widget);
}

void CKeySetControlUI::showState()
{
    KeySetState& state = m_editor.state();
    // The editor shows only while a key is selected and the state asks to be shown. Otherwise the
    // hint shows in its place.
    const bool shown = m_selectedKey >= 0 && state.shown;
    if (QWidget* editor = control(kEditor))
        editor->setVisible(shown);
    if (QWidget* hint = control(kHint))
        hint->setVisible(!shown);
    const int type = state.function ? static_cast<int>(*state.function) : -1;
    if (auto* combo = control<QComboBox>(kFunctionCombo)) {
        const QSignalBlocker quiet(combo);
        // For type -1, or a type that is not offered, no item matches and the selection is
        // cleared.
        combo->setCurrentIndex(FindFunctionItem(type));
    }
    // The pages are indexed by function type, not by combo item, and a type outside the page count
    // leaves the page as it was.
    if (auto* pages = control<QStackedWidget>(kFunctionPages); pages && type >= 0 && type < pages->count())
        pages->setCurrentIndex(type);
    for (const TableCombo& table : kTableCombos)
        selectRow(control<QComboBox>(QLatin1String(table.name)), state.*table.row);
    for (const ItemCombo& items : kItemCombos)
        selectRow(control<QComboBox>(QLatin1String(items.name)), items.item(state));
    selectRow(control<QComboBox>(kMacroCombo), state.macro);
    selectRow(control<QComboBox>(kPlaybackCombo), state.playback);
    if (QWidget* repeat = control(kRepeatRow))
        repeat->setVisible(state.repeatShown);
    for (const NumberEdit& edit : kNumberEdits)
        if (auto* widget = control<QLineEdit>(QLatin1String(edit.name))) {
            const QSignalBlocker quiet(widget);
            widget->setText(QString::number(edit.number(state)));
        }
    for (int n = 0; n < KeySetEditor::kModifierOptions; ++n)
        if (auto* option = control<QAbstractButton>(kModifierPrefix + QString::number(n))) {
            const QSignalBlocker quiet(option);
            option->setChecked(state.modifier == n);
        }
    if (auto* field = control<QLineEdit>(kKeyField)) {
        const QSignalBlocker quiet(field);
        // keyName is a language key. An empty one clears the field rather than looking up an empty
        // key.
        field->setText(state.keyName.empty() ? QString() : m_skin.texts().text(QString::fromStdString(state.keyName)));
    }
}

} // namespace vantorix::ui
