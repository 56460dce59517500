/*
 * Connects the mouse page's recoil-pattern controls to a RecoilPatterns store and to the device.
 * The constructor finds the gun buttons, bullet fields and stacked display, builds a grid of
 * bullet chips, wires their signals, makes sure the pattern files exist, and selects gun 0 and
 * bullet 0. The chosen gun and bullet live in m_gun and m_bullet. Each read or write of the store
 * first points it at the device's current folders, and each save is shown again from the store.
 * Saving also queues an upload through the page's write queue, and file failures open a notice
 * box.
 */
#include "shoot_control_ui.h"

#include <climits>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "devices/quillon_mouse_device.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_page_view.h"

namespace vantorix::ui {
namespace {

// Chips fill rows of six: bullet b goes to row b / 6, column b % 6, so bullet 7 sits in row 1,
// column 1.
constexpr int kBulletColumns = 6;
// Pages of the mouse's "device_key_function_switch".
constexpr int kKeysKeyPage = 1;
constexpr int kRecoilKeyPage = 2;
const QString kShootFilter = QStringLiteral("Shoot Files(*.shoot)");

// Text that is not a number reads as 0; a number too long for an int is
// held at its end, for the bullet's ranges to take.
int numberOf(const QLineEdit* edit)
{
    bool ok = false;
    const long long value = edit ? edit->text().trimmed().toLongLong(&ok) : 0;
    // For example, "12x" gives 0, "9999999999" gives 2147483647, and a missing box also gives 0.
    return ok ? static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)) : 0;
}

// Draws a gun's pattern as the path the pointer is pulled along, one dot a
// bullet, the selected one marked.
class RecoilPatternView final : public QWidget {
public:
    // `selected` is held by reference, so the view always draws the panel's current bullet; the
    // panel and its store must outlive the view.
    RecoilPatternView(const RecoilPatterns& patterns, int gun, const int& selected, QWidget* parent)
        : QWidget(parent), m_patterns(patterns), m_gun(gun), m_selected(selected)
    {
        setMinimumSize(130, 200);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(0x12, 0x15, 0x1c));
        // points[0] is the origin. Each bullet adds its step, with left and up becoming negative x
        // and y, so the path is the running sum of the steps.
        std::array<QPointF, kRecoilBullets + 1> points{};
        const std::array<RecoilBullet, kRecoilBullets> bullets = m_patterns.ShowGun(m_gun);
        for (int b = 0; b < kRecoilBullets; ++b) {
            const RecoilBullet& shot = bullets[b];
            const QPointF step((shot.left ? -1 : 1) * shot.sideways, (shot.up ? -1 : 1) * shot.vertical);
            points[b + 1] = points[b] + step;
        }
        // The bounds grow by a 1 by 1 box at every point, so a pattern that is a straight line
        // never has zero width or height.
        QRectF bounds(points[0], QSizeF(1, 1));
        for (const QPointF& p : points)
            bounds |= QRectF(p, QSizeF(1, 1));
        // One scale for both axes keeps the shape, and 12 pixels stay clear on each side. Bounds
        // of 20 by 100 in 130 by 200 give min(106 / 20, 176 / 100) = 1.76.
        const double scale = std::min((width() - 24) / bounds.width(), (height() - 24) / bounds.height());
        const auto place = [&](QPointF p) {
            // Each point is centred across the leftover width; down the view it starts at the top
            // margin.
            return QPointF(12 + (p.x() - bounds.left()) * scale + (width() - 24 - bounds.width() * scale) / 2,
                           12 + (p.y() - bounds.top()) * scale);
        };
        QPainterPath path(place(points[0]));
        for (int b = 1; b <= kRecoilBullets; ++b)
            path.lineTo(place(points[b]));
        painter.setPen(QPen(QColor(0x19, 0xd3, 0xff, 160), 2));
        painter.drawPath(path);
        for (int b = 1; b <= kRecoilBullets; ++b) {
            // Dot b stands for bullet b - 1, because points[0] is the starting point and not a
            // bullet.
            const bool selected = b - 1 == m_selected;
            painter.setBrush(selected ? QColor(0xff, 0xb0, 0x20) : QColor(0x5f, 0xe4, 0xff));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(place(points[b]), selected ? 5.0 : 3.0, selected ? 5.0 : 3.0);
        }
    }

private:
    const RecoilPatterns& m_patterns;
    int m_gun;
    const int& m_selected;
};

} // namespace

// m_mouse casts the page's device to CQuillonMouseDevice, so this panel must only be built on a
// page whose device is that type.
CShootControlUI::CShootControlUI(DevicePageView& page, const Skin& skin)
    : QObject(&page), m_page(page), m_skin(skin), m_mouse(static_cast<CQuillonMouseDevice&>(page.device())),
      m_patterns(page.device().dataFolder(), page.device().defaultDataFolder()), m_dialogs(desktopDialogs())
{
    findControls();
    makeBulletOptions();
    connectInput();
    // The files are ensured before the first SelectBullet, which reads the bullet from them.
    m_patterns.EnsureFiles();
    SelectGun(0);
    SelectBullet(0);
}

void CShootControlUI::findControls()
{
    for (int g = 0; g < kRecoilGuns; ++g)
        m_guns[g] = findControl<QAbstractButton>(&m_page, QStringLiteral("shoot_gun_op_%1").arg(g));
    m_display = findControl<QStackedWidget>(&m_page, QStringLiteral("shoot_image_display_switch"));
    m_index = findControl<QLabel>(&m_page, QStringLiteral("bullet_select_index"));
    m_sideways = findControl<QLineEdit>(&m_page, QStringLiteral("bullet_x_eidt"));
    m_vertical = findControl<QLineEdit>(&m_page, QStringLiteral("bullet_y_eidt"));
    m_delay = findControl<QLineEdit>(&m_page, QStringLiteral("bullet_delay_eidt"));
    m_left = findControl<QCheckBox>(&m_page, QStringLiteral("bullet_x_check"));
    m_up = findControl<QCheckBox>(&m_page, QStringLiteral("bullet_y_check"));
    // Each of the first kRecoilGuns display pages gets a view of its own gun, and all of them
    // share m_bullet. A page without a layout is given a vertical one.
    if (m_display)
        for (int g = 0; g < kRecoilGuns && g < m_display->count(); ++g) {
            QWidget* slot = m_display->widget(g);
            auto* layout = slot->layout() ? slot->layout() : new QVBoxLayout(slot);
            layout->addWidget(new RecoilPatternView(m_patterns, g, m_bullet, slot));
        }
}

void CShootControlUI::makeBulletOptions()
{
    QWidget* grid = findControl<QWidget>(&m_page, QStringLiteral("bullet_op_grid"));
    if (!grid)
        return;
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(4);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int b = 0; b < kRecoilBullets; ++b) {
        auto* option = new QPushButton(QString::number(b + 1), grid);
        option->setObjectName(QStringLiteral("bullet_op_%1").arg(b));
        option->setProperty("buttonRole", QStringLiteral("chip"));
        option->setCheckable(true);
        // The chips are auto-exclusive within the grid, and SelectBullet also sets their check
        // state when the arrows move the selection.
        option->setAutoExclusive(true);
        option->setMinimumWidth(36);
        layout->addWidget(option, b / kBulletColumns, b % kBulletColumns);
        m_bullets[b] = option;
    }
}

void CShootControlUI::connectInput()
{
    for (int g = 0; g < kRecoilGuns; ++g)
        if (m_guns[g])
            connect(m_guns[g], &QAbstractButton::clicked, this, [this, g] {
                // Switching gun keeps the bullet number and reloads its fields for the new gun.
                SelectGun(g);
                ShowBullet();
            });
    for (int b = 0; b < kRecoilBullets; ++b)
        if (m_bullets[b])
            connect(m_bullets[b], &QAbstractButton::clicked, this, [this, b] { SelectBullet(b); });
    const auto onClick = [this](const char* name, auto handler) {
        if (auto* button = findControl<QAbstractButton>(&m_page, QLatin1String(name)))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    // SelectBullet clamps the new number, so prev and next stop at the first and last bullet
    // instead of wrapping.
    onClick("bullet_selected_prev", [this] { SelectBullet(m_bullet - 1); });
    onClick("bullet_selected_next", [this] { SelectBullet(m_bullet + 1); });
    // The bullet as the page shows it is kept first: a number typed into a
    // box that still has the focus has not been left yet.
    onClick("shootdate_save_btn", [this] {
        SaveBullet();
        UploadRecoil();
    });
    // The patterns sit beside the key page: gun keys name them.
    onClick("shoot_open_btn", [this] { showKeyPage(kRecoilKeyPage); });
    onClick("shoot_back_btn", [this] { showKeyPage(kKeysKeyPage); });
    onClick("shootdate_reset_btn", [this] { ResetGun(); });
    onClick("shootdate_import_btn", [this] { ImportGun(); });
    onClick("shootdate_export_btn", [this] { ExportGun(); });
    if (m_left)
        connect(m_left, &QAbstractButton::clicked, this,
                [this] {
                    // The label is set first. SaveBullet then reads the box, stores the bullet and
                    // shows it again, which sets the label from the stored value.
                    showDirection(m_left, "mouse_move_to_left_text", "mouse_move_to_right_text");
                    SaveBullet();
                });
    if (m_up)
        connect(m_up, &QAbstractButton::clicked, this,
                [this] {
                    showDirection(m_up, "mouse_move_to_up_text", "mouse_move_to_down_text");
                    SaveBullet();
                });
    for (QLineEdit* edit : {m_sideways, m_vertical, m_delay})
        if (edit)
            connect(edit, &QLineEdit::editingFinished, this, [this] { SaveBullet(); });
}

void CShootControlUI::showKeyPage(int index)
{
    auto* pages = findControl<QStackedWidget>(&m_page, QStringLiteral("device_key_function_switch"));
    // An index past the stacked widget's pages changes nothing there, but the recoil index still
    // reloads the fields.
    if (pages && index < pages->count())
        pages->setCurrentIndex(index);
    if (index == kRecoilKeyPage)
        ShowBullet();
}

void CShootControlUI::showDirection(QCheckBox* box, const char* onKey, const char* offKey)
{
    // The label follows the box; the skin re-texts it by its key.
    const char* key = box->isChecked() ? onKey : offKey;
    box->setProperty("textKey", QLatin1String(key));
    box->setText(m_skin.texts().text(QLatin1String(key)));
}

void CShootControlUI::followDeviceFolders()
{
    // The device knows where its files are; the panel asks each time.
    m_patterns.setFolders(m_page.device().dataFolder(), m_page.device().defaultDataFolder());
}

void CShootControlUI::SelectGun(int gun)
{
    // A gun out of range is held to the first or the last.
    m_gun = std::clamp(gun, 0, kRecoilGuns - 1);
    for (int g = 0; g < kRecoilGuns; ++g)
        if (m_guns[g])
            m_guns[g]->setChecked(g == m_gun);
    if (m_display && m_gun < m_display->count())
        m_display->setCurrentIndex(m_gun);
}

void CShootControlUI::SelectBullet(int bullet)
{
    m_bullet = std::clamp(bullet, 0, kRecoilBullets - 1);
    for (int b = 0; b < kRecoilBullets; ++b)
        if (m_bullets[b])
            m_bullets[b]->setChecked(b == m_bullet);
    if (m_index)
        m_index->setText(QString::number(m_bullet + 1));
    ShowBullet();
}

void CShootControlUI::ShowBullet()
{
    // The bullet is read fresh from the store each time, so the fields, both boxes and the pattern
    // view agree with the file.
    followDeviceFolders();
    const RecoilBullet shot = m_patterns.ShowBullet(m_gun, m_bullet);
    if (m_sideways)
        m_sideways->setText(QString::number(shot.sideways));
    if (m_vertical)
        m_vertical->setText(QString::number(shot.vertical));
    if (m_delay)
        m_delay->setText(QString::number(shot.delay));
    if (m_left) {
        m_left->setChecked(shot.left);
        showDirection(m_left, "mouse_move_to_left_text", "mouse_move_to_right_text");
    }
    if (m_up) {
        m_up->setChecked(shot.up);
        showDirection(m_up, "mouse_move_to_up_text", "mouse_move_to_down_text");
    }
    if (m_display && m_display->currentWidget())
        m_display->currentWidget()->update();
}

void CShootControlUI::SaveBullet()
{
    followDeviceFolders();
    // A missing box reads as 0 or as false.
    const RecoilBullet shot{numberOf(m_sideways), numberOf(m_vertical), numberOf(m_delay),
                            m_left && m_left->isChecked(), m_up && m_up->isChecked()};
    // The fields show what the file holds now: the numbers held to what the
    // mouse takes, or (a failed write has been told by the file layer) the
    // old bullet.
    m_patterns.SaveBullet(m_gun, m_bullet, shot);
    ShowBullet();
}

void CShootControlUI::ResetGun()
{
    followDeviceFolders();
    // A failed reset names the user folder; either way the bullet is shown again from the store.
    if (!m_patterns.ResetGun(m_gun))
        tellFailure(m_patterns.userFolder().string());
    SelectBullet(m_bullet);
}

void CShootControlUI::ImportGun()
{
    followDeviceFolders();
    // With no chooser, or when the dialog is cancelled, an empty path goes to the store, which
    // decides what to refuse.
    const QString path = m_dialogs.chooseImport ? m_dialogs.chooseImport() : QString();
    const std::string refused = m_patterns.ImportGun(m_gun, path.toStdString());
    // A non-empty result is the reason the file was refused.
    if (!refused.empty())
        tellFailure(refused);
    // The current bullet is shown again so the fields reflect the imported gun.
    SelectBullet(m_bullet);
}

void CShootControlUI::ExportGun()
{
    followDeviceFolders();
    const QString path = m_dialogs.chooseExport ? m_dialogs.chooseExport() : QString();
    const std::string refused = m_patterns.ExportGun(m_gun, path.toStdString());
    if (!refused.empty())
        tellFailure(refused);
}

void CShootControlUI::UploadRecoil()
{
    CQuillonMouseDevice* mouse = &m_mouse;
    // The job holds a pointer to the device, not to this panel; "recoil" is the key it is queued
    // under.
    m_page.postWrite([mouse] { return mouse->UploadRecoil(); }, "recoil");
}

void CShootControlUI::tellFailure(const std::string& reason)
{
    // Falls back to 96 DPI when the page gives no DPI function, and to the page's window when no
    // message owner is set.
    const int dpi = m_page.context().windowDpi ? m_page.context().windowDpi() : 96;
    const QString text = m_skin.texts().text(QStringLiteral("shoot_file_failed_text")) + QLatin1Char(' ')
                         + QString::fromStdString(reason);
    ShowMessageBox(m_page.context().messageOwner ? m_page.context().messageOwner : m_page.window(), QString(), text,
                   dpi, TextIs::Finished, MessageButtons::Notice);
}

ShootFileDialogs CShootControlUI::desktopDialogs()
{
    // Each dialog reads the texts and the current gun when it opens, so with gun index 2 the
    // export proposes ShootData_3.Shoot.
    return {[this] {
                return QFileDialog::getOpenFileName(m_page.window(),
                                                    m_skin.texts().text(QStringLiteral("shoot_import_title")),
                                                    QString(), kShootFilter);
            },
            [this] {
                return QFileDialog::getSaveFileName(m_page.window(),
                                                    m_skin.texts().text(QStringLiteral("shoot_export_title")),
                                                    QStringLiteral("ShootData_%1.Shoot").arg(m_gun + 1), kShootFilter);
            }};
}

} // namespace vantorix::ui
