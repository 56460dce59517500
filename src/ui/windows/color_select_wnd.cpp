/*
 * Runs the colour picker window: a palette, a swatch, red, green and blue edits, fixed presets and
 * user slots kept in a ColourOptionFile. Palette, preset and edit choices set m_colour and pass
 * through fillTargetSlot, which writes the colour into a checked target slot, saves the slots and
 * repaints the swatch. Picking a filled slot only shows its colour, and OK answers with the swatch
 * colour. Skin notifications are routed to these handlers, and the options file loads when the
 * window initialises. ChooseColour opens one window at a time through a shared modal slot.
 */
#include "color_select_wnd.h"

#include <array>
#include <utility>
#include <vector>

#include <QColor>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>

#include "platform/folders.h"
#include "ui/controls/color_pallet_ui.h"
#include "ui/kit/checked_state.h"
#include "ui/kit/find_control.h"
#include "ui/kit/maximise_buttons.h"
#include "ui/kit/modal.h"
#include "ui/kit/notification.h"
#include "ui/kit/skin.h"

namespace vantorix::ui {
namespace {

// Object names in the window layout; numbered controls have their index appended.
const QString kPalette = QStringLiteral("Pallet");
const QString kSwatch = QStringLiteral("color_show_btn");
const QString kPresetPrefix = QStringLiteral("color_option_");
const QString kSlotPrefix = QStringLiteral("collect_color_option_");
const QString kSevenColour = QStringLiteral("7color");
const QString kSevenColourLayout = QStringLiteral("7color_layout");
const std::array<QString, 3> kEditNames = {QStringLiteral("color_edit_r"), QStringLiteral("color_edit_g"),
                                           QStringLiteral("color_edit_b")};
// The layout gives each preset its colour in this property ("#RRGGBB").
constexpr char kPresetColourProperty[] = "swatchColour";

// Alpha bits forced onto colours read from the layout or the edits, so those colours are opaque.
constexpr quint32 kOpaque = 0xFF000000u;
constexpr std::array<int, 3> kChannelShift = {16, 8, 0}; // red, green, blue

// For example, 0xFF3366CC gives 51 for index 0, 102 for 1 and 204 for 2.
int channel(quint32 argb, std::size_t index)
{
    return static_cast<int>((argb >> kChannelShift[index]) & 0xFFu);
}

// Seven-colour mode shows a band of colours on the swatch instead of one.
const QString kSevenColourBackground = QStringLiteral(
    "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ff0000, stop:0.17 #ff7f00, stop:0.33 #ffff00, "
    "stop:0.5 #00ff00, stop:0.67 #00ffff, stop:0.83 #0000ff, stop:1 #ff00ff)");

void paintButton(QAbstractButton* button, const QString& background, bool bordered)
{
    if (!button)
        return;
    const QString border = bordered ? QStringLiteral("1px solid #3a4150") : QStringLiteral("none");
    const QString style = QStringLiteral("QPushButton { background: %1; border: %2; border-radius: 4px; }"
                                         " QPushButton:checked { border: 2px solid #19c3ff; }")
                              .arg(background, border);
    // The sheet is set only when it changed, which skips restyling when the same look is shown
    // again.
    if (button->styleSheet() != style)
        button->setStyleSheet(style);
}

QString colourName(quint32 argb)
{
    // QColor::fromRgb ignores the alpha, and name() gives lower-case #rrggbb, so 0xFF3366CC
    // becomes "#3366cc".
    return QColor::fromRgb(argb).name();
}

// The one colour window of the program.
ModalSlot& colourWindowSlot()
{
    // A function-local static, built on first use and shared by every ChooseColour call.
    static ModalSlot slot;
    return slot;
}

} // namespace

CColorSelectWnd::CColorSelectWnd(const Skin& skin, ColourOptionFile options, QWidget* owner)
    : SkinDialog(skin, QLatin1String(kLayoutFile), QLatin1String(kWindowName), owner), m_options(std::move(options))
{
    // Each control is looked up once and any may be missing. The handlers check the pointers they
    // use before touching them.
    m_palette = findControl<CColorPalletUI>(this, kPalette);
    m_swatch = findControl<QAbstractButton>(this, kSwatch);
    m_sevenColourOption = findControl<QAbstractButton>(this, kSevenColour);
    m_sevenColourLayout = findControl<QWidget>(this, kSevenColourLayout);
    // The edits take digits only; the window itself caps them at 255.
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        m_edits[i] = findControl<QLineEdit>(this, kEditNames[i]);
        // Empty text also passes this validator.
        if (m_edits[i])
            m_edits[i]->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), m_edits[i]));
    }
    for (int n = 0; n < kPresetCount; ++n) {
        m_presets[n] = findControl<QAbstractButton>(this, kPresetPrefix + QString::number(n));
        if (!m_presets[n])
            continue;
        // Only the low 24 bits of the layout's colour are kept and the alpha is set, so "#19c3ff"
        // becomes 0xFF19C3FF.
        m_presetColours[n] =
            kOpaque | (QColor(m_presets[n]->property(kPresetColourProperty).toString()).rgb() & 0xFFFFFFu);
        paintButton(m_presets[n], colourName(m_presetColours[n]), true);
    }
    for (int n = 0; n < kSlotCount; ++n) {
        m_slots[n].button = findControl<QAbstractButton>(this, kSlotPrefix + QString::number(n));
        // Slots are painted with their initial values now; loadOptions repaints them from the file
        // once the window initialises.
        paintSlot(m_slots[n]);
    }
    if (auto* ok = findControl<QPushButton>(this, QStringLiteral("okbtn")))
        ok->setDefault(true);
    MaximiseButtons::follow(this);

    const QString click = QLatin1String(notify::kClick);
    const QString selected = QLatin1String(notify::kSelectChanged);
    // Each route maps a notification kind and control name to a handler. onNumbered hands over the
    // control's number, so color_option_4 calls presetChosen(4).
    routes()
        .onAny(QLatin1String(notify::kWindowInit), [this](const Notification&) { loadOptions(); })
        .on(click, QStringLiteral("closebtn"), [this](const Notification&) { done(Closed); })
        .on(click, QStringLiteral("laterbtn"), [this](const Notification&) { done(Closed); })
        .on(click, QStringLiteral("minbtn"), [this](const Notification&) { showMinimized(); })
        .on(click, QStringLiteral("maxbtn"), [this](const Notification&) { showMaximized(); })
        .on(click, QStringLiteral("restorebtn"), [this](const Notification&) { showNormal(); })
        .on(click, QStringLiteral("okbtn"), [this](const Notification&) { okClicked(); })
        .onNumbered(selected, kPresetPrefix, [this](const Notification&, int n) { presetChosen(n); })
        .onNumbered(selected, kSlotPrefix, [this](const Notification&, int n) { slotChosen(n); })
        .on(selected, kSevenColour, [this](const Notification& n) { setSevenColour(n.wParam != 0); })
        .on(QLatin1String(notify::kColorChanged), kPalette, [this](const Notification&) { paletteChanged(); });
    // Leaving any of the three edits rereads all three.
    for (const QString& edit : kEditNames)
        routes().on(QLatin1String(notify::kKillFocus), edit, [this](const Notification&) { editsLeft(); });
}

std::optional<quint32> CColorSelectWnd::presetColour(int n) const
{
    // Empty for an index outside 0 to kPresetCount-1 or for a preset the layout lacks.
    if (n < 0 || n >= kPresetCount || !m_presets[n])
        return std::nullopt;
    return m_presetColours[n];
}

std::optional<quint32> CColorSelectWnd::slotColour(int n) const
{
    if (n < 0 || n >= kSlotCount || !m_slots[n].button)
        return std::nullopt;
    return m_slots[n].colour;
}

std::optional<quint32> CColorSelectWnd::swatchColour() const
{
    return m_swatch ? std::optional<quint32>(m_swatchColour) : std::nullopt;
}

bool CColorSelectWnd::slotFilled(int n) const
{
    // Filled means the slot exists and its userData equals kFilled, ignoring case.
    return slotColour(n) && m_slots[n].userData.compare(QLatin1String(ColourOptionFile::kFilled),
                                                        Qt::CaseInsensitive) == 0;
}

void CColorSelectWnd::SetColour(quint32 argb)
{
    // Sets the swatch, palette, m_colour and edits together without touching any slot or the
    // options file.
    showSwatch(argb);
    if (m_palette)
        m_palette->setColour(argb);
    m_colour = argb;
    showChannels(argb);
}

void CColorSelectWnd::SetSevenColourAvailable(bool available)
{
    if (m_sevenColourOption) {
        // Turning the option off also unchecks it quietly, and hides its layout row.
        m_sevenColourOption->setEnabled(available);
        if (!available)
            SetCheckedQuietly(m_sevenColourOption, false);
    }
    if (m_sevenColourLayout)
        m_sevenColourLayout->setVisible(available);
}

void CColorSelectWnd::loadOptions()
{
    const ColourOptionFile::Loaded loaded = m_options.load();
    // The opener's colour again, now that the layout is complete.
    SetColour(m_colour);
    // setSevenColour repaints the swatch in the stored mode.
    setSevenColour(m_sevenColour);
    // The presets keep the layout's colours; only the index is taken.
    if (loaded.presetIndex)
        m_presetIndex = *loaded.presetIndex;
    for (int n = 0; n < kSlotCount; ++n) {
        SlotView& slot = m_slots[n];
        // A slot missing from the file or from the layout keeps its current look.
        if (!loaded.customSlots[n] || !slot.button)
            continue;
        slot.userData = QString::fromStdString(loaded.customSlots[n]->userData);
        // Compared exactly here. An unfilled slot gets kEmptySlotColour and a border.
        const bool filled = slot.userData == QLatin1String(ColourOptionFile::kFilled);
        slot.colour = filled ? loaded.customSlots[n]->colour : kEmptySlotColour;
        slot.bordered = !filled;
        paintSlot(slot);
    }
    // A file that names a target starts with none: the user picks a slot.
    if (loaded.hasSlotTarget) {
        m_targetSlot = kNoSlot;
        for (const SlotView& slot : m_slots)
            SetCheckedQuietly(slot.button, false);
    }
}

void CColorSelectWnd::presetChosen(int n)
{
    if (!presetColour(n))
        return;
    // The preset index is saved at once; the preset's colour then goes through fillTargetSlot like
    // a palette pick.
    m_presetIndex = n;
    savePresets();
    m_colour = m_presetColours[n];
    if (m_palette)
        m_palette->setColour(m_colour);
    fillTargetSlot();
    showChannels(m_colour);
}

void CColorSelectWnd::slotChosen(int n)
{
    // The slot becomes the target even when it is filled; a later colour change overwrites it
    // while its button stays checked.
    m_targetSlot = n;
    // An empty slot only becomes the target: the next colour chosen fills it.
    if (!slotFilled(n))
        return;
    // Saving also records the new target slot in the file.
    saveSlots();
    const quint32 colour = m_slots[n].colour;
    showSwatch(colour);
    // The swatch is set first, so switching seven-colour mode off repaints it with the slot's
    // colour. m_colour is left unchanged.
    setSevenColour(false);
    if (m_palette)
        m_palette->setColour(colour);
    showChannels(colour);
}

void CColorSelectWnd::paletteChanged()
{
    if (!m_palette)
        return;
    m_colour = m_palette->colour();
    fillTargetSlot();
    showChannels(m_colour);
}

void CColorSelectWnd::editsLeft()
{
    // Starts opaque and ORs each channel in at its shift; for example, edits 51, 102 and 204 build
    // 0xFF3366CC.
    quint32 colour = kOpaque;
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        const QString text = m_edits[i] ? m_edits[i]->text() : QString();
        const ChannelEdit edit = readChannelEdit(text.toStdString());
        // When readChannelEdit gives a corrected text, the edit is rewritten with it.
        if (edit.shown && m_edits[i])
            m_edits[i]->setText(QString::fromStdString(*edit.shown));
        colour |= static_cast<quint32>(edit.value) << kChannelShift[i];
    }
    m_colour = colour;
    if (m_palette)
        m_palette->setColour(colour);
    fillTargetSlot();
}

void CColorSelectWnd::okClicked()
{
    // Without a palette, the window ends with NoPalette and m_colour stays as it was.
    if (!m_palette) {
        done(NoPalette);
        return;
    }
    // The swatch colour is the answer, not m_colour; the two differ after a slot pick, which only
    // sets the swatch. Without a swatch the answer is 0.
    m_colour = m_swatch ? m_swatchColour : 0;
    done(Chosen);
}

void CColorSelectWnd::fillTargetSlot()
{
    if (m_targetSlot >= 0 && m_targetSlot < kSlotCount) {
        SlotView& slot = m_slots[m_targetSlot];
        // The target must still be checked, so a slot chosen and then unchecked is not
        // overwritten.
        if (slot.button && slot.button->isChecked()) {
            slot.colour = m_colour;
            slot.userData = QLatin1String(ColourOptionFile::kFilled);
            slot.bordered = false;
            paintSlot(slot);
            saveSlots();
        }
    }
    // Every path ends by showing m_colour on the swatch and leaving seven-colour mode.
    showSwatch(m_colour);
    setSevenColour(false);
}

void CColorSelectWnd::setSevenColour(bool on)
{
    m_sevenColour = on;
    SetCheckedQuietly(m_sevenColourOption, on);
    // Repaints the swatch with its current colour in the new mode.
    showSwatch(m_swatchColour);
}

void CColorSelectWnd::showChannels(quint32 argb)
{
    for (std::size_t i = 0; i < m_edits.size(); ++i)
        if (m_edits[i])
            m_edits[i]->setText(QString::number(channel(argb, i)));
}

void CColorSelectWnd::showSwatch(quint32 argb)
{
    m_swatchColour = argb;
    paintButton(m_swatch, m_sevenColour ? kSevenColourBackground : colourName(argb), true);
}

void CColorSelectWnd::paintSlot(const SlotView& slot)
{
    paintButton(slot.button, colourName(slot.colour), slot.bordered);
}

void CColorSelectWnd::savePresets() const
{
    // Missing presets go to the file as empty entries, along with the chosen index.
    std::vector<std::optional<std::uint32_t>> colours(kPresetCount);
    for (int n = 0; n < kPresetCount; ++n)
        colours[n] = presetColour(n);
    m_options.savePresets(colours, m_presetIndex);
}

void CColorSelectWnd::saveSlots() const
{
    // Slots the layout lacks are written as empty entries; the target slot is saved with them.
    std::vector<std::optional<ColourOptionFile::Slot>> entries(kSlotCount);
    for (int n = 0; n < kSlotCount; ++n)
        if (m_slots[n].button)
            entries[n] = ColourOptionFile::Slot{m_slots[n].colour, m_slots[n].userData.toStdString()};
    m_options.saveSlots(entries, m_targetSlot);
}

bool IsColourWindowOpen()
{
    return colourWindowSlot().isOpen();
}

std::optional<quint32> ChooseColour(QWidget* owner, quint32 colour, int dpi)
{
    // A second call while a window is open returns nothing at once.
    if (IsColourWindowOpen())
        return std::nullopt;
    Skin* skin = Skin::current();
    // Without a current skin, a default one is built on the first such call and kept for later
    // ones.
    if (!skin) {
        static Skin fallback(Skin::defaultFolder());
        skin = &fallback;
    }
    // Owned by the top window: a page that goes while the window is open
    // (its device unplugged) does not take the window with it.
    QPointer<CColorSelectWnd> window = new CColorSelectWnd(
        *skin, ColourOptionFile(UserDataFolder(), DefaultDataFolder()), owner ? owner->window() : nullptr);
    // The guard schedules deletion on every return path. The QPointer becomes null if the window
    // was deleted during the modal run.
    const auto release = qScopeGuard([&window] {
        if (window)
            window->deleteLater();
    });
    window->setDpi(dpi);
    window->SetColour(colour);
    window->SetSevenColourAvailable(false);
    const std::optional<int> result = colourWindowSlot().run(*window);
    // Only Chosen gives a colour; Closed, NoPalette, no result or a window deleted meanwhile give
    // nothing.
    if (result != CColorSelectWnd::Chosen || !window)
        return std::nullopt;
    return window->GetColour();
}

} // namespace vantorix::ui
