#pragma once

#include <optional>

#include <QString>
#include <QStringList>
#include <QUiLoader>

#include "control_registry.h"

namespace vantorix::ui {

namespace detail {
// QUiLoader loads every Qt Designer plugin on the library paths while it is
// built. Layouts use Qt's widgets and our controls only, and one of those
// plugins brings Qt Quick with it; so SkinLoader builds its QUiLoader with
// no library paths and puts them back right after.
class LibraryPathsSetAside {
protected:
    LibraryPathsSetAside();
    void restoreLibraryPaths();

private:
    QStringList m_libraryPaths;
};
} // namespace detail

// Loads Qt Designer layouts (.ui) from the skin folder at run time.
//
// Classes found in the control registry are created through it; everything
// else is a standard Qt widget. A widget of class "Include" with a string
// property "source" is a placeholder for a whole other layout of the skin
// folder: it is replaced by that layout's root widget (in its parent's layout
// when there is one, else on its geometry). Included layouts may include
// others, down to kMaxIncludeDepth levels.
//
// Layout names are relative to the skin folder: plain file names, optionally
// below plain folder names ("controls/keyset.ui"). Absolute names, "..", and
// names that lead outside the folder through a link are refused.
class SkinLoader : private detail::LibraryPathsSetAside, public QUiLoader {
public:
    static constexpr int kMaxIncludeDepth = 8;
    static constexpr char kIncludeClass[] = "Include";
    static constexpr char kIncludeSourceProperty[] = "source";

    SkinLoader(const QString& skinFolder, const ControlRegistry& controls, QObject* parent = nullptr);

    // The layout's root widget, owned by `parentWidget`, or null when the
    // file cannot be used. A failed include leaves its placeholder (empty) in
    // place; the rest of the layout stands. Problems are in errors().
    QWidget* loadLayout(const QString& fileName, QWidget* parentWidget = nullptr);

    // What went wrong in the last loadLayout(); empty after a clean load.
    const QStringList& errors() const { return m_errors; }

    // The full path of a layout name inside the skin folder, or nothing when
    // the name is refused or the file is missing.
    std::optional<QString> resolve(const QString& fileName) const;

    QWidget* createWidget(const QString& className, QWidget* parent = nullptr,
                          const QString& name = QString()) override;

private:
    QWidget* loadAt(const QString& fileName, QWidget* parentWidget, int depth);
    void expandIncludes(QWidget* root, int depth);
    QWidget* replacePlaceholder(QWidget* placeholder, int depth);

    QString m_folder;
    const ControlRegistry& m_controls;
    QStringList m_errors;
};

} // namespace vantorix::ui
