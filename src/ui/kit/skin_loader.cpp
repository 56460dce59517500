/*
 * Builds widget trees from the skin folder's .ui files through QUiLoader. Registry class names
 * become registry controls, and "Include" widgets become marked empty placeholders. loadLayout
 * clears the errors and calls loadAt, which checks the name, reads the file, loads it and then
 * replaces the placeholders. replacePlaceholder calls loadAt again one level deeper, so includes
 * recurse until kMaxIncludeDepth. A failure appends a message and returns null, leaving what was
 * already built in place.
 */
#include "skin_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QBuffer>
#include <QLayout>
#include <QStackedWidget>
#include <QWidget>

#include "skin_path.h"
#include "ui/kit/file_bytes.h"

namespace vantorix::ui {
namespace {

// Marks the placeholders this loader made, so that a layout's own widgets
// that happen to carry a "source" property are left alone.
constexpr char kPlaceholderMark[] = "vxIncludePlaceholder";

bool isPlaceholder(const QWidget* widget)
{
    // A widget without the mark gives an invalid variant, which reads as false.
    return widget->property(kPlaceholderMark).toBool();
}

} // namespace

detail::LibraryPathsSetAside::LibraryPathsSetAside() : m_libraryPaths(QCoreApplication::libraryPaths())
{
    // This runs before the QUiLoader base is built, because this base is listed first;
    // restoreLibraryPaths puts the saved list back.
    QCoreApplication::setLibraryPaths({});
}

void detail::LibraryPathsSetAside::restoreLibraryPaths()
{
    QCoreApplication::setLibraryPaths(m_libraryPaths);
}

SkinLoader::SkinLoader(const QString& skinFolder, const ControlRegistry& controls, QObject* parent)
    : QUiLoader(parent), m_folder(skinFolder), m_controls(controls)
{
    // Icons and pixmaps named in a layout are relative to the skin folder.
    setWorkingDirectory(QDir(skinFolder));
    restoreLibraryPaths();
    // The loader's own plugin search list is emptied too, so no Designer plugin is looked up later
    // either.
    clearPluginPaths();
}

std::optional<QString> SkinLoader::resolve(const QString& fileName) const
{
    return FindInSkinFolder(m_folder, fileName);
}

QWidget* SkinLoader::createWidget(const QString& className, QWidget* parent, const QString& name)
{
    QWidget* widget = nullptr;
    // An Include becomes a plain empty widget; its "source" property is read only after load() has
    // returned.
    if (className == QLatin1String(kIncludeClass)) {
        widget = new QWidget(parent);
        widget->setProperty(kPlaceholderMark, true);
    } else if (m_controls.contains(className)) {
        widget = m_controls.create(className, parent);
    } else {
        return QUiLoader::createWidget(className, parent, name);
    }
    if (widget)
        widget->setObjectName(name);
    return widget;
}

QWidget* SkinLoader::loadLayout(const QString& fileName, QWidget* parentWidget)
{
    m_errors.clear();
    return loadAt(fileName, parentWidget, 0);
}

QWidget* SkinLoader::loadAt(const QString& fileName, QWidget* parentWidget, int depth)
{
    // Depth 0 is the top layout, so nested includes may reach depth 8 and a ninth level is
    // refused.
    if (depth > kMaxIncludeDepth) {
        m_errors << QStringLiteral("%1: includes nested deeper than %2").arg(fileName).arg(kMaxIncludeDepth);
        return nullptr;
    }
    if (!IsSkinRelativeName(fileName)) {
        m_errors << QStringLiteral("%1: not a layout name inside the skin folder").arg(fileName);
        return nullptr;
    }
    const std::optional<QString> path = resolve(fileName);
    if (!path) {
        m_errors << QStringLiteral("%1: no such layout in the skin folder").arg(fileName);
        return nullptr;
    }
    // Reading is capped at kMaxSkinTextBytes, and load() reads the bytes from a buffer rather than
    // from the file itself.
    std::optional<QByteArray> bytes = ReadFileBytes(*path, kMaxSkinTextBytes);
    if (!bytes) {
        m_errors << QStringLiteral("%1: not a readable layout file").arg(fileName);
        return nullptr;
    }
    QBuffer file(&*bytes);
    file.open(QIODevice::ReadOnly);
    QWidget* root = load(&file, parentWidget);
    if (!root) {
        m_errors << QStringLiteral("%1: %2").arg(fileName, errorString());
        return nullptr;
    }
    // If the include fails, the empty placeholder itself is returned as the root.
    if (isPlaceholder(root)) {
        // A layout that is nothing but an include stands for the included one.
        QWidget* inner = replacePlaceholder(root, depth);
        return inner ? inner : root;
    }
    expandIncludes(root, depth);
    return root;
}

void SkinLoader::expandIncludes(QWidget* root, int depth)
{
    // Taken before any expansion: the included layouts expand their own.
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (isPlaceholder(widget))
            replacePlaceholder(widget, depth);
    }
}

QWidget* SkinLoader::replacePlaceholder(QWidget* placeholder, int depth)
{
    const QString source = placeholder->property(kIncludeSourceProperty).toString();
    QWidget* parent = placeholder->parentWidget();
    // The included layout is loaded under the placeholder's parent, one level deeper; on failure
    // the placeholder stays as it is.
    QWidget* inner = loadAt(source, parent, depth + 1);
    if (!inner)
        return nullptr;
    if (inner->objectName().isEmpty())
        inner->setObjectName(placeholder->objectName());
    if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
        // A stack shows only its current page; the replacement takes the
        // placeholder's place and, when it was current, its visibility.
        const int index = stack->indexOf(placeholder);
        const bool current = stack->currentIndex() == index;
        // Inserting at the placeholder's index pushes the placeholder one place on, so removing it
        // afterwards leaves the replacement at that index.
        stack->insertWidget(index, inner);
        stack->removeWidget(placeholder);
        if (current)
            stack->setCurrentIndex(index);
        delete placeholder;
        return inner;
    }
    if (parent && parent->layout()) {
        // The layout item that replaceWidget returns is the caller's to delete; without a layout
        // the replacement just takes the placeholder's geometry.
        delete parent->layout()->replaceWidget(placeholder, inner);
    } else {
        inner->setGeometry(placeholder->geometry());
    }
    // A placeholder hidden on purpose keeps its replacement hidden; otherwise the replacement is
    // shown when its parent is already visible, since a child added to a shown parent stays hidden
    // until it is shown.
    if (placeholder->isHidden() && placeholder->testAttribute(Qt::WA_WState_ExplicitShowHide))
        inner->hide();
    else if (parent && parent->isVisible())
        inner->show();
    delete placeholder;
    return inner;
}

} // namespace vantorix::ui
