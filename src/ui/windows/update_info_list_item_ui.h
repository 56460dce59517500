#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include "online/update_list.h"

namespace vantorix::ui {

class Skin;

// One row of the update list, built from the skin layout
// "device_Update_list_item.ui": the tick box "check_name_select" with the
// name, "OldRev", "updateRev" (hidden when empty), "update_status_text",
// the progress "update_progress_value" / "update_status_ing" and the done
// mark "update_status_ok". It shows a model row; ticking is reported with
// checkToggled and applied by the page.
class CUpdateInfoListItemUI : public QWidget {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "XML/CustomControlXML/device_Update_list_item.ui";
    static constexpr int kHeight = 50;

    CUpdateInfoListItemUI(const Skin& skin, int index, QWidget* parent = nullptr);

    void showRow(const UpdateListRow& row);

    int index() const { return m_index; }
    QCheckBox* checkBox() const { return m_check; }
    QLabel* statusLabel() const { return m_status; }

Q_SIGNALS:
    void checkToggled(int index, bool checked);

private:
    const Skin& m_skin;
    int m_index;
    QPointer<QCheckBox> m_check;
    QPointer<QLabel> m_oldRev;
    QPointer<QLabel> m_updateRev;
    QPointer<QLabel> m_status;
    QPointer<QLabel> m_progressValue;
    QPointer<QProgressBar> m_progress;
    QPointer<QWidget> m_done;
};

} // namespace vantorix::ui
