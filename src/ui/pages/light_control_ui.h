#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "lighting/light_editor.h"

namespace vantorix::ui {

class Skin;

// The lighting panel of a device page: the view of a LightEditor. It shows
// the editor's state in the controls of its layout and hands what the user
// does to the editor; the LightChange the editor answers with goes to the
// runner, which carries it out on the device. Showing a state raises
// nothing. Controls the layout lacks are skipped.
class CLightControlUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/LightControl.ui";
    using Runner = std::function<void(const LightChange&)>;

    explicit CLightControlUI(const Skin& skin, QWidget* parent = nullptr);
    ~CLightControlUI() override;

    // Shows `editor` from now on and forwards input to it; null lets go. The
    // editor must outlive the binding.
    void bind(LightEditor* editor, Runner run);
    LightEditor* editor() const { return m_editor; }

    // Shows the editor's whole state again.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The settings and colour columns side by side when the page gives the
    // panel the width for both, one above the other when it does not.
    void fitColumns(int width);

    template <class T = QWidget>
    T* control(const QString& name) const;

    void connectInput();
    void forward(const LightChange& change);
    void fillCombo(const QString& name, const std::vector<std::string>& items, bool itemsAreKeys,
                   const std::vector<int>& data);
    void showEffectList();
    void showValues();
    void showLayout();
    void showAudio();
    void showSwatch(const QString& name, Argb colour);
    void paintPresets(const QString& prefix);

    const Skin& m_skin;
    LightEditor* m_editor = nullptr;
    Runner m_run;
    bool m_showing = false; // values set by the program, not the user
    mutable QHash<QString, QPointer<QWidget>> m_controls;
};

} // namespace vantorix::ui
