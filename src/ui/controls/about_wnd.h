#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

#include "ui/kit/skin_dialog.h"

namespace vantorix::ui {

// The about window, built from the skin layout "aboutwnd.ui": the program's
// version line "software_ver_label" (the language text of
// "software_rev_text" followed by the version), the hidden "text_test" label
// that translates the key, and the caption buttons "closebtn", "minbtn",
// "maxbtn", "restorebtn" (and "menubtn", "homepage_btn" when a skin has them;
// they do nothing). Its result is always 0.
class CAboutWnd : public SkinDialog {
    Q_OBJECT
public:
    static constexpr char kLayoutFile[] = "aboutwnd.ui";
    static constexpr char kVersionKey[] = "software_rev_text";
    static constexpr char kDpiErrorLine[] = "ABOUT_WND DPI SET ERROR";

    CAboutWnd(const Skin& skin, const QString& version, QWidget* owner = nullptr);

    void SetVersionText(const QString& version);
    QString versionLine() const;

    void setDpi(int dpi) { SkinDialog::setDpi(dpi, kDpiErrorLine); }

private:
    QString m_version;
    QPointer<QLabel> m_versionLabel;
    QPointer<QLabel> m_textTest;
};

} // namespace vantorix::ui
