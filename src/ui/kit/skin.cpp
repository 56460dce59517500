/*
 * Holds one skin folder's control classes, language texts and style sheet, plus a process-wide
 * pointer to the skin in use.
 */
#include "skin.h"

#include <QDir>
#include <QWidget>

#include "platform/folders.h"
#include "skin_loader.h"
#include "ui/kit/file_bytes.h"
#include "svg_image.h"

namespace vantorix::ui {
namespace {

Skin* g_current = nullptr; // UI thread only

} // namespace

// The folder is made absolute before the texts and the "skin" search path take it; setting the
// search path replaces the one any earlier Skin installed.
Skin::Skin(const QString& folder) : m_folder(QDir(folder).absolutePath()), m_texts(m_folder)
{
    QDir::setSearchPaths(QLatin1String(kSearchPrefix), {m_folder});
    // The kit's own general-purpose controls; the program adds its classes.
    m_controls.add<SvgImage>(QStringLiteral("SvgImage"));
}

QWidget* Skin::loadLayout(const QString& fileName, QWidget* parent, QStringList* errors) const
{
    // A fresh loader per call, so `errors` receives only this load's problems, replacing what it
    // held.
    SkinLoader loader(m_folder, m_controls);
    QWidget* root = loader.loadLayout(fileName, parent);
    if (errors)
        *errors = loader.errors();
    if (root)
        m_texts.track(root);
    return root;
}

QString Skin::styleSheet() const
{
    return QString::fromUtf8(
        ReadFileBytes(QDir(m_folder).filePath(QLatin1String(kStyleSheetFile)), kMaxSkinTextBytes).value_or(QByteArray()));
}

Skin* Skin::current()
{
    return g_current;
}

void Skin::setCurrent(Skin* skin)
{
    // Only stores the pointer; the caller keeps ownership and must clear it before the skin is
    // destroyed.
    g_current = skin;
}

QString Skin::defaultFolder()
{
    return QString::fromStdString(SkinFolder().string());
}

} // namespace vantorix::ui
