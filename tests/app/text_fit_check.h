/*
 * Checks a window for text that is cut off and for controls that cover one another.
 * TextFitCheck::problems walks every visible widget in root's window. It measures the text each
 * label, key button, check box, radio button, push button, combo box or tab shows against the room
 * the widget's style gives it, and compares each pair of sibling controls for overlapping
 * geometry. Each finding is a line of text naming the widget by its path of object names, so an
 * empty list means all fits. Measurements use each widget's own font and style, so results follow
 * the loaded language and the window's scale.
 */
#pragma once

// Finds texts a window shows cut, and controls that cover one another.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextDocumentFragment>

#include "ui/controls/device_key_button_ui.h"

namespace vantorix::testing {

// The widget's place for the report: its names up to the window.
inline QString widgetPath(const QWidget* widget)
{
    // Walks up through parents and stops at the first window, skipping unnamed widgets: a window
    // "main" holding an unnamed frame that holds "ok" gives "main/ok".
    QStringList names;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty())
            names.prepend(w->objectName());
        if (w->isWindow())
            break;
    }
    return names.join(QLatin1Char('/'));
}

// The text as drawn: markup and mnemonic marks taken out.
inline QString plainText(const QString& text, bool rich)
{
    // Rich text is parsed as HTML so only the visible characters are measured.
    QString plain = rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    // "&&" is a literal ampersand and a single "&" marks a mnemonic; the \x01 placeholder keeps
    // the literal ones, so "Save && &Quit" becomes "Save & Quit".
    if (!rich)
        plain.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return plain;
}

class TextFitCheck {
public:
    // Every visible control under `root` (and `root` itself).
    QStringList problems(QWidget* root)
    {
        // Each call starts from an empty list, so one checker can be reused.
        m_problems.clear();
        // findChildren searches the whole tree, so it also returns widgets that belong to child
        // windows.
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* widget : widgets) {
            // Hidden widgets and widgets of other windows, such as dialogs parented under root,
            // are skipped.
            if (!widget->isVisible() || widget->window() != root->window())
                continue;
            checkText(widget);
            checkSiblings(widget);
        }
        return m_problems;
    }

private:
    void report(const QWidget* widget, const QString& text, QSize needed, QRect room)
    {
        // Gives lines such as: main/ok (QPushButton) "OK": needs 40x16, has 30x16.
        m_problems << QStringLiteral("%1 (%2) \"%3\": needs %4x%5, has %6x%7")
                          .arg(widgetPath(widget), QLatin1String(widget->metaObject()->className()), text)
                          .arg(needed.width())
                          .arg(needed.height())
                          .arg(room.width())
                          .arg(room.height());
    }

    void expectFits(const QWidget* widget, const QString& text, QSize needed, QRect room)
    {
        // Too wide or too tall alone is enough to report.
        if (needed.width() > room.width() || needed.height() > room.height())
            report(widget, text, needed, room);
    }

    void checkText(QWidget* widget)
    {
        const QFontMetrics metrics(widget->font());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // An empty label or one showing a pixmap has no text to check.
            if (label->text().isEmpty() || !label->pixmap().isNull())
                return;
            // AutoText counts as rich whenever Qt::mightBeRichText says so.
            const bool rich = label->textFormat() == Qt::RichText
                              || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            const QString text = plainText(label->text(), rich);
            QRect room = label->contentsRect();
            const int margin = label->margin();
            // The margin comes off every side and the indent off the left: a 100x20 label with
            // margin 2 and indent 5 leaves 91x16.
            room.adjust(margin, margin, -margin, -margin);
            if (label->indent() > 0)
                room.adjust(label->indent(), 0, 0, 0);
            // With word wrap the text is laid out in the room's width with a height of 1 << 20, so
            // only its height can exceed the room; otherwise it is measured as one line.
            const QSize needed = label->wordWrap()
                                     ? metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text).size()
                                     : metrics.size(0, text);
            expectFits(label, text, needed, room);
        } else if (auto* key = qobject_cast<ui::CDeviceKeyButtonUI*>(widget)) {
            // The key button is tested before QPushButton, so a key button that is also a push
            // button is measured by its shown legend.
            checkButton(key, key->shownLegend(), QStyle::SE_PushButtonContents);
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            checkButton(check, check->text(), QStyle::SE_CheckBoxContents);
        } else if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            checkButton(radio, radio->text(), QStyle::SE_RadioButtonContents);
        } else if (auto* push = qobject_cast<QPushButton*>(widget)) {
            checkButton(push, push->text(), QStyle::SE_PushButtonContents);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            checkCombo(combo);
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            // A tab keeps the style's space beside its text.
            const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs) / 2;
            for (int tab = 0; tab < tabs->count(); ++tab)
                if (tabs->isTabVisible(tab)) {
                    const QString text = plainText(tabs->tabText(tab), false);
                    expectFits(tabs, text, metrics.size(Qt::TextShowMnemonic, text),
                               tabs->tabRect(tab).adjusted(space, 0, -space, 0));
                }
        }
    }

    void checkButton(QAbstractButton* button, const QString& shown, QStyle::SubElement contents)
    {
        if (shown.isEmpty())
            return;
        // The option is filled as the button paints itself, so the style returns the same contents
        // rectangle it draws into.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = shown;
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            // Flat and default buttons are passed on, since the style may size their contents
            // differently.
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
            if (push->autoDefault() || push->isDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        const QRect room = button->style()->subElementRect(contents, &option, button);
        const QString text = plainText(shown, false);
        QSize needed = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, text);
        // An icon adds its width plus a 4 px gap in front of the text.
        if (!option.icon.isNull())
            needed.rwidth() += option.iconSize.width() + 4;
        expectFits(button, text, needed, room);
    }

    void checkCombo(QComboBox* combo)
    {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.currentText = combo->currentText();
        // The room is the edit field, where the current item is drawn.
        const QRect room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const QFontMetrics metrics(combo->font());
        // Every item is shown there once chosen.
        for (int item = 0; item < combo->count(); ++item) {
            const QString text = combo->itemText(item);
            QSize needed = metrics.size(0, text);
            if (!combo->itemIcon(item).isNull())
                needed.rwidth() += combo->iconSize().width() + 4;
            expectFits(combo, text, needed, room);
        }
    }

    static bool isControl(const QWidget* widget)
    {
        // A label counts as a control only while it has text; other widgets count only if they are
        // one of the listed kinds.
        if (auto* label = qobject_cast<const QLabel*>(widget))
            return !label->text().isEmpty();
        return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)
               || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
               || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QAbstractItemView*>(widget)
               || qobject_cast<const QProgressBar*>(widget);
    }

    // Controls of one parent that cover one another (each pair once).
    void checkSiblings(QWidget* widget)
    {
        if (!isControl(widget) || !widget->parentWidget())
            return;
        // children() also holds objects that are not widgets, hence the cast and the null check.
        const QObjectList& siblings = widget->parentWidget()->children();
        // Only siblings after this one are compared, so each pair is reported once.
        for (qsizetype n = siblings.indexOf(widget) + 1; n < siblings.size(); ++n) {
            auto* other = qobject_cast<QWidget*>(siblings[n]);
            if (!other || other->isWindow() || !other->isVisible() || !isControl(other))
                continue;
            // Both geometries are in the parent's coordinates, so the overlap reported is too.
            const QRect common = widget->geometry().intersected(other->geometry());
            if (!common.isEmpty())
                m_problems << QStringLiteral("%1 and %2 overlap at %3,%4 %5x%6")
                                  .arg(widgetPath(widget), widgetPath(other))
                                  .arg(common.x())
                                  .arg(common.y())
                                  .arg(common.width())
                                  .arg(common.height());
        }
    }

    QStringList m_problems;
};

} // namespace vantorix::testing
