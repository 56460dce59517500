/*
 * Edits a copy of an AudioStyleSet through the music style window. The constructor finds the group
 * options, name edits, sliders, value labels and swatch by name, then routes clicks, option
 * changes and focus loss to handlers. selectGroup, sliderMoved and nameLeft change m_set, while
 * showSet and showColour copy m_set back onto the controls. m_showing is set during that copy so
 * the sliders' valueChanged echo is not written back. OpenStyleDialog builds the window on the
 * current skin or a fallback, refuses an incomplete layout, runs it through one shared ModalSlot,
 * and returns styles() only on Ok.
 */
#include "music_wnd.h"

#include <QColor>
#include <QPushButton>
#include <QScopeGuard>

#include "platform/debug_line.h"
#include "ui/kit/find_control.h"
#include "ui/kit/modal.h"
#include "ui/kit/notification.h"
#include "ui/kit/skin.h"

namespace vantorix::ui {
namespace {

const QString kTabPrefix = QStringLiteral("audio_select_tab");
const QString kNamePrefix = QStringLiteral("audio_edit_name");
const std::array<QString, 3> kSliderNames = {QStringLiteral("audio_r_slider"), QStringLiteral("audio_g_slider"),
                                             QStringLiteral("audio_b_slider")};
const std::array<QString, 3> kValueNames = {QStringLiteral("audio_r_value"), QStringLiteral("audio_g_value"),
                                            QStringLiteral("audio_b_value")};

// Index 0 is red, 1 is green and any other index is blue. The reference lets sliderMoved write one
// channel of the stored colour in place.
std::uint8_t& componentOf(Rgb& colour, std::size_t component)
{
    return component == 0 ? colour.red : component == 1 ? colour.green : colour.blue;
}

// Works on a copy because the other overload needs a mutable reference, and returns the channel by
// value.
std::uint8_t componentOf(const Rgb& colour, std::size_t component)
{
    Rgb copy = colour;
    return componentOf(copy, component);
}

// A 0..9 component as the screen shows it.
int onScreen(std::uint8_t component)
{
    // Clamps to kComponentMax, then scales to 0..255 with integer division. With a maximum of 9, a
    // component of 5 gives 5 * 255 / 9 = 1275 / 9 = 141.
    return std::min<int>(component, AudioStyleSet::kComponentMax) * 255 / AudioStyleSet::kComponentMax;
}

ModalSlot& styleDialogSlot()
{
    // A function-local static, so every OpenStyleDialog call and IsStyleDialogOpen see the same
    // slot. That shared slot is what limits the window to one at a time.
    static ModalSlot slot;
    return slot;
}

} // namespace

MusicWnd::MusicWnd(const Skin& skin, AudioStyleSet set, QWidget* owner)
    : SkinDialog(skin, QLatin1String(kLayoutFile), QLatin1String(kWindowName), owner), m_set(std::move(set))
{
    resize(kSize);
    for (int k = 0; k < AudioStyleSet::kStyles; ++k) {
        m_tabs[k] = findControl<QAbstractButton>(this, kTabPrefix + QString::number(k + 1));
        m_names[k] = findControl<QLineEdit>(this, kNamePrefix + QString::number(k + 1));
    }
    for (std::size_t c = 0; c < m_sliders.size(); ++c) {
        m_sliders[c] = findControl<QSlider>(this, kSliderNames[c]);
        m_values[c] = findControl<QLabel>(this, kValueNames[c]);
        // The slider range matches the component range, so values reaching sliderMoved stay within
        // 0..kComponentMax before the narrowing cast.
        if (m_sliders[c])
            m_sliders[c]->setRange(0, AudioStyleSet::kComponentMax);
    }
    m_swatch = findControl<QLabel>(this, QStringLiteral("audio_style_swatch"));
    if (auto* ok = findControl<QPushButton>(this, QStringLiteral("okbtn")))
        ok->setDefault(true);

    const QString click = QLatin1String(notify::kClick);
    routes()
        .on(click, QStringLiteral("okbtn"), [this](const Notification&) { done(Ok); })
        .on(click, QStringLiteral("closebtn"), [this](const Notification&) { done(Closed); })
        .on(click, QStringLiteral("laterbtn"), [this](const Notification&) { done(Closed); });
    // The group number follows the name without a separator, so each name is
    // routed on its own.
    for (int k = 0; k < AudioStyleSet::kStyles; ++k) {
        const QString number = QString::number(k + 1);
        routes()
            .on(QLatin1String(notify::kSelectChanged), kTabPrefix + number,
                [this, k](const Notification& n) {
                    // Only a non-zero wParam, an option becoming selected, changes the group. The
                    // notice of the option being unchecked is ignored.
                    if (n.wParam != 0)
                        selectGroup(k);
                })
            .on(QLatin1String(notify::kKillFocus), kNamePrefix + number,
                [this, k](const Notification&) { nameLeft(k); });
    }
    for (std::size_t c = 0; c < m_sliders.size(); ++c)
        if (m_sliders[c])
            connect(m_sliders[c], &QSlider::valueChanged, this, [this, c](int value) { sliderMoved(c, value); });
    // Runs after every connection is made, so the first fill of the sliders already passes through
    // the m_showing guard.
    showSet();
}

bool MusicWnd::complete() const
{
    for (const auto& tab : m_tabs)
        if (!tab)
            return false;
    for (const auto& slider : m_sliders)
        if (!slider)
            return false;
    return true;
}

void MusicWnd::showSet()
{
    m_showing = true;
    for (int k = 0; k < AudioStyleSet::kStyles; ++k)
        if (m_names[k])
            m_names[k]->setText(shownName(k));
    // A selected index out of range checks no option, but editedGroup still edits and shows group
    // 0.
    if (m_set.selected < AudioStyleSet::kStyles && m_tabs[m_set.selected])
        m_tabs[m_set.selected]->setChecked(true);
    m_showing = false;
    // Called after m_showing is cleared because showColour sets and clears the flag itself.
    showColour();
}

int MusicWnd::editedGroup() const
{
    // Falls back to the first group when the stored selection is out of range, so the colours
    // array is never indexed past kStyles.
    return m_set.selected < AudioStyleSet::kStyles ? m_set.selected : 0;
}

void MusicWnd::selectGroup(int group)
{
    if (group < 0 || group >= AudioStyleSet::kStyles)
        return;
    // The range check above keeps the narrowing cast within 0..kStyles-1.
    m_set.selected = static_cast<std::uint8_t>(group);
    showColour();
}

void MusicWnd::showColour()
{
    const Rgb colour = m_set.colours[editedGroup()];
    m_showing = true;
    for (std::size_t c = 0; c < m_sliders.size(); ++c) {
        const int value = componentOf(colour, c);
        if (m_sliders[c])
            m_sliders[c]->setValue(value);
        if (m_values[c])
            m_values[c]->setNum(value);
    }
    m_showing = false;
    if (m_swatch)
        m_swatch->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid #3a4150; border-radius: 4px;")
                .arg(QColor(onScreen(colour.red), onScreen(colour.green), onScreen(colour.blue)).name()));
}

void MusicWnd::sliderMoved(std::size_t component, int value)
{
    if (m_showing)
        return;
    // Writes into the edited group, then showColour refreshes the labels and swatch. Its setValue
    // echo returns here and is dropped by the guard.
    componentOf(m_set.colours[editedGroup()], component) = static_cast<std::uint8_t>(value);
    showColour();
}

void MusicWnd::nameLeft(int group)
{
    if (group < 0 || group >= AudioStyleSet::kStyles || !m_names[group])
        return;
    QLineEdit* edit = m_names[group];
    // A cleared name, or the default one as this language shows it, is kept
    // as the default name the files have always held.
    if (edit->text().isEmpty() || edit->text() == defaultNameText(group))
        m_set.names[group] = defaultStyleName(group);
    else
        m_set.names[group] = edit->text().toStdString();
    // Rewrites the edit so a name stored as the default shows again in the window's language.
    edit->setText(shownName(group));
}

QString MusicWnd::defaultNameText(int group) const
{
    return skin().texts().text(QStringLiteral("music_style_name_%1").arg(group + 1));
}

QString MusicWnd::shownName(int group) const
{
    // The default names are shown in the window's language.
    const std::string& name = m_set.names[static_cast<std::size_t>(group)];
    return name == defaultStyleName(group) ? defaultNameText(group) : QString::fromStdString(name);
}

std::optional<AudioStyleSet> OpenStyleDialog(QWidget* owner, const AudioStyleSet& set, int dpi)
{
    if (IsStyleDialogOpen())
        return std::nullopt;
    Skin* skin = Skin::current();
    if (!skin) {
        // Built once on first need and kept until the program ends, so the window's reference to
        // it stays valid.
        static Skin fallback(Skin::defaultFolder());
        skin = &fallback;
    }
    // The window's parent is the owner's top-level window rather than the owner, even when the
    // owner is a child control.
    QPointer<MusicWnd> window = new MusicWnd(*skin, set, owner ? owner->window() : nullptr);
    // Deletes the window on every return path. The QPointer check covers a window already
    // destroyed while it ran.
    const auto release = qScopeGuard([&window] {
        if (window)
            window->deleteLater();
    });
    if (!window->complete()) {
        debugLine(MusicWnd::kMissingControlLine);
        return std::nullopt;
    }
    window->setDpi(dpi);
    const std::optional<int> result = styleDialogSlot().run(*window);
    // An empty result, such as when the slot does not run the window, any result other than Ok, or
    // a window destroyed meanwhile all give nothing.
    if (result != MusicWnd::Ok || !window)
        return std::nullopt;
    return window->styles();
}

bool IsStyleDialogOpen()
{
    return styleDialogSlot().isOpen();
}

MusicWnd* CurrentStyleDialog()
{
    // qobject_cast gives null when the slot holds nothing or holds a widget that is not a
    // MusicWnd.
    return qobject_cast<MusicWnd*>(styleDialogSlot().current());
}

} // namespace vantorix::ui
