/*
 * Drives a panel of named child buttons, looking each one up by name on every call.
 * SetMagicEnabled sets the switch and enables the option group, IsMagicEnabled reads the switch,
 * and SetMagicOption clears all four voices before checking one. Every change goes through
 * SetCheckedQuietly.
 */
#include "magic_control_ui.h"

#include <QAbstractButton>

#include "ui/kit/checked_state.h"
#include "ui/kit/find_control.h"

namespace vantorix::ui {
namespace {

const QString kEnableOption = QStringLiteral("magic_enable_option");
const QString kOptionLayout = QStringLiteral("magic_option_layout");
const QString kOptionPrefix = QStringLiteral("magic_option_");

} // namespace

CMagicControlUI::CMagicControlUI(QWidget* parent) : QWidget(parent) {}

QAbstractButton* CMagicControlUI::option(int n) const
{
    return findControl<QAbstractButton>(this, kOptionPrefix + QString::number(n));
}

void CMagicControlUI::SetMagicEnabled(bool enabled)
{
    // A missing switch is skipped, but the group is still enabled or disabled to match the
    // argument.
    SetCheckedQuietly(findControl<QAbstractButton>(this, kEnableOption), enabled);
    if (QWidget* group = findControl<QWidget>(this, kOptionLayout))
        group->setEnabled(enabled);
}

bool CMagicControlUI::IsMagicEnabled() const
{
    const QAbstractButton* enable = findControl<QAbstractButton>(this, kEnableOption);
    return enable && enable->isChecked();
}

void CMagicControlUI::SetMagicOption(int n)
{
    // Clearing every voice first means an out-of-range n such as 0 or 5 leaves none checked, which
    // SetCheckedQuietly can do even in an exclusive group.
    for (int k = 1; k <= kOptionCount; ++k)
        SetCheckedQuietly(option(k), false);
    if (n >= 1 && n <= kOptionCount)
        SetCheckedQuietly(option(n), true);
}

} // namespace vantorix::ui
