/*
 * Builds one update row from its layout and fills it from a model row. Each control is looked up
 * by name and held in a QPointer, and every use checks it, so a layout that lacks a control still
 * works. Ticking the box emits checkToggled with the row's index. showRow looks up the row's
 * status code to pick the status text, to decide whether the progress or the done mark shows, and
 * to choose the text tone.
 */
#include "update_info_list_item_ui.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"

namespace vantorix::ui {

namespace {

// name() gives "#RRGGBB", so the alpha of these colours is dropped.
QString colourName(unsigned argb)
{
    return QColor::fromRgba(argb).name();
}

// The text colours of a row's tone; the plain tone keeps the skin's.
QString toneStyle(UpdateRowColours colours)
{
    switch (colours) {
    case UpdateRowColours::Blue:
        return QStringLiteral("QCheckBox, QLabel { color: %1; } QCheckBox:checked { color: %2; }")
            .arg(colourName(kUpdateBlueText), colourName(kUpdateBlueSelectedText));
    case UpdateRowColours::Grey:
        return QStringLiteral("QCheckBox:disabled, QLabel:disabled, QLabel { color: %1; }")
            .arg(colourName(kUpdateGreyDisabledText));
    // The Plain tone returns an empty sheet, so a row that turns plain loses the tone it had
    // before.
    case UpdateRowColours::Plain:
        break;
    }
    return QString();
}

} // namespace

CUpdateInfoListItemUI::CUpdateInfoListItemUI(const Skin& skin, int index, QWidget* parent)
    : QWidget(parent), m_skin(skin), m_index(index)
{
    setObjectName(QStringLiteral("update_item_%1").arg(index));
    setFixedHeight(kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (QWidget* content = skin.loadLayout(QString::fromLatin1(kLayoutFile), this))
        layout->addWidget(content);
    m_check = findControl<QCheckBox>(this, QStringLiteral("check_name_select"));
    m_oldRev = findControl<QLabel>(this, QStringLiteral("OldRev"));
    m_updateRev = findControl<QLabel>(this, QStringLiteral("updateRev"));
    m_status = findControl<QLabel>(this, QStringLiteral("update_status_text"));
    m_progressValue = findControl<QLabel>(this, QStringLiteral("update_progress_value"));
    m_progress = findControl<QProgressBar>(this, QStringLiteral("update_status_ing"));
    m_done = findControl<QWidget>(this, QStringLiteral("update_status_ok"));
    if (m_check)
        connect(m_check, &QCheckBox::toggled, this, [this](bool checked) { Q_EMIT checkToggled(m_index, checked); });
}

void CUpdateInfoListItemUI::showRow(const UpdateListRow& row)
{
    // When the code has no status, the status text keeps its last text, the progress and the done
    // mark are hidden, and the tone is plain.
    const auto status = UpdateRowStatus(row.status);
    if (m_check) {
        // Without the blocker, setting the box would emit checkToggled, and the page would write
        // the tick back to its list and repaint every row.
        const QSignalBlocker quiet(m_check);
        m_check->setText(QString::fromStdString(row.name));
        m_check->setChecked(row.checked);
        m_check->setEnabled(row.checkEnabled);
    }
    if (m_oldRev)
        m_oldRev->setText(QString::fromStdString(row.versionInUse));
    if (m_updateRev) {
        m_updateRev->setText(QString::fromStdString(row.offeredVersion));
        m_updateRev->setVisible(!row.offeredVersion.empty());
    }
    if (m_status && status)
        m_skin.texts().setText(m_status, QString::fromLatin1(status->textKey.data(), status->textKey.size()),
                               TextIs::Key);
    const bool progressShown = status && status->progressShown;
    if (m_progress) {
        m_progress->setVisible(progressShown);
        m_progress->setValue(row.progress);
    }
    if (m_progressValue) {
        m_progressValue->setVisible(progressShown);
        // Example: progress 42 shows "42%".
        m_progressValue->setText(QString::number(row.progress) + QLatin1Char('%'));
    }
    if (m_done)
        m_done->setVisible(status && status->doneMark);
    setStyleSheet(toneStyle(status ? status->colours : UpdateRowColours::Plain));
}

} // namespace vantorix::ui
