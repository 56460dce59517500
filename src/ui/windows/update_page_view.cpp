/*
 * Runs the update page. start() reads the last-check date and the stored permission, then either
 * asks for permission or checks. runCheck() stops any earlier check, then runs the listing and
 * RunUpdateCheck on m_worker. Their answers come back through a Relay as queued calls on the
 * page's thread and are dropped unless their generation is the current one. listed, answered and
 * finished feed m_list; showRows matches the row widgets to m_list's rows, and showStatus picks
 * the status text from the page's flags. stop() closes the relay before its bounded wait.
 */
#include "update_page_view.h"

#include <mutex>

#include <QDesktopServices>
#include <QLayout>
#include <QUrl>

#include "online/last_check_file.h"
#include "online/update_check.h"
#include "online/update_settings.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "update_info_list_item_ui.h"

namespace vantorix::ui {

namespace {

constexpr char kNotAllowedKey[] = "UpdateNotAllowedText";

// Takes the length from the view, which need not end in a NUL.
QString latin(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Carries the worker's answers to the page while the page lives. The page
// closes it before it goes, so a worker that outruns the stop bound finds
// nobody to tell instead of a destroyed page; the generation tells the
// answers of an earlier check from the current one's.
struct UpdatePageView::Relay {
    std::mutex mutex;
    UpdatePageView* page = nullptr;
    int generation = 0;

    // Runs `task` on the page's thread, unless the page has gone by then.
    void post(std::function<void(UpdatePageView&, int generation)> task)
    {
        // The lock makes the page check and the posting one step against close() on the page's
        // thread, so nothing is posted once close() has returned.
        std::lock_guard lock(mutex);
        if (!page)
            return;
        // The generation captured is the one current when the answer was posted; the task compares
        // it with the page's own when it runs.
        QMetaObject::invokeMethod(
            page, [page = page, generation = generation, task = std::move(task)] { task(*page, generation); },
            Qt::QueuedConnection);
    }
    void close()
    {
        std::lock_guard lock(mutex);
        page = nullptr;
    }
};

UpdatePageView::UpdatePageView(const Skin& skin, QWidget* root, UpdateEnvironment environment, QObject* parent)
    : QObject(parent), m_skin(skin), m_environment(std::move(environment))
{
    m_permission = findControl<QWidget>(root, QStringLiteral("update_permission_layout"));
    m_busy = findControl<QWidget>(root, QStringLiteral("update_status_ring"));
    m_statusImage = findControl<QWidget>(root, QStringLiteral("update_status_image"));
    m_statusText = findControl<QLabel>(root, QStringLiteral("Update_Status_text"));
    m_showList = findControl<QPushButton>(root, QStringLiteral("update_fw_and_ap"));
    m_confirm = findControl<QPushButton>(root, QStringLiteral("update_OK_btn"));
    m_pages = findControl<QStackedWidget>(root, QStringLiteral("get_update_tab_layout"));
    m_rowsBox = findControl<QWidget>(root, QStringLiteral("device_update_list_info"));
    m_cancel = findControl<QPushButton>(root, QStringLiteral("update_cancel_btn"));
    m_serverEdit = findControl<QLineEdit>(root, QStringLiteral("update_server_edit"));
    // A test can pass its own date and page opener; the defaults use TodayCheckDate and
    // QDesktopServices.
    if (!m_environment.today)
        m_environment.today = TodayCheckDate;
    if (!m_environment.openPage)
        m_environment.openPage = [](const std::string& page) {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(page), QUrl::StrictMode));
        };
    if (m_serverEdit)
        m_serverEdit->setText(
            QString::fromStdString(ReadUpdateSettings(SettingsStore(m_environment.settingsFile)).server));
    // The up-to-date status carries a date after its text.
    connect(&skin.texts(), &TextResources::languageChanged, this, [this] { showStatus(); });
    // An empty list and generation 0 let showStatus tell that no check has run yet.
    m_list.begin({});
}

UpdatePageView::~UpdatePageView()
{
    stop();
}

void UpdatePageView::start()
{
    // Read at start, so an up-to-date status has a date even when this start runs no check.
    m_lastCheck = LastCheckFile(m_environment.dataFolder).readOrStart(m_environment.today());
    const UpdateSettings settings = ReadUpdateSettings(SettingsStore(m_environment.settingsFile));
    if (!settings.allowed) {
        if (m_permission)
            m_permission->show();
        showStatus();
        return;
    }
    runCheck();
}

void UpdatePageView::allow()
{
    SettingsStore store(m_environment.settingsFile);
    StoreUpdatePermission(store, true);
    if (m_permission)
        m_permission->hide();
    m_denied = false;
    runCheck();
}

void UpdatePageView::deny()
{
    // Nothing is stored: the question comes again next time.
    if (m_permission)
        m_permission->hide();
    m_denied = true;
    showStatus();
}

void UpdatePageView::runCheck()
{
    // Stopping first closes the earlier check's relay, so none of its answers reach the list that
    // begin() is about to clear.
    stop();
    const UpdateSettings settings = ReadUpdateSettings(SettingsStore(m_environment.settingsFile));
    m_list.begin({});
    m_cancelled = false;
    // Without a server nothing is contacted, so nothing can have failed.
    m_noServer = settings.server.empty();
    if (m_noServer) {
        showRows();
        showStatus();
        return;
    }
    m_checking = true;
    if (m_pages)
        m_pages->setCurrentIndex(0);
    showRows();
    showStatus();

    m_relay = std::make_shared<Relay>();
    m_relay->page = this;
    // Example: the first check posts with 1 and the next with 2; an answer of check 1 still queued
    // when check 2 starts finds 2 on the page and is dropped.
    m_relay->generation = ++m_generation;
    // The body owns copies of all it needs: it may outlive the page.
    m_worker.start([relay = m_relay, rowsOf = m_environment.rows,
                    server = UpdateServerOf(settings, settings.server),
                    folder = m_environment.dataFolder, today = m_environment.today()](const StopEvent& stop) {
        UpdateList listing;
        listing.begin(rowsOf ? rowsOf() : std::vector<UpdateRow>());
        const std::vector<UpdateRow> rows = listing.listedRows();
        relay->post([rows](UpdatePageView& page, int generation) {
            if (generation == page.m_generation)
                page.listed(rows);
        });
        LastCheckFile lastCheck(folder);
        // relay is taken by reference from the body's own capture, which lives until
        // RunUpdateCheck returns.
        RunUpdateCheck(rows, server, lastCheck, today, stop, [&relay](std::size_t index, UpdateResult result) {
            relay->post([index, result = std::move(result)](UpdatePageView& page, int generation) {
                if (generation == page.m_generation)
                    page.answered(index, result);
            });
        });
        // A stopped check posts no finish; cancel() and runCheck() update the page themselves.
        if (stop.isSet())
            return;
        relay->post([](UpdatePageView& page, int generation) {
            if (generation == page.m_generation)
                page.finished();
        });
    });
}

void UpdatePageView::stop()
{
    // Closing before the wait drops whatever the worker posts during or after it, even if the
    // worker outruns kStopBound.
    if (m_relay)
        m_relay->close();
    m_worker.stop(kStopBound);
    m_relay.reset();
    m_checking = false;
}

void UpdatePageView::listed(std::vector<UpdateRow> rows)
{
    m_list.begin(rows);
    showRows();
}

void UpdatePageView::answered(std::size_t index, UpdateResult result)
{
    m_list.takeResult(index, std::move(result));
    showRows();
}

void UpdatePageView::finished()
{
    m_list.finish();
    m_checking = false;
    // A row that was answered has stored today's date as the last check.
    if (m_list.failures() < m_list.rows().size())
        m_lastCheck = m_environment.today();
    // Only the page's reference goes; the worker's own copy lasts until its body ends.
    m_relay.reset();
    showRows();
    showStatus();
    Q_EMIT checkEnded();
}

void UpdatePageView::showList()
{
    if (m_pages)
        m_pages->setCurrentIndex(1);
}

void UpdatePageView::cancel()
{
    // Without a check under way, nothing changes and checkEnded is not emitted.
    if (!m_checking)
        return;
    stop();
    m_cancelled = true;
    showRows();
    showStatus();
    Q_EMIT checkEnded();
}

bool UpdatePageView::saveServer()
{
    const std::string server = m_serverEdit ? m_serverEdit->text().trimmed().toStdString() : std::string();
    if (!IsWebAddress(server))
        return false;
    SettingsStore store(m_environment.settingsFile);
    if (!StoreUpdateServer(store, server))
        return false;
    // A new server is checked only when permission was stored; otherwise the page stays as it is.
    if (ReadUpdateSettings(store).allowed)
        runCheck();
    return true;
}

void UpdatePageView::confirm()
{
    for (const std::string& page : m_list.confirm())
        m_environment.openPage(page);
    if (m_showList)
        m_showList->setEnabled(false);
    if (m_pages)
        m_pages->setCurrentIndex(0);
    showRows();
    showStatus();
}

void UpdatePageView::setCurrentRow(std::size_t index)
{
    m_list.setCurrentRow(index);
}

void UpdatePageView::applyProgress(UpdateProgress kind, int value)
{
    m_list.applyProgress(kind, value);
    showRows();
    showStatus();
}

void UpdatePageView::showRows()
{
    const std::vector<UpdateListRow>& rows = m_list.rows();
    QLayout* box = m_rowsBox ? m_rowsBox->layout() : nullptr;
    while (m_rows.size() > rows.size()) {
        // deleteLater is used because showRows can run inside a row's own checkToggled.
        if (m_rows.back())
            m_rows.back()->deleteLater();
        m_rows.pop_back();
    }
    // Without a layout no widgets are made, so m_rows can be shorter than the rows; the loop below
    // walks m_rows only.
    while (box && m_rows.size() < rows.size()) {
        // A widget's index is its position, which stays valid because rows are only added or
        // removed at the end.
        auto* item = new CUpdateInfoListItemUI(m_skin, static_cast<int>(m_rows.size()), m_rowsBox);
        connect(item, &CUpdateInfoListItemUI::checkToggled, this, [this](int index, bool checked) {
            m_list.setChecked(static_cast<std::size_t>(index), checked);
            showRows();
        });
        box->addWidget(item);
        item->show();
        m_rows.emplace_back(item);
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i])
            m_rows[i]->showRow(rows[i]);
    if (m_showList) {
        m_showList->setVisible(m_list.updateButtonShown());
        m_showList->setEnabled(m_list.updateButtonEnabled());
    }
    if (m_confirm)
        m_confirm->setEnabled(m_list.updateButtonEnabled());
}

void UpdatePageView::showStatus()
{
    // isVisibleTo the parent is true for a shown question even before the window itself is on
    // screen.
    const bool asking = m_permission && m_permission->isVisibleTo(m_permission->parentWidget());
    // unasked covers a question on screen, a refusal, and a page where no check has been started
    // and no rows are listed.
    const bool unasked = asking || m_denied || (!m_checking && m_list.rows().empty() && m_generation == 0);
    if (m_busy)
        m_busy->setVisible(m_checking);
    if (m_cancel)
        m_cancel->setVisible(m_checking);
    if (m_statusImage)
        m_statusImage->setVisible(!m_checking && !asking);
    if (!m_statusText)
        return;
    m_statusText->setVisible(!asking);
    // A missing server or a cancel is reported unless the question is up or was refused.
    if (!asking && !m_denied && (m_noServer || m_cancelled)) {
        const char* key = m_noServer ? "UpdateNoServerText" : "UpdateCancelledText";
        m_skin.texts().setText(m_statusText, QLatin1String(key), TextIs::Key);
        return;
    }
    if (unasked) {
        m_skin.texts().setText(m_statusText, QLatin1String(kNotAllowedKey), TextIs::Key);
        return;
    }
    const UpdateWindowStatus status = m_list.windowStatus();
    std::string_view key = UpdateWindowTextKey(status);
    // A failed check says why.
    if (status == UpdateWindowStatus::NoInformation && m_list.fault() != UpdateFault::None)
        key = UpdateFaultOf(m_list.fault()).textKey;
    QString text = m_skin.texts().text(latin(key));
    // Example: the up-to-date text is followed directly by m_lastCheck.
    if (status == UpdateWindowStatus::UpToDate)
        text += QString::fromStdString(m_lastCheck);
    m_skin.texts().setText(m_statusText, text, TextIs::Finished);
}

} // namespace vantorix::ui
