#pragma once

#include <QWidget>

class QAbstractButton;

namespace vantorix::ui {

// The headset's voice-changer panel: the switch "magic_enable_option", the
// group "magic_option_layout" it enables, and the four voices
// "magic_option_1" .. "magic_option_4". Showing a state raises nothing;
// with the named controls missing the operations do nothing.
class CMagicControlUI : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOptionCount = 4;

    explicit CMagicControlUI(QWidget* parent = nullptr);

    void SetMagicEnabled(bool enabled);
    bool IsMagicEnabled() const;
    // Selects voice n (1..4); any other n leaves all four cleared.
    void SetMagicOption(int n);

    // A value kept for the page that owns the panel.
    int value() const { return m_value; }
    void setValue(int value) { m_value = value; }

private:
    QAbstractButton* option(int n) const;

    int m_value = 0;
};

} // namespace vantorix::ui
