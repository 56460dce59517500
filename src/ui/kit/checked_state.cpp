/*
 * Sets a button's checked state with the button's signals blocked. When unchecking, it also
 * switches off exclusivity on its group and on the button itself for the call, then restores both.
 */
#include "checked_state.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalBlocker>

namespace vantorix::ui {

void SetCheckedQuietly(QAbstractButton* button, bool checked)
{
    // A null or unchanged button returns early, so no group is touched.
    if (!button || button->isChecked() == checked)
        return;
    const QSignalBlocker blocker(button);
    QButtonGroup* group = button->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = button->autoExclusive();
    // Only unchecking needs this, because an exclusive group or an auto-exclusive button refuses
    // to clear its only checked member. Checking clears the others by itself.
    if (!checked) {
        if (groupExclusive)
            group->setExclusive(false);
        button->setAutoExclusive(false);
    }
    button->setChecked(checked);
    if (!checked) {
        button->setAutoExclusive(autoExclusive);
        if (groupExclusive)
            group->setExclusive(true);
    }
}

} // namespace vantorix::ui
