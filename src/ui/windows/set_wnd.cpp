/*
 * Runs the settings window: the update page buttons are routed to an UpdatePageView the window
 * owns, beside a language list and a battery notice check. The language row stays hidden until
 * setLanguages gives it keys. The user's pick emits languageChosen, and captions are re-read when
 * the text resources change language. The battery notice flag is read from and written to
 * m_settingsFile through SettingsStore. The update work starts on the first show and is stopped by
 * the close button, by reject and by a close event.
 */
#include "set_wnd.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>

#include "devices/battery_notices.h"
#include "platform/settings_store.h"

#include "ui/kit/find_control.h"
#include "ui/kit/notification.h"
#include "ui/kit/skin.h"

namespace vantorix::ui {
namespace {

const QString kLanguageList = QStringLiteral("Language_combox_info");
const QString kBatteryNoticeCheck = QStringLiteral("battery_notice_check");
// The language row and the line under it.
const QString kLanguageParts[] = {QStringLiteral("language_layout"), QStringLiteral("set_divider")};

} // namespace

CSetWnd::CSetWnd(const Skin& skin, UpdateEnvironment environment, QWidget* owner)
    : SkinDialog(skin, QLatin1String(kLayoutFile), QStringLiteral("SetWnd"), owner),
      m_settingsFile(environment.settingsFile),
      m_updates(std::make_unique<UpdatePageView>(skin, this, std::move(environment)))
{
    resize(kWidth + 2, kHeight + 2);
    const QString click = QLatin1String(notify::kClick);
    routes()
        .on(click, QStringLiteral("closebtn"), [this](const Notification&) { tryClose(); })
        .on(click, QStringLiteral("minbtn"), [this](const Notification&) { showMinimized(); })
        .on(click, QStringLiteral("update_allow_btn"), [this](const Notification&) { m_updates->allow(); })
        .on(click, QStringLiteral("update_deny_btn"), [this](const Notification&) { m_updates->deny(); })
        .on(click, QStringLiteral("update_fw_and_ap"), [this](const Notification&) { m_updates->showList(); })
        .on(click, QStringLiteral("update_OK_btn"), [this](const Notification&) { m_updates->confirm(); })
        .on(click, QStringLiteral("update_cancel_btn"), [this](const Notification&) { m_updates->cancel(); })
        .on(click, QStringLiteral("update_server_save_btn"), [this](const Notification&) { m_updates->saveServer(); })
        .on(QLatin1String(notify::kItemSelect), kLanguageList,
            [this](const Notification& n) { chooseLanguage(static_cast<int>(n.wParam)); })
        .on(QLatin1String(notify::kSelectChanged), kBatteryNoticeCheck,
            [this](const Notification& n) { chooseBatteryNotices(n.wParam != 0); });
    // Shows the stored flag at construction, before the window is first shown.
    showBatteryNotices();
    connect(&skin.texts(), &TextResources::languageChanged, this, &CSetWnd::showLanguageCaptions);
    // No empty list: the row shows once the owner has given the languages.
    showLanguageRow(false);
}

CSetWnd::~CSetWnd() = default;

void CSetWnd::setLanguages(const QStringList& captionKeys, int current)
{
    // The keys are kept so showLanguageCaptions can re-translate the same items later.
    m_languageKeys = captionKeys;
    m_language = current;
    showLanguageRow(!captionKeys.isEmpty());
    auto* list = findControl<QComboBox>(this, kLanguageList);
    if (!list)
        return;
    // The list is rebuilt from scratch, with each caption looked up in the current language.
    list->clear();
    for (const QString& key : captionKeys)
        list->addItem(skin().texts().text(key));
    // Programmatic selection raises no "itemselect": only the user's pick does.
    list->setCurrentIndex(current);
}

void CSetWnd::showLanguageRow(bool show)
{
    for (const QString& name : kLanguageParts)
        if (QWidget* part = findControl(this, name))
            part->setVisible(show);
}

void CSetWnd::showBatteryNotices()
{
    // value_or(true) shows the check on when the flag has no stored value.
    if (auto* check = findControl<QCheckBox>(this, kBatteryNoticeCheck))
        check->setChecked(SettingsStore(m_settingsFile)
                              .flag(BatteryNotices::kSettingSection, BatteryNotices::kSettingKey)
                              .value_or(true));
}

void CSetWnd::chooseBatteryNotices(bool on)
{
    // A setting that could not be kept is not shown as kept.
    if (!SettingsStore(m_settingsFile).setFlag(BatteryNotices::kSettingSection, BatteryNotices::kSettingKey, on))
        showBatteryNotices();
}

void CSetWnd::showLanguageCaptions()
{
    auto* list = findControl<QComboBox>(this, kLanguageList);
    if (!list)
        return;
    // Bounded by both sizes, so a list and a key list of different lengths are never indexed past
    // either end.
    for (int i = 0; i < m_languageKeys.size() && i < list->count(); ++i)
        list->setItemText(i, skin().texts().text(m_languageKeys[i]));
}

void CSetWnd::chooseLanguage(int index)
{
    // Re-picking the current language or a negative index emits nothing, so languageChosen fires
    // only on a real change.
    if (index == m_language || index < 0)
        return;
    m_language = index;
    Q_EMIT languageChosen(index);
}

void CSetWnd::showEvent(QShowEvent* event)
{
    SkinDialog::showEvent(event);
    // The first showing is the window's start: the check begins once.
    if (!m_started) {
        m_started = true;
        m_updates->start();
    }
}

void CSetWnd::tryClose()
{
    // Stops the update work before done hides the window.
    m_updates->stop();
    done(0);
}

void CSetWnd::reject()
{
    // Escape reaches reject, so it takes the same path as the close button and stops the updates.
    tryClose();
}

void CSetWnd::closeEvent(QCloseEvent* event)
{
    // Covers a close that does not pass through tryClose, such as one from the window manager.
    m_updates->stop();
    SkinDialog::closeEvent(event);
}

} // namespace vantorix::ui
