#pragma once

#include <filesystem>
#include <memory>

#include <QStringList>

#include "ui/kit/skin_dialog.h"
#include "update_page_view.h"

namespace vantorix::ui {

// The settings window, built from the skin layout "setwnd.ui" (630 x 500):
// the language list "Language_combox_info", its update page
// (UpdatePageView) and the caption buttons "closebtn" and "minbtn". A pick
// in the language list is handed to the owner (languageChosen), which
// applies it. The check starts when the window is first shown; closing
// ends a check under way. Its result is always 0. The check box
// "battery_notice_check" shows and keeps the battery notices setting.
class CSetWnd : public SkinDialog {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "setwnd.ui";
    static constexpr char kDpiErrorLine[] = "SET_WND DPI SET ERROR";
    static constexpr int kWidth = 630;
    static constexpr int kHeight = 500;

    CSetWnd(const Skin& skin, UpdateEnvironment environment, QWidget* owner = nullptr);
    ~CSetWnd() override;

    UpdatePageView& updatePage() { return *m_updates; }

    // Fills the language list: one item per language, its caption the
    // language text of `captionKeys[i]` (in the language shown, and again
    // after each change); `current` is selected without a notification.
    // The language row is hidden until the list has an item.
    void setLanguages(const QStringList& captionKeys, int current);
    int languageIndex() const { return m_language; }

    void setDpi(int dpi) { SkinDialog::setDpi(dpi, kDpiErrorLine); }

    // Closes the window, ending a check under way.
    void tryClose();

    void reject() override;

Q_SIGNALS:
    // The user picked another language in the list; the owner applies it.
    void languageChosen(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseLanguage(int index);
    void showLanguageCaptions();
    void showLanguageRow(bool show);
    void showBatteryNotices();
    void chooseBatteryNotices(bool on);

    std::filesystem::path m_settingsFile;
    std::unique_ptr<UpdatePageView> m_updates;
    QStringList m_languageKeys;
    int m_language = -1;
    bool m_started = false;
};

} // namespace vantorix::ui
