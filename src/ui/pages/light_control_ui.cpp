/*
 * Implements the lighting panel. The constructor loads the panel's layout file, paints the preset
 * swatches, connects each control's user signal to a LightEditor method, and shows the current
 * state. User input goes through a handler that asks the bound editor for a LightChange, and
 * forward() passes that change to the runner. The editor's observer calls refresh(), which
 * rebuilds the lists, values, layout sections and audio controls with m_showing set, so those
 * updates do not come back as input. Controls are found by object name and cached in m_controls,
 * and the two columns switch between side by side and stacked as the panel resizes.
 */
#include "light_control_ui.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QResizeEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "platform/debug_line.h"
#include "ui/controls/color_pallet_ui.h"
#include "ui/kit/checked_state.h"
#include "ui/kit/find_control.h"
#include "ui/kit/notification.h"
#include "ui/kit/skin.h"

namespace vantorix::ui {

namespace {

// The effect list's rows are as tall as the list items always were.
constexpr int kEffectItemHeight = 30;
constexpr int kKeyRole = Qt::UserRole + 1; // the language key or plain name behind an item

// Object names in the loaded layout; every lookup goes through control(), so a name the layout
// lacks yields null and its step is skipped.
const QString kEffectCombo = QStringLiteral("light_combo_modeSelect");
const QString kZoneCombo = QStringLiteral("light_combo_ZZCCmodeSelect");
const QString kCustomCombo = QStringLiteral("light_combo_custommodeSelect");
const QString kAudioCombo = QStringLiteral("light_combo_audiomodeSelect");
const QString kBrightnessSlider = QStringLiteral("deng_light_slider");
const QString kSpeedSlider = QStringLiteral("deng_speed_slider");
const QString kPalette = QStringLiteral("deng_Color_Pallet");
const QString kSwatch = QStringLiteral("deng_colordp_btn");
const QString kPresetPrefix = QStringLiteral("color_option_");
const QString kMultiColour = QStringLiteral("deng_7color_check");
const QString kLeft = QStringLiteral("deng_FXL_check");
const QString kRight = QStringLiteral("deng_FXR_check");
const QString kSameMode = QStringLiteral("deng_same_mode");
const QString kCustomBright = QStringLiteral("custom_bright_color_btn");
const QString kCustomOff = QStringLiteral("custom_off_color_btn");
const QString kColourTabs = QStringLiteral("light_color_tablayout");
const QString kAudioPalette = QStringLiteral("deng_audioColor_Pallet");
const QString kAudioSwatch = QStringLiteral("deng_audiocolordp_btn");
const QString kAudioPresetPrefix = QStringLiteral("audiocolor_option_");
const QString kAudioMultiColour = QStringLiteral("deng_7audiocolor_check");
const QString kAudioForeground = QStringLiteral("audio_FgColor_check");
const QString kAudioBackground = QStringLiteral("audio_BkColor_check");

// One colour component with the names of its edits in the main and the audio sections; showAudio()
// pairs entry i with the audio panel's colourText[i], so that array follows this order.
struct ColourEdit {
    QString name;
    QString audioName;
    ColourComponent component;
};
const ColourEdit kColourEdits[] = {
    {QStringLiteral("deng_edit_R"), QStringLiteral("deng_audioedit_R"), ColourComponent::Red},
    {QStringLiteral("deng_edit_G"), QStringLiteral("deng_audioedit_G"), ColourComponent::Green},
    {QStringLiteral("deng_edit_B"), QStringLiteral("deng_audioedit_B"), ColourComponent::Blue},
};

// A section the effect enables or disables, and where the layout keeps it.
struct Section {
    QString name;
    // A pointer to a bool member, read as layout.*on, so one loop serves every section.
    bool LightPanelLayout::*on; // enabled, or shown
};
// The speed layout appears in both tables: speedEnabled enables it and speedShown shows it.
const Section kSections[] = {
    {kMultiColour, &LightPanelLayout::multiColourEnabled},
    {QStringLiteral("deng_color_layout"), &LightPanelLayout::colourEnabled},
    {QStringLiteral("colorpallet_layout"), &LightPanelLayout::paletteEnabled},
    {QStringLiteral("deng_light_layout"), &LightPanelLayout::brightnessEnabled},
    {QStringLiteral("deng_speed_layout"), &LightPanelLayout::speedEnabled},
    {QStringLiteral("deng_fx_layout"), &LightPanelLayout::directionEnabled},
    {QStringLiteral("light_color_layout"), &LightPanelLayout::lightColourEnabled},
};
// A section the effect shows or hides.
const Section kShownSections[] = {
    {QStringLiteral("deng_speed_layout"), &LightPanelLayout::speedShown},
    {QStringLiteral("lightcustom_layout"), &LightPanelLayout::customShown},
    {QStringLiteral("light_combo_ZZCCmodeSelectLayout"), &LightPanelLayout::zoneShown},
    {QStringLiteral("light_combo_AudiomodeSelectLayout"), &LightPanelLayout::audioModeShown},
};

// QString::fromStdString reads the bytes as UTF-8.
QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Leaves the edit alone when it already shows the text, so setText does not move the cursor or
// emit textChanged for nothing; a null edit is ignored.
void setTextIfChanged(QLineEdit* edit, const std::string& text)
{
    const QString shown = fromUtf8(text);
    if (edit && edit->text() != shown)
        edit->setText(shown);
}

// Selects the item whose user data equals data; findData returns −1 when none matches, and that
// index clears the selection.
void selectData(QComboBox* combo, int data)
{
    if (combo)
        combo->setCurrentIndex(combo->findData(data));
}

} // namespace

// The presets are painted once because they do not depend on any editor; with no editor bound yet,
// refresh() only hides the same-mode button.
CLightControlUI::CLightControlUI(const Skin& skin, QWidget* parent) : QWidget(parent), m_skin(skin)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* content = skin.loadLayout(QString::fromLatin1(kLayoutFile), this))
        layout->addWidget(content);
    paintPresets(kPresetPrefix);
    paintPresets(kAudioPresetPrefix);
    connectInput();
    // Item texts are language keys: a new language fills the lists again.
    connect(&skin.texts(), &TextResources::languageChanged, this, &CLightControlUI::refresh);
    refresh();
}

// The editor's observer is cleared first, so a later change in the editor cannot call refresh() on
// a panel being destroyed.
CLightControlUI::~CLightControlUI()
{
    if (m_editor)
        m_editor->setObserver(nullptr);
    m_editor = nullptr;
    // The controls go while this is still a panel: an edit that loses its
    // focus as it goes calls back into it.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void CLightControlUI::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitColumns(event->size().width());
}

// Adds the margins, each column's minimum width and the spacing before every column after the
// first. Margins 10 + 10, columns of 300 and 280 and spacing 12 give 612, so a width of 600 stacks
// the columns and 612 puts them side by side. The direction is set only when it changes.
void CLightControlUI::fitColumns(int width)
{
    auto* columns = findChild<QBoxLayout*>(QStringLiteral("LightControlItem_layout"));
    if (!columns)
        return;
    int sideBySide = columns->contentsMargins().left() + columns->contentsMargins().right();
    for (int i = 0; i < columns->count(); ++i)
        if (QWidget* column = columns->itemAt(i)->widget())
            sideBySide += column->minimumSizeHint().width() + (i > 0 ? columns->spacing() : 0);
    const auto direction = width >= sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (columns->direction() != direction)
        columns->setDirection(direction);
}

// Searches once per name and caches the result in a QPointer, which turns null if the control is
// deleted, so the next call searches again. qobject_cast gives null for a control of another type;
// with the default T, any widget found is returned.
template <class T>
T* CLightControlUI::control(const QString& name) const
{
    QPointer<QWidget>& cached = m_controls[name];
    if (!cached)
        cached = findControl<QWidget>(this, name);
    return qobject_cast<T*>(cached.data());
}

// The old editor's observer is cleared before the new one's is set, so only the bound editor
// triggers refresh(). refresh() then runs at once, showing the new editor or, for null, the
// unbound panel.
void CLightControlUI::bind(LightEditor* editor, Runner run)
{
    if (m_editor)
        m_editor->setObserver(nullptr);
    m_editor = editor;
    m_run = std::move(run);
    if (m_editor)
        m_editor->setObserver([this] { refresh(); });
    refresh();
}

// Empty changes are dropped, so an editor method can answer with an empty change when the device
// needs nothing; without a runner, nothing is sent.
void CLightControlUI::forward(const LightChange& change)
{
    if (!change.empty() && m_run)
        m_run(change);
}

// Swatch n under the prefix gets kPresetColours[n]; the same colours serve the main and the audio
// presets.
void CLightControlUI::paintPresets(const QString& prefix)
{
    for (std::size_t n = 0; n < kPresetColours.size(); ++n)
        showSwatch(prefix + QString::number(n), kPresetColours[n]);
}

// The colour is written as its #rrggbb name, and the style sheet is replaced only when it differs,
// so the swatch is not re-polished on every refresh.
void CLightControlUI::showSwatch(const QString& name, Argb colour)
{
    auto* swatch = control(name);
    if (!swatch)
        return;
    const QString style = QStringLiteral("background: %1; border: 1px solid #2f3542; border-radius: 4px;")
                              .arg(QColor::fromRgb(colour).name());
    if (swatch->styleSheet() != style)
        swatch->setStyleSheet(style);
}

// Controls absent from the layout get no connection. The user() check runs when a signal arrives,
// not when it is connected, so binding another editor later needs no new connections and signals
// before any binding go nowhere.
void CLightControlUI::connectInput()
{
    // Every slot asks whether the user did it: values the panel shows
    // itself come with m_showing set.
    const auto user = [this] { return m_editor && !m_showing; };

    if (auto* combo = control<QComboBox>(kEffectCombo))
        connect(combo, &QComboBox::activated, this, [this, user, combo](int row) {
            if (user())
                forward(m_editor->effectChosen(combo->itemData(row).toInt()));
        });
    if (auto* combo = control<QComboBox>(kZoneCombo))
        connect(combo, &QComboBox::activated, this, [this, user](int row) {
            if (user())
                forward(m_editor->zoneChosen(row));
        });
    if (auto* combo = control<QComboBox>(kCustomCombo))
        connect(combo, &QComboBox::activated, this, [this, user](int row) {
            if (user())
                forward(m_editor->customGroupChosen(row));
        });
    if (auto* combo = control<QComboBox>(kAudioCombo))
        connect(combo, &QComboBox::activated, this, [this, user](int row) {
            if (user())
                forward(m_editor->audioEffectChosen(row));
        });

    // A slider commits when it comes to rest, not at every step of a drag:
    // each commit writes to the device.
    const auto connectSlider = [this, user](const QString& name, std::function<LightChange(int)> handler) {
        // While the handle is held, valueChanged is skipped and sliderReleased sends the final
        // value once. Clicks on the groove and keyboard steps change the value with no handle
        // held, so they commit at once.
        auto* slider = control<QSlider>(name);
        if (!slider)
            return;
        connect(slider, &QSlider::valueChanged, this, [this, user, slider, handler](int value) {
            if (user() && !slider->isSliderDown())
                forward(handler(value));
        });
        connect(slider, &QSlider::sliderReleased, this, [this, user, slider, handler] {
            if (user())
                forward(handler(slider->value()));
        });
    };
    connectSlider(kBrightnessSlider, [this](int level) { return m_editor->brightnessChanged(level); });
    connectSlider(kSpeedSlider, [this](int level) { return m_editor->speedChanged(level); });

    const auto onClick = [this, user](const QString& name, std::function<LightChange(bool)> handler) {
        if (auto* button = control<QAbstractButton>(name))
            connect(button, &QAbstractButton::clicked, this, [this, user, handler](bool checked) {
                if (user())
                    forward(handler(checked));
            });
    };
    onClick(kMultiColour, [this](bool on) { return m_editor->multiColourChanged(on); });
    // Both direction buttons send a fixed choice, left 1 and right 0, whatever their checked
    // state; showValues() maps a true direction() to left the same way.
    onClick(kLeft, [this](bool) { return m_editor->directionChosen(1); });
    onClick(kRight, [this](bool) { return m_editor->directionChosen(0); });
    onClick(kSameMode, [this](bool) { return m_editor->sameModeClicked(); });
    onClick(kCustomBright, [this](bool) { return m_editor->customColourClicked(true); });
    onClick(kCustomOff, [this](bool) { return m_editor->customColourClicked(false); });
    onClick(kAudioMultiColour, [this](bool on) { return m_editor->audioMultiColourChanged(on); });
    onClick(kAudioForeground, [this](bool) { return m_editor->audioEditChosen(true); });
    onClick(kAudioBackground, [this](bool) { return m_editor->audioEditChosen(false); });
    // Preset n and audio preset n send index n, the same n whose colour paintPresets() gave them.
    for (std::size_t n = 0; n < kPresetColours.size(); ++n) {
        const int index = static_cast<int>(n);
        onClick(kPresetPrefix + QString::number(index), [this, index](bool) { return m_editor->presetChosen(index); });
        onClick(kAudioPresetPrefix + QString::number(index),
                [this, index](bool) { return m_editor->audioPresetChosen(index); });
    }

    const auto onColour = [this, user](const QString& name, std::function<LightChange(Argb)> handler) {
        if (auto* palette = control<CColorPalletUI>(name))
            connect(palette, &CColorPalletUI::notification, this,
                    [this, user, handler](const QString& type, qint64 colour, qint64) {
                        if (user() && type == QLatin1String(notify::kColorChanged))
                            forward(handler(static_cast<Argb>(colour)));
                    });
    };
    onColour(kPalette, [this](Argb colour) { return m_editor->paletteColourChosen(colour); });
    onColour(kAudioPalette, [this](Argb colour) { return m_editor->audioPaletteColourChosen(colour); });

    // A colour edit counts when the user leaves it (or confirms it).
    for (const ColourEdit& e : kColourEdits) {
        const ColourComponent c = e.component;
        // The raw text of the edit goes to the editor with its component, as it stands when
        // editing finishes.
        if (auto* edit = control<QLineEdit>(e.name))
            connect(edit, &QLineEdit::editingFinished, this, [this, user, edit, c] {
                if (user())
                    forward(m_editor->colourTextLeft(c, edit->text().toStdString()));
            });
        if (auto* edit = control<QLineEdit>(e.audioName))
            connect(edit, &QLineEdit::editingFinished, this, [this, user, edit, c] {
                if (user())
                    forward(m_editor->audioColourTextLeft(c, edit->text().toStdString()));
            });
    }
}

// The items are rebuilt only when their count, keys or data differ, so a refresh that changes
// nothing keeps the combo's index and any open popup. data must have at least as many entries as
// items. For example, after a language change the same three zone keys cause no clear, and only
// the three texts are replaced.
void CLightControlUI::fillCombo(const QString& name, const std::vector<std::string>& items, bool itemsAreKeys,
                                const std::vector<int>& data)
{
    auto* combo = control<QComboBox>(name);
    if (!combo)
        return;
    bool same = combo->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemData(i, kKeyRole).toString() == fromUtf8(items[i]) && combo->itemData(i).toInt() == data[i];
    if (!same) {
        combo->clear();
        for (std::size_t i = 0; i < items.size(); ++i) {
            combo->addItem(QString(), data[i]);
            combo->setItemData(static_cast<int>(i), fromUtf8(items[i]), kKeyRole);
        }
    }
    // Texts again every time, for a language that has changed.
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemData(i, kKeyRole).toString();
        combo->setItemText(i, itemsAreKeys ? m_skin.texts().text(item) : item);
        // Only the effect list gets the fixed row height.
        if (name == kEffectCombo)
            combo->setItemData(i, QSize(0, kEffectItemHeight), Qt::SizeHintRole);
    }
}

// For example, visible A, hidden B and visible C give the items A and C with data 0 and 2, so
// choosing C sends 2 to effectChosen.
void CLightControlUI::showEffectList()
{
    // Hidden effects keep their index: an item carries its place in the full list.
    std::vector<std::string> names;
    std::vector<int> indices;
    const auto& effects = m_editor->effects();
    for (std::size_t i = 0; i < effects.size(); ++i) {
        if (effects[i].visible) {
            names.push_back(effects[i].name);
            indices.push_back(static_cast<int>(i));
        }
    }
    fillCombo(kEffectCombo, names, true, indices);

    // Data 0 to n − 1, for lists whose row is the index itself.
    const auto counting = [](std::size_t n) {
        std::vector<int> data(n);
        for (std::size_t i = 0; i < n; ++i)
            data[i] = static_cast<int>(i);
        return data;
    };
    fillCombo(kZoneCombo, m_editor->zones(), true, counting(m_editor->zones().size()));
    fillCombo(kCustomCombo, m_editor->customGroups(), false, counting(m_editor->customGroups().size()));
    fillCombo(kAudioCombo, m_editor->audioEffects(), true, counting(m_editor->audioEffects().size()));
}

// Combos are selected by data, so the effect combo finds the current effect by its full-list index
// even when hidden effects come before it. A hidden current effect leaves nothing selected.
void CLightControlUI::showValues()
{
    const LightEditor& e = *m_editor;
    selectData(control<QComboBox>(kEffectCombo), e.GetEffect());
    selectData(control<QComboBox>(kZoneCombo), e.GetZoneMode());
    selectData(control<QComboBox>(kCustomCombo), e.GetCustomGroup());
    if (auto* slider = control<QSlider>(kBrightnessSlider)) {
        // The maximum is set before the value, so a value above the old maximum is not clamped by
        // the slider.
        slider->setMaximum(e.brightnessMax());
        slider->setValue(e.GetBrightness());
    }
    if (auto* slider = control<QSlider>(kSpeedSlider)) {
        slider->setMaximum(e.speedMax());
        slider->setValue(e.GetSpeed());
    }
    for (const ColourEdit& edit : kColourEdits)
        setTextIfChanged(control<QLineEdit>(edit.name), e.colourText(edit.component));
    if (auto* palette = control<CColorPalletUI>(kPalette))
        palette->setColour(e.GetPaletteColour());
    showSwatch(kSwatch, e.swatchColour());
    SetCheckedQuietly(control<QAbstractButton>(kMultiColour), e.GetMultiColor());
    // Both options or neither: one alone cannot show a direction.
    auto* left = control<QAbstractButton>(kLeft);
    auto* right = control<QAbstractButton>(kRight);
    if (left && right) {
        // A true direction checks left and clears right, and a false one does the reverse.
        SetCheckedQuietly(e.direction() ? left : right, true);
        SetCheckedQuietly(e.direction() ? right : left, false);
    }
}

// Enabled states come from kSections and visibility from kShownSections. The stacked colour pages
// show layout.colourPage, and the direction buttons get their label keys from the layout's label
// set.
void CLightControlUI::showLayout()
{
    const LightPanelLayout& layout = m_editor->layout();
    for (const Section& section : kSections)
        if (QWidget* widget = control(section.name))
            widget->setEnabled(layout.*section.on);
    for (const Section& section : kShownSections)
        if (QWidget* widget = control(section.name))
            widget->setVisible(layout.*section.on);
    if (QWidget* sameMode = control(kSameMode))
        sameMode->setVisible(m_editor->sameModeVisible());
    if (auto* tabs = control<QStackedWidget>(kColourTabs))
        tabs->setCurrentIndex(layout.colourPage);
    const DirectionLabelKeys labels = directionLabelKeys(layout.directionLabels);
    if (QWidget* left = control(kLeft))
        m_skin.texts().setText(left, QLatin1String(labels.left), TextIs::Key);
    if (QWidget* right = control(kRight))
        m_skin.texts().setText(right, QLatin1String(labels.right), TextIs::Key);
}

void CLightControlUI::showAudio()
{
    // The audio half cannot work without its controls: a layout without them
    // is a broken layout, said once per refresh in the debug output.
    auto* combo = control<QComboBox>(kAudioCombo);
    if (!combo) {
        debugLine("SetAudioLightInfo control is NULL");
        return;
    }
    const LightEditor::AudioPanel& audio = m_editor->audioPanel();
    // An effect index at or past the list's count selects nothing.
    combo->setCurrentIndex(audio.effect < combo->count() ? audio.effect : -1);
    SetCheckedQuietly(control<QAbstractButton>(kAudioForeground), audio.foregroundChecked);
    SetCheckedQuietly(control<QAbstractButton>(kAudioBackground), audio.backgroundChecked);
    if (auto* multi = control<QAbstractButton>(kAudioMultiColour)) {
        multi->setEnabled(audio.multiColourEnabled);
        SetCheckedQuietly(multi, audio.multiColourChecked);
    }
    // Edit i shows audio.colourText[i], in kColourEdits order.
    for (std::size_t i = 0; i < std::size(kColourEdits); ++i)
        setTextIfChanged(control<QLineEdit>(kColourEdits[i].audioName), audio.colourText[i]);
    if (auto* palette = control<CColorPalletUI>(kAudioPalette))
        palette->setColour(audio.palette);
    showSwatch(kAudioSwatch, audio.swatch);
    for (const QString& name : {QStringLiteral("light_audiocolor_layout"), QStringLiteral("audiocolorpallet_layout")})
        if (QWidget* widget = control(name))
            widget->setEnabled(audio.coloursEnabled);
}

// m_showing is saved and restored rather than cleared, so a refresh nested inside another leaves
// the outer one still marked. The lists are filled first, so showValues() can select in them.
void CLightControlUI::refresh()
{
    const bool wasShowing = m_showing;
    m_showing = true;
    if (m_editor) {
        showEffectList();
        showValues();
        showLayout();
        showAudio();
    } else if (QWidget* sameMode = control(kSameMode)) {
        // Nothing to synchronise before a device is shown.
        sameMode->setVisible(false);
    }
    m_showing = wasShowing;
}

} // namespace vantorix::ui
