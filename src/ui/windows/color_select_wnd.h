#pragma once

#include <array>
#include <optional>

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>

#include "lighting/colour_options.h"
#include "ui/kit/skin_dialog.h"

namespace vantorix::ui {

class CColorPalletUI;

// The colour window, built from the skin layout "PalletDialog.ui": a
// palette, red, green and blue edits, twenty preset swatches, twenty custom
// slots the user fills (kept in the colour option file between runs) and the
// swatch of the colour OK returns. Colours are ARGB words.
//
// The opener sets the colour, runs the window modally and, on result 1,
// takes GetColour(). Result 0: closed ("closebtn", "laterbtn", Escape, the
// window manager's close); 2: OK on a layout without a palette.
class CColorSelectWnd : public SkinDialog {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "PalletDialog.ui";
    static constexpr char kWindowName[] = "PalletDialog";
    static constexpr char kDpiErrorLine[] = "SET_WND DPI SET ERROR";
    static constexpr int kPresetCount = ColourOptionFile::kPresetCount;
    static constexpr int kSlotCount = ColourOptionFile::kSlotCount;
    static constexpr int kFirstPresetIndex = 4;
    static constexpr int kNoSlot = -1;
    // The colour of a slot nobody filled yet.
    static constexpr quint32 kEmptySlotColour = 0xFFFFFFFFu;
    enum Result : int { Closed = 0, Chosen = 1, NoPalette = 2 };

    CColorSelectWnd(const Skin& skin, ColourOptionFile options, QWidget* owner = nullptr);

    // 48, 72, 96, 120, 144, 168 or 192; anything else is taken as 96.
    void setDpi(int dpi) { SkinDialog::setDpi(dpi, kDpiErrorLine); }

    // Shows the colour on the swatch, the palette and the edits.
    void SetColour(quint32 argb);
    // The seven-colour option is offered only when `available`.
    void SetSevenColourAvailable(bool available);
    quint32 GetColour() const { return m_colour; }

    int presetIndex() const { return m_presetIndex; }
    int targetSlot() const { return m_targetSlot; }
    bool sevenColour() const { return m_sevenColour; }
    // The background of a preset, a slot or the swatch; nothing when the
    // layout lacks the control.
    std::optional<quint32> presetColour(int n) const;
    std::optional<quint32> slotColour(int n) const;
    std::optional<quint32> swatchColour() const;
    bool slotFilled(int n) const;

private:
    struct SlotView {
        QPointer<QAbstractButton> button;
        quint32 colour = kEmptySlotColour;
        QString userData;
        bool bordered = true;
    };

    void loadOptions();
    void presetChosen(int n);
    void slotChosen(int n);
    void paletteChanged();
    void editsLeft();
    void okClicked();
    // After every change of the colour but SetColour: a selected target slot
    // takes the colour, and the swatch shows it.
    void fillTargetSlot();
    void setSevenColour(bool on);
    void showChannels(quint32 argb);
    void showSwatch(quint32 argb);
    void paintSlot(const SlotView& slot);
    void savePresets() const;
    void saveSlots() const;

    ColourOptionFile m_options;
    QPointer<CColorPalletUI> m_palette;
    QPointer<QAbstractButton> m_swatch;
    QPointer<QAbstractButton> m_sevenColourOption;
    QPointer<QWidget> m_sevenColourLayout;
    std::array<QPointer<QLineEdit>, 3> m_edits; // red, green, blue
    std::array<QPointer<QAbstractButton>, kPresetCount> m_presets;
    std::array<quint32, kPresetCount> m_presetColours{};
    std::array<SlotView, kSlotCount> m_slots;

    quint32 m_colour = 0xFF000000u;
    quint32 m_swatchColour = 0;
    int m_presetIndex = kFirstPresetIndex;
    int m_targetSlot = 0;
    bool m_sevenColour = false;
};

// Opens the colour window on `colour` over `owner`, centred and modal, with
// the user's colour option file: the colour chosen with OK, or nothing when
// the window was closed. Only one colour window is open at a time: while one
// is, another request returns nothing at once.
std::optional<quint32> ChooseColour(QWidget* owner, quint32 colour, int dpi);
// Whether a colour window is open now.
bool IsColourWindowOpen();

} // namespace vantorix::ui
