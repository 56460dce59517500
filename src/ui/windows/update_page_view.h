#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

#include "online/update_list.h"
#include "online/update_row.h"
#include "platform/worker.h"

namespace vantorix::ui {

class CUpdateInfoListItemUI;
class Skin;

// What the update page works with; the program passes the user's files, a
// test its own.
struct UpdateEnvironment {
    std::filesystem::path settingsFile; // settings.ini: server, permission, certificate checking
    std::filesystem::path dataFolder;   // where "updatetime.config" is kept
    // Every row with its version in use; those without one are not listed.
    // Called on the check's worker thread: it may look at the devices.
    std::function<std::vector<UpdateRow>()> rows;
    std::function<std::string()> today; // the local date as the last-check file keeps it
    // Shows a download page the server named; the browser by default.
    std::function<void(const std::string&)> openPage;
};

// The update page of the settings window: asks once for permission, then
// checks on a worker thread and shows the list as answers come in, or why the
// check failed. Nothing is downloaded: confirming opens the download pages
// the server named. The server's address is set in the page's own field.
// Binds to the controls of "setwnd.ui" under `root`.
class UpdatePageView : public QObject {
    Q_OBJECT
public:
    // How long closing waits for a check under way.
    static constexpr std::chrono::milliseconds kStopBound{500};

    UpdatePageView(const Skin& skin, QWidget* root, UpdateEnvironment environment, QObject* parent = nullptr);
    ~UpdatePageView() override;

    // The window has come up: ask for permission, or check at once.
    void start();
    // Ends a check under way (the request in flight included), bounded.
    void stop();

    // The permission question's answers.
    void allow();
    void deny();

    // "update_fw_and_ap": the list; "update_OK_btn": open the download pages
    // of the ticked rows.
    void showList();
    void confirm();
    // "update_cancel_btn": ends the check under way.
    void cancel();
    // "update_server_save_btn": keeps the field's address as the server and
    // checks again; false when it is no http(s) address or was not kept.
    bool saveServer();

    // Progress from the component that downloads and installs.
    void setCurrentRow(std::size_t index);
    void applyProgress(UpdateProgress kind, int value);

    bool checking() const { return m_checking; }
    const UpdateList& list() const { return m_list; }
    // The date the up-to-date status shows.
    const std::string& lastCheckDate() const { return m_lastCheck; }

Q_SIGNALS:
    void checkEnded();

private:
    struct Relay;

    void runCheck();
    void listed(std::vector<UpdateRow> rows);
    void answered(std::size_t index, UpdateResult result);
    void finished();
    void showRows();
    void showStatus();

    const Skin& m_skin;
    UpdateEnvironment m_environment;
    UpdateList m_list;
    std::string m_lastCheck;
    bool m_checking = false;
    bool m_denied = false;
    bool m_noServer = false;
    bool m_cancelled = false;
    int m_generation = 0; // of the check whose answers are shown
    std::shared_ptr<Relay> m_relay;
    Worker m_worker;
    QPointer<QWidget> m_permission;
    QPointer<QWidget> m_busy;
    QPointer<QWidget> m_statusImage;
    QPointer<QLabel> m_statusText;
    QPointer<QPushButton> m_showList;
    QPointer<QPushButton> m_confirm;
    QPointer<QPushButton> m_cancel;
    QPointer<QLineEdit> m_serverEdit;
    QPointer<QStackedWidget> m_pages;
    QPointer<QWidget> m_rowsBox;
    std::vector<QPointer<CUpdateInfoListItemUI>> m_rows;
};

} // namespace vantorix::ui
