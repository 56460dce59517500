/*
 * Reads a skin's language file into a table from keys to texts and writes those texts into
 * widgets. load() replaces the table only when the whole file reads cleanly; it then translates
 * every tracked root again and emits languageChanged. Widgets name the text they want through the
 * textKey and toolTipKey properties, which translate() reads. showText() and shownText() hide the
 * difference between labels, buttons, edits and group boxes.
 */
#include "text_resources.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <QXmlStreamReader>

#include "skin_path.h"
#include "ui/kit/file_bytes.h"

namespace vantorix::ui {
namespace {

constexpr char kRootElement[] = "Language";
constexpr char kTextElement[] = "Text";

std::optional<QHash<QString, QString>> readLanguageFile(const QString& path)
{
    const std::optional<QByteArray> bytes = ReadFileBytes(path, kMaxSkinTextBytes);
    if (!bytes)
        return std::nullopt;
    QXmlStreamReader xml(*bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String(kRootElement))
        return std::nullopt;
    QHash<QString, QString> texts;
    // Only the root's direct children are read; skipCurrentElement passes over anything nested and
    // over elements other than Text.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String(kTextElement)) {
            const QXmlStreamAttributes attributes = xml.attributes();
            const QString key = attributes.value(QLatin1String("key")).toString();
            // A Text without a key is ignored; a missing value gives an empty text, and for a
            // repeated key the last one wins.
            if (!key.isEmpty())
                texts.insert(key, attributes.value(QLatin1String("value")).toString());
        }
        xml.skipCurrentElement();
    }
    // Any XML error refuses the whole file, so a half-read language never replaces the current
    // one.
    if (xml.hasError())
        return std::nullopt;
    return texts;
}

} // namespace

TextResources::TextResources(const QString& skinFolder, QObject* parent) : QObject(parent), m_folder(skinFolder) {}

bool TextResources::load(const QString& fileName)
{
    const std::optional<QString> path = FindInSkinFolder(m_folder, fileName);
    if (!path)
        return false;
    std::optional<QHash<QString, QString>> texts = readLanguageFile(*path);
    if (!texts)
        return false;
    m_texts = std::move(*texts);
    m_language = fileName;
    // Roots destroyed since they were tracked read as null through their QPointer and are dropped
    // first.
    m_tracked.removeAll(nullptr);
    for (const QPointer<QWidget>& root : m_tracked)
        translate(root);
    Q_EMIT languageChanged();
    return true;
}

QString TextResources::text(const QString& key) const
{
    const auto found = m_texts.constFind(key);
    return found == m_texts.constEnd() ? key : *found;
}

void TextResources::setText(QWidget* widget, const QString& text, TextIs textIs) const
{
    if (!widget)
        return;
    if (textIs == TextIs::Key) {
        widget->setProperty(kKeyProperty, text);
        showText(widget, this->text(text));
    } else {
        // Clearing the key keeps a later language change from overwriting the finished text.
        widget->setProperty(kKeyProperty, QVariant());
        showText(widget, text);
    }
}

void TextResources::translate(QWidget* root) const
{
    if (!root)
        return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren does not include the root itself, so the root is added at the front.
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        const QString key = widget->property(kKeyProperty).toString();
        if (!key.isEmpty())
            showText(widget, text(key));
        const QString tipKey = widget->property(kToolTipKeyProperty).toString();
        if (!tipKey.isEmpty())
            widget->setToolTip(text(tipKey));
    }
}

void TextResources::track(QWidget* root)
{
    if (!root)
        return;
    translate(root);
    m_tracked.removeAll(nullptr);
    // Tracking the same root twice keeps a single entry.
    if (!m_tracked.contains(root))
        m_tracked.append(root);
}

QString TextResources::shownText(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return widget->property("text").toString();
}

void TextResources::showText(QWidget* widget, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
    else
        widget->setProperty("text", text);
}

} // namespace vantorix::ui
