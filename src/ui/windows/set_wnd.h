#pragma once

#include <memory>

#include "ui/kit/skin_dialog.h"
#include "update_page_view.h"

namespace vantorix::ui {

// The settings window, built from the skin layout "setwnd.ui" (630 x 500):
// its update page (UpdatePageView) and the caption buttons "closebtn" and
// "minbtn". The check starts when the window is first shown. It refuses to
// close while an update row is waiting, downloading or installing; closing
// ends a check under way. Its result is always 0.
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

    void setDpi(int dpi) { SkinDialog::setDpi(dpi, kDpiErrorLine); }

    // Closes the window unless an update is under way; false when refused.
    bool tryClose();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<UpdatePageView> m_updates;
    bool m_started = false;
};

} // namespace vantorix::ui
