#pragma once

#include <array>
#include <optional>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>

#include "lighting/audio_style_set.h"
#include "ui/kit/skin_dialog.h"

namespace vantorix::ui {

// The music style window ("music.ui"): the four named colour groups of the
// audio lighting. It edits a copy of the set; the opener takes styles() when
// the result is Ok, and Cancel or close leave the set as it was.
//
// Choosing a group's option selects it and shows its colour on the three
// sliders (0..9); a slider writes into the selected group (group 1 when none
// is); a name edit left empty takes the group's default name back.
class MusicWnd : public SkinDialog {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "music.ui";
    static constexpr char kWindowName[] = "MusicWnd";
    static constexpr char kDpiErrorLine[] = "SET_WND DPI SET ERROR";
    // Written when the layout lacks a group option or a slider; such a
    // window is not opened.
    static constexpr char kMissingControlLine[] = "GetAudioLightInfo control is NULL";
    static constexpr QSize kSize{369, 276};
    enum Result : int { Closed = 0, Ok = 1 };

    MusicWnd(const Skin& skin, AudioStyleSet set, QWidget* owner = nullptr);

    void setDpi(int dpi) { SkinDialog::setDpi(dpi, kDpiErrorLine); }
    // Every option and slider is there.
    bool complete() const;
    const AudioStyleSet& styles() const { return m_set; }

private:
    void showSet();
    void selectGroup(int group);
    void showColour();
    void sliderMoved(std::size_t component, int value);
    void nameLeft(int group);
    int editedGroup() const;
    QString defaultNameText(int group) const;
    QString shownName(int group) const;

    AudioStyleSet m_set;
    std::array<QPointer<QAbstractButton>, AudioStyleSet::kStyles> m_tabs;
    std::array<QPointer<QLineEdit>, AudioStyleSet::kStyles> m_names;
    std::array<QPointer<QSlider>, 3> m_sliders; // red, green, blue
    std::array<QPointer<QLabel>, 3> m_values;
    QPointer<QLabel> m_swatch;
    bool m_showing = false;
};

// Opens the music style window over `owner`, centred and modal, on a copy of
// `set`: the edited set on OK, nothing on Cancel or close, when the layout is
// incomplete, or when the window is open already (one at a time).
std::optional<AudioStyleSet> OpenStyleDialog(QWidget* owner, const AudioStyleSet& set, int dpi);
bool IsStyleDialogOpen();
// The window while it is open (for tests and the screenshot), else null.
MusicWnd* CurrentStyleDialog();

} // namespace vantorix::ui
