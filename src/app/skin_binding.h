#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/kit/skin_backdrop.h"
#include "ui/kit/skin_observer.h"
#include "ui/windows/skin_frame.h"

namespace vantorix::ui {
class Skin;
}

namespace vantorix::app {

class CMainWnd;

// The main window's skin: "skinbtn" opens the skin frame under the button,
// and the window's root takes every background broadcast to the skin
// observer. The background chosen last comes back at start; one that can no
// longer be read gives way to the default.
class SkinBinding : public QObject, public ui::ReceiverImpl {
    Q_OBJECT
public:
    static constexpr char kTranslucentStyleFile[] = "skin_background.qss";

    SkinBinding(CMainWnd& window, const ui::Skin& skin, ui::ObserverImpl& observer = ui::ObserverImpl::instance());
    ~SkinBinding() override;

    // Opens the frame under "skinbtn"; closes it when it is open already.
    void openSkinFrame();
    ui::CSkinFrame* skinFrame() const { return m_frame; }
    // How the frame asks for a picture file; tests give their own.
    void setPictureChooser(ui::SkinPictureChooser chooser) { m_chooser = std::move(chooser); }

    // Null when the window has no "root".
    ui::SkinBackdrop* backdrop() const { return m_backdrop; }

    void Receive(ui::SkinChangedParam param) override;

private:
    void apply(const ui::SkinChangedParam& param);

    CMainWnd& m_window;
    const ui::Skin& m_skin;
    ui::ObserverImpl& m_observer;
    QPointer<QWidget> m_root;
    QPointer<ui::SkinBackdrop> m_backdrop;
    QPointer<ui::CSkinFrame> m_frame;
    ui::SkinPictureChooser m_chooser;
    QString m_translucentStyle;
    std::unique_ptr<ui::SkinReceiverRegistration> m_registration;
};

} // namespace vantorix::app
