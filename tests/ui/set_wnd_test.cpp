/*
 * Opens the real settings window over a local HTTP update server and a temporary folder, and
 * checks the update page: asking permission, running the check, showing results in both languages,
 * the server field, closing, and cancelling. The fixture constructor registers controls, loads the
 * skin and English texts, makes a temporary folder, and starts a server that counts each request.
 * The server offers an update for one app key and answers every other with empty JSON.
 * environment() feeds the window fixed version rows and a fixed date, and records download pages
 * instead of opening a browser. open() builds a fresh window each time, and part finds controls by
 * object name.
 */
#include "ui/windows/set_wnd.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "../online/loopback_server.h"
#include "platform/settings_store.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/windows/update_info_list_item_ui.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::ui;
using vantorix::testing::LoopbackServer;

namespace {

// Upper bound, in milliseconds, on waiting for an update check to finish.
constexpr int kBoundMs = 10000;

// The settings window over an update server on 127.0.0.1 that offers a new
// keyboard firmware and nothing else; its settings and data in a folder of
// the test's own.
class SetWndTest : public ::testing::Test {
protected:
    SetWndTest()
    {
        ::setenv("no_proxy", "127.0.0.1", 1);
        registerControls(skin.controls());
        skin.texts().load("lan_en.xml");
        // Made current before any window is built; the destructor clears it only after the window
        // is gone.
        Skin::setCurrent(&skin);
        qApp->setStyleSheet(skin.styleSheet());
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-set-wnd-XXXXXX").string();
        // mkdtemp replaces the trailing Xs in place and returns null on failure, in which case
        // folder stays empty.
        if (::mkdtemp(pattern.data()))
            folder = pattern;
        // The handler runs on the server's thread, which is why requests is atomic.
        server.routes().Post("/api/updates", [this](const httplib::Request& request, httplib::Response& response) {
            ++requests;
            // Only this one app key is offered a version; every other request gets an empty
            // object, which the tests treat as no update.
            if (request.get_param_value("app_key") == "ORBEX_1_QT72K01A_KB_1")
                response.set_content(R"({"name":"KB","version":"0106","version_name":"1.06","path":"https://x/kb"})",
                                     "application/json");
            else
                response.set_content("{}", "application/json");
        });
        server.start();
    }
    // The window goes first, while the skin is still current; remove_all with an error_code
    // reports failure there instead of throwing.
    ~SetWndTest() override
    {
        window.reset();
        Skin::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // The temporary stream truncates the file and closes at the end of the statement, so the file
    // is complete before the next open().
    void writeSettings(const std::string& text) { std::ofstream(folder / "settings.ini") << text; }

    // Rows come from ApplicationUpdateRows with versions overridden at indices 0, 1 and 3; row 2
    // keeps what was returned. Row 1 is the keyboard: its 0x0105 is below the 0106 the server
    // offers, so it needs an update. The lambdas capture rows by value and return a fixed date, so
    // every check sees the same data. Opened pages are recorded instead of launched.
    UpdateEnvironment environment()
    {
        std::vector<UpdateRow> rows = ApplicationUpdateRows();
        rows[0].currentVersion = 0x0101;
        rows[1].currentVersion = 0x0105;
        rows[3].currentVersion = 1000;
        rows[3].versionText = "V1.0.0.0";
        return {folder / "settings.ini", folder, [rows] { return rows; }, [] { return std::string("2026-12-13"); },
                [this](const std::string& page) { opened.push_back(page); }};
    }

    // Assigning a new window destroys any earlier one first.
    CSetWnd& open()
    {
        window = std::make_unique<CSetWnd>(skin, environment());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }

    // Returns null after recording a non-fatal failure, so callers that go on to use the pointer
    // rely on it being found.
    template <class T = QWidget>
    T* part(const QString& name) const
    {
        T* control = findControl<T>(window.get(), name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    void click(const char* name) const
    {
        QTest::mouseClick(part<QAbstractButton>(QLatin1String(name)), Qt::LeftButton);
    }
    QString status() const { return part<QLabel>(QStringLiteral("Update_Status_text"))->text(); }
    // qWaitFor keeps processing events while it polls, which lets the check's results reach the
    // window; it returns false if the bound passes first.
    bool waitForCheck() const
    {
        return QTest::qWaitFor([this] { return !window->updatePage().checking(); }, kBoundMs);
    }
    // findChildren gives no particular order, so the rows are sorted by index to make items[i] row
    // i.
    std::vector<CUpdateInfoListItemUI*> rows() const
    {
        const auto found = window->findChildren<CUpdateInfoListItemUI*>();
        std::vector<CUpdateInfoListItemUI*> items(found.begin(), found.end());
        std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->index() < b->index(); });
        return items;
    }

    // Declared first, so it is built before the other members and destroyed after them; window is
    // declared last and is destroyed first.
    Skin skin{QString::fromUtf8(VANTORIX_SKIN_DIR)};
    std::filesystem::path folder;
    LoopbackServer server;
    // Incremented on the server thread and read on the test thread.
    std::atomic<int> requests{0};
    std::vector<std::string> opened; // the download pages handed to the browser
    std::unique_ptr<CSetWnd> window;
};

// Collects every text key the update page can show: the four listed, the fault table (skipping
// empty keys), the row statuses and the window keys. Each key must exist in both language files.
TEST_F(SetWndTest, EveryStatusHasAnEnglishAndAChineseText)
{
    std::vector<QString> keys = {QStringLiteral("UpdateNotAllowedText"), QStringLiteral("UpdateCancelText"),
                                 QStringLiteral("UpdateServerLabelText"), QStringLiteral("UpdateServerSaveText")};
    for (const UpdateFaultRow& row : kUpdateFaults)
        if (!row.textKey.empty())
            keys.push_back(QString::fromLatin1(row.textKey.data(), row.textKey.size()));
    for (const UpdateRowStatusRow& row : kUpdateRowStatuses)
        keys.push_back(QString::fromLatin1(row.textKey.data(), row.textKey.size()));
    for (const std::string_view key : kUpdateWindowTextKeys)
        keys.push_back(QString::fromLatin1(key.data(), key.size()));
    for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
        ASSERT_TRUE(skin.texts().load(QLatin1String(language)));
        for (const QString& key : keys)
            EXPECT_TRUE(skin.texts().contains(key)) << language << ": " << key.toStdString();
    }
}

// With no setting the box starts checked. A click is expected to write the opposite value at once.
// window.reset closes the window between cases.
TEST_F(SetWndTest, BatteryNoticeBoxShowsAndKeepsTheSetting)
{
    struct Case {
        const char* settings;
        bool checked; // as the window opens
    };
    const Case cases[] = {
        {"", true}, // on unless the user turned them off
        {"[Notifications]\nBattery=0\n", false},
        {"[Notifications]\nBattery=1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        writeSettings(c.settings);
        open();
        auto* box = part<QCheckBox>(QStringLiteral("battery_notice_check"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), c.checked);
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(SettingsStore(folder / "settings.ini").flag("Notifications", "Battery"), !c.checked);
        window.reset();
    }
}

// Until the user allows it, the update server is never contacted. Deny shows a status but stores
// no Allowed key, so the refusal is not remembered.
TEST_F(SetWndTest, AsksFirstAndContactsNothingUntilAllowed)
{
    writeSettings("[Update]\nServer=" + server.url() + "\n");
    open();
    EXPECT_TRUE(part(QStringLiteral("update_permission_layout"))->isVisible());
    EXPECT_FALSE(window->updatePage().checking());
    EXPECT_EQ(requests, 0);

    click("update_deny_btn");
    EXPECT_EQ(status(), skin.texts().text(QStringLiteral("UpdateNotAllowedText")));
    EXPECT_EQ(requests, 0);
    EXPECT_FALSE(SettingsStore(folder / "settings.ini").flag("Update", "Allowed").has_value());

    // Not allowed is not remembered as a refusal: the next opening asks again.
    window->tryClose();
    open();
    EXPECT_TRUE(part(QStringLiteral("update_permission_layout"))->isVisible());
    EXPECT_EQ(requests, 0);
}

// Allowing stores the flag and starts a check. The table gives three requests, and the keyboard
// row is the one the server offers an update for.
TEST_F(SetWndTest, AllowedCheckFindsTheUpdateAndShowsItInBothLanguages)
{
    writeSettings("[Update]\nServer=" + server.url() + "\n");
    open();
    click("update_allow_btn");
    EXPECT_EQ(SettingsStore(folder / "settings.ini").flag("Update", "Allowed"), true);
    ASSERT_TRUE(waitForCheck());
    EXPECT_EQ(requests, 3); // mouse, keyboard, program: the second keyboard has no version
    EXPECT_FALSE(part(QStringLiteral("update_permission_layout"))->isVisible());
    EXPECT_EQ(status(), skin.texts().text(QStringLiteral("HaveUpdateInfoText")));
    ASSERT_TRUE(part(QStringLiteral("update_fw_and_ap"))->isVisible());

    click("update_fw_and_ap");
    // The update button switches the stacked page to index 1, the row list.
    EXPECT_EQ(part<QStackedWidget>(QStringLiteral("get_update_tab_layout"))->currentIndex(), 1);
    const auto items = rows();
    ASSERT_EQ(items.size(), 3u);
    const auto* keyboard = items[1];
    // Lets the layout assign the rows their geometry before a height is checked.
    QApplication::processEvents(); // the page's layout takes the rows
    EXPECT_TRUE(keyboard->isVisible());
    EXPECT_GT(keyboard->geometry().height(), 0);
    EXPECT_EQ(keyboard->checkBox()->text(), QStringLiteral("KB"));
    EXPECT_TRUE(keyboard->checkBox()->isChecked());
    EXPECT_TRUE(keyboard->checkBox()->isEnabled());
    // The label shows V followed by the version string from the server's answer, 0106.
    EXPECT_EQ(findControl<QLabel>(keyboard, QStringLiteral("updateRev"))->text(), QStringLiteral("V0106"));
    EXPECT_EQ(keyboard->statusLabel()->text(), QStringLiteral("Update available"));
    // Row 0 has nothing to update, so its box is disabled and its revision label hidden.
    EXPECT_FALSE(items[0]->checkBox()->isEnabled());
    EXPECT_FALSE(findControl<QLabel>(items[0], QStringLiteral("updateRev"))->isVisible());
    EXPECT_TRUE(window->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-update-window-en.png"))));

    // Texts are reloaded while the window is open; the status and the row label are expected to
    // follow without reopening.
    ASSERT_TRUE(skin.texts().load(QStringLiteral("lan_cn.xml")));
    EXPECT_EQ(status(), skin.texts().text(QStringLiteral("HaveUpdateInfoText")));
    EXPECT_EQ(keyboard->statusLabel()->text(), skin.texts().text(QStringLiteral("NeedUpdateText")));
    EXPECT_NE(keyboard->statusLabel()->text(), QStringLiteral("Update available"));
    EXPECT_TRUE(window->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-update-window-cn.png"))));
}

// A server where the connection fails is expected to give NoUpdateInfoText; one answering 500
// gives the server-error text. Each status is checked in both languages, then English is reloaded
// so the next case starts from it.
TEST_F(SetWndTest, WindowStatusTellsWhatTheCheckFound)
{
    LoopbackServer failing;
    failing.routes().Post("/api/updates", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content("{}", "application/json");
    });
    failing.start();
    const struct {
        std::string server;
        const char* statusKey;
    } cases[] = {
        {"http://127.0.0.1:1/", "NoUpdateInfoText"},
        {failing.url(), "UpdateServerErrorText"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        writeSettings("[Update]\nAllowed=1\nServer=" + c.server + "\n");
        // With Allowed=1 already stored, the permission question is skipped and the check starts
        // straight away.
        open(); // allowed before: the check starts without a question
        EXPECT_FALSE(part(QStringLiteral("update_permission_layout"))->isVisible());
        ASSERT_TRUE(waitForCheck());
        EXPECT_EQ(status(), skin.texts().text(QLatin1String(c.statusKey)));
        ASSERT_TRUE(skin.texts().load(QStringLiteral("lan_cn.xml")));
        EXPECT_EQ(status(), skin.texts().text(QLatin1String(c.statusKey)));
        EXPECT_NE(status(), QString());
        ASSERT_TRUE(skin.texts().load(QStringLiteral("lan_en.xml")));
        window->tryClose();
    }

    // Every row up to date: the date of this check, not of the one before.
    std::ofstream(folder / "updatetime.config") << R"({"updatelasttime": {"value": "2025-1-1"}})";
    LoopbackServer current;
    current.routes().Post("/api/updates", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    current.start();
    writeSettings("[Update]\nAllowed=1\nServer=" + current.url() + "\n");
    open();
    ASSERT_TRUE(waitForCheck());
    EXPECT_EQ(window->updatePage().list().windowStatus(), UpdateWindowStatus::UpToDate);
    EXPECT_EQ(status(), skin.texts().text(QStringLiteral("UpdateIsLastText")) + QStringLiteral("2026-12-13"));
}

// Nothing is contacted without a server, and the window says so instead of
// "could not be reached"; the field sets one and the check follows.
TEST_F(SetWndTest, NoServerSaysSoAndTheFieldSetsOne)
{
    // No Server key at all: no check runs, and the status names the missing server.
    writeSettings("[Update]\nAllowed=1\n");
    open();
    EXPECT_FALSE(window->updatePage().checking());
    EXPECT_EQ(status(), skin.texts().text(QStringLiteral("UpdateNoServerText")));
    EXPECT_EQ(requests, 0);

    auto* field = part<QLineEdit>(QStringLiteral("update_server_edit"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    // A wrong scheme, no scheme, and a scheme without a host are each refused, leaving Server
    // unset.
    for (const char* refused : {"ftp://x/", "127.0.0.1", "http://"}) {
        field->setText(QLatin1String(refused));
        click("update_server_save_btn");
        EXPECT_FALSE(SettingsStore(folder / "settings.ini").value("Update", "Server").has_value()) << refused;
    }
    // A valid URL is saved and starts a check right away, so three requests follow.
    field->setText(QString::fromStdString(server.url()));
    click("update_server_save_btn");
    EXPECT_EQ(SettingsStore(folder / "settings.ini").value("Update", "Server"), server.url());
    ASSERT_TRUE(waitForCheck());
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(status(), skin.texts().text(QStringLiteral("HaveUpdateInfoText")));

    // The next opening shows the server kept.
    window->tryClose();
    open();
    EXPECT_EQ(part<QLineEdit>(QStringLiteral("update_server_edit"))->text(), QString::fromStdString(server.url()));
}

// No download happens here: "Update selected" hands the download pages to the
// browser and the window still closes, by its button, Escape or the window
// manager.
TEST_F(SetWndTest, ClosesAfterUpdateSelected)
{
    writeSettings("[Update]\nAllowed=1\nServer=" + server.url() + "\n");
    // Each pass tries one way of closing: the close button, Escape, or close() as the window
    // manager would.
    for (const char* how : {"closebtn", "escape", "close"}) {
        SCOPED_TRACE(how);
        opened.clear();
        open();
        ASSERT_TRUE(waitForCheck());
        click("update_fw_and_ap");
        // OK hands the one offered download page to the hook. The row keeps its needs-update
        // status because nothing is downloaded, OK is disabled, and the page returns to index 0.
        click("update_OK_btn");
        EXPECT_EQ(opened, std::vector<std::string>{"https://x/kb"});
        EXPECT_EQ(window->updatePage().list().rows()[1].status, kRowNeedsUpdate);
        EXPECT_FALSE(part(QStringLiteral("update_OK_btn"))->isEnabled());
        EXPECT_EQ(part<QStackedWidget>(QStringLiteral("get_update_tab_layout"))->currentIndex(), 0);

        if (std::string_view(how) == "closebtn")
            click("closebtn");
        else if (std::string_view(how) == "escape")
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else
            window->close();
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(SetWndTest, CancelEndsACheckThatWaitsForAnAnswer)
{
    int port = 0;
    // The settings point at the port of the socket held in silent for the whole test, and the
    // check is expected to still be running after open().
    UniqueFd silent = vantorix::testing::LoopbackSocket(true, &port);
    writeSettings("[Update]\nAllowed=1\nServer=http://127.0.0.1:" + std::to_string(port) + "/\n");
    open();
    ASSERT_TRUE(window->updatePage().checking());
    EXPECT_TRUE(part(QStringLiteral("update_cancel_btn"))->isVisible());

    const auto started = std::chrono::steady_clock::now();
    // Cancel must return within five seconds; the status is checked again after processing events,
    // so a late result must not replace the cancelled text.
    click("update_cancel_btn");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_FALSE(window->updatePage().checking());
    EXPECT_FALSE(part(QStringLiteral("update_cancel_btn"))->isVisible());
    EXPECT_EQ(status(), skin.texts().text(QStringLiteral("UpdateCancelledText")));
    QCoreApplication::processEvents();
    EXPECT_EQ(status(), skin.texts().text(QStringLiteral("UpdateCancelledText")));
}

// The check is still running when the window is closed; closing must hide it within five seconds.
TEST_F(SetWndTest, ClosingEndsACheckThatWaitsForAnAnswer)
{
    int port = 0;
    UniqueFd silent = vantorix::testing::LoopbackSocket(true, &port);
    writeSettings("[Update]\nAllowed=1\nServer=http://127.0.0.1:" + std::to_string(port) + "/\n");
    open();
    ASSERT_TRUE(window->updatePage().checking());
    EXPECT_TRUE(part(QStringLiteral("update_status_ring"))->isVisible());
    EXPECT_EQ(status(), skin.texts().text(QStringLiteral("GetUpdateInfoText")));

    const auto started = std::chrono::steady_clock::now();
    click("closebtn");
    EXPECT_FALSE(window->isVisible());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // The window is destroyed before pending events are processed.
    window.reset();
    // Whatever the stopped worker still posts finds no window.
    QCoreApplication::processEvents();
}

} // namespace
