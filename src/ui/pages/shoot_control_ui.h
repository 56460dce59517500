#pragma once

#include <array>
#include <functional>

#include <QObject>
#include <QString>
#include <QWidget>

#include "macros/recoil_pattern.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace vantorix {
class CQuillonMouseDevice;
}

namespace vantorix::ui {

class DevicePageView;
class Skin;

// The file dialogs of the recoil panel; tests give their own. An empty
// answer means the user cancelled.
struct ShootFileDialogs {
    std::function<QString()> chooseImport;
    std::function<QString()> chooseExport;
};

// The mouse page's recoil panel ("ShootControlItem"): four guns of thirty
// bullets. Each bullet's distances and delay reach the gun's file as soon as
// an edit is left; "save" writes all four patterns to the mouse.
class CShootControlUI : public QObject {
    Q_OBJECT
public:
    CShootControlUI(DevicePageView& page, const Skin& skin);

    void setFileDialogs(ShootFileDialogs dialogs) { m_dialogs = std::move(dialogs); }

    void SelectGun(int gun);
    void SelectBullet(int bullet);
    void ShowBullet();
    void SaveBullet();
    void ResetGun();
    void ImportGun();
    void ExportGun();
    // The patterns go to the mouse, off the window's thread.
    void UploadRecoil();

    int selectedGun() const { return m_gun; }
    int selectedBullet() const { return m_bullet; }
    const RecoilPatterns& patterns() const { return m_patterns; }

private:
    void findControls();
    void makeBulletOptions();
    void connectInput();
    void followDeviceFolders();
    void showKeyPage(int index);
    void showDirection(QCheckBox* box, const char* onKey, const char* offKey);
    void tellFailure(const std::string& reason);
    ShootFileDialogs desktopDialogs();

    DevicePageView& m_page;
    const Skin& m_skin;
    CQuillonMouseDevice& m_mouse;
    RecoilPatterns m_patterns;
    ShootFileDialogs m_dialogs;
    int m_gun = 0;
    int m_bullet = 0;

    std::array<QAbstractButton*, kRecoilGuns> m_guns{};
    std::array<QAbstractButton*, kRecoilBullets> m_bullets{};
    QStackedWidget* m_display = nullptr;
    QLabel* m_index = nullptr;
    QLineEdit* m_sideways = nullptr;
    QLineEdit* m_vertical = nullptr;
    QLineEdit* m_delay = nullptr;
    QCheckBox* m_left = nullptr;
    QCheckBox* m_up = nullptr;
};

} // namespace vantorix::ui
