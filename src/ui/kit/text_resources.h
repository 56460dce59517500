#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace vantorix::ui {

// Whether a text handed to a control is a language key or finished text.
enum class TextIs { Key, Finished };

// The language texts of the skin: files "lan_*.xml" in the skin folder,
//
//     <Language>
//       <Text key="message_text_7" value="Saving to the device failed."/>
//     </Language>
//
// A control shows a language text when its dynamic property "textKey" holds
// the key (set it in the layout, or with setText(..., TextIs::Key)). Tracked
// windows are translated again whenever another language is loaded. A key
// without a text shows as itself.
class TextResources : public QObject {
    Q_OBJECT
public:
    static constexpr char kKeyProperty[] = "textKey";
    // The same for a control's tool tip.
    static constexpr char kToolTipKeyProperty[] = "toolTipKey";

    explicit TextResources(const QString& skinFolder, QObject* parent = nullptr);

    // Loads a language file of the skin folder. A file that cannot be used
    // (refused name, missing, not a language file) changes nothing and
    // returns false.
    bool load(const QString& fileName);

    // The file of the current language; empty before the first load.
    QString language() const { return m_language; }

    bool contains(const QString& key) const { return m_texts.contains(key); }
    QString text(const QString& key) const;

    // Shows `text` in the widget: with TextIs::Key the current language's
    // text for that key (and again after each language change), with
    // TextIs::Finished the text as given.
    void setText(QWidget* widget, const QString& text, TextIs textIs) const;

    // Shows the language text of every keyed widget in the tree.
    void translate(QWidget* root) const;

    // translate() now and after every language change, while the root lives.
    void track(QWidget* root);

    // The text a widget shows, whatever its kind (label, button, edit).
    static QString shownText(const QWidget* widget);
    static void showText(QWidget* widget, const QString& text);

Q_SIGNALS:
    void languageChanged();

private:
    QString m_folder;
    QString m_language;
    QHash<QString, QString> m_texts;
    QList<QPointer<QWidget>> m_tracked;
};

} // namespace vantorix::ui
