#pragma once

#include <QString>
#include <QStringList>

#include "control_registry.h"
#include "text_resources.h"

class QWidget;

namespace vantorix::ui {

// The skin folder with what belongs to it: the control classes its layouts
// may name, the language texts and the style sheet. Images of the skin are
// reachable as "skin:<relative path>" (QPixmap, QIcon, style sheets).
//
// The program makes one at start-up and installs it with setCurrent(); the
// message box and controls that build a layout of their own use it.
class Skin {
public:
    static constexpr char kStyleSheetFile[] = "style.qss";
    static constexpr char kSearchPrefix[] = "skin";

    explicit Skin(const QString& folder);
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    const QString& folder() const { return m_folder; }
    ControlRegistry& controls() { return m_controls; }
    const ControlRegistry& controls() const { return m_controls; }
    TextResources& texts() const { return m_texts; }

    // Loads a layout with the skin's controls and shows its language texts
    // now and after each language change. Null when it cannot be loaded;
    // problems go to `errors` when given.
    QWidget* loadLayout(const QString& fileName, QWidget* parent, QStringList* errors = nullptr) const;

    // The style sheet of the skin, empty when missing.
    QString styleSheet() const;

    static Skin* current();
    static void setCurrent(Skin* skin);

    // "skin/" beside the executable, else the installed share/vantorix/skin/.
    static QString defaultFolder();

private:
    QString m_folder;
    ControlRegistry m_controls;
    mutable TextResources m_texts;
};

} // namespace vantorix::ui
