/*
 * Tests for RunUpdateCheck, run against real HTTP servers on loopback and a temporary folder that
 * holds the last-check date file. The fixture's serve() installs a POST handler that records each
 * request body in m_bodies and answers according to the app_key asked about. check() lists the
 * rows in an UpdateList, stores a starting date, runs the check within a time bound, passes each
 * result to the list by its listed index, then reads back the stored date. Each test follows the
 * same order, begin, RunUpdateCheck with takeResult, then finish, before it reads the list's
 * status.
 */
#include "online/update_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <map>

#include "loopback_server.h"
#include "online/update_list.h"
#include "profiles/json_file.h"

namespace vantorix {
namespace {

using testing::LoopbackServer;

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("no_proxy", "127.0.0.1", 1);
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-update-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer itself and creates the folder, so
        // m_folder gets the real name; a null result stops the test here.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // An update server whose answer depends on the key asked about.
    void serve(LoopbackServer& server, std::map<std::string, std::string> answers)
    {
        // answers is captured by value because the handler runs on the server's thread after
        // serve() has returned; a key with no entry gets the empty object "{}".
        server.routes().Post("/api/updates", [this, answers](const httplib::Request& request, httplib::Response& response) {
            m_bodies.push_back(request.body);
            const std::string key = request.get_param_value("app_key");
            const auto found = answers.find(key);
            response.set_content(found == answers.end() ? "{}" : found->second, "application/json");
        });
        // Routes must be in place before start(), which binds the port and runs the server loop.
        server.start();
    }

    struct Checked {
        UpdateList list;
        // Read after the check, so a failed check shows "2026-1-1" and a successful one shows the
        // date passed to RunUpdateCheck.
        std::string lastCheck; // the date stored after the check
    };
    // Checks `rows` (the program's own by default) against `server` with the
    // given bound for the whole check; the stored date was "2026-1-1".
    Checked check(const std::string& server, std::vector<UpdateRow> rows = ApplicationUpdateRows(),
                  std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        Checked checked;
        checked.list.begin(rows);
        LastCheckFile lastCheck(m_folder);
        // A known earlier date is stored first, so the tests can tell whether the check overwrote
        // it.
        lastCheck.store("2026-1-1");
        StopEvent stop;
        UpdateServer asked{server, {}, bound};
        RunUpdateCheck(checked.list.listedRows(), asked, lastCheck, "2026-12-13", stop,
                       [&](std::size_t index, UpdateResult result) { checked.list.takeResult(index, std::move(result)); });
        checked.list.finish();
        // A date is always stored at this point, so readOrStart returns it and "2027-1-1" never
        // appears as a result.
        checked.lastCheck = lastCheck.readOrStart("2027-1-1");
        return checked;
    }

    std::filesystem::path m_folder;
    std::vector<std::string> m_bodies;
};

TEST_F(UpdateCheckTest, AsksAboutEveryListedRowAndStoresTheDate)
{
    LoopbackServer server;
    // Only the keyboard key has an offer; the program's own row gets "{}" from the handler.
    serve(server, {{"ORBEX_1_QT72K01A_KB_1", R"({"name":"KB","version":"0106","version_name":"1.06","path":"p"})"}});
    std::vector<UpdateRow> rows = ApplicationUpdateRows();
    // Giving the keyboard row a version lists it, so two rows are asked about: this one and the
    // program row.
    rows[1].currentVersion = 0x0105;
    UpdateList list;
    list.begin(rows);

    LastCheckFile lastCheck(m_folder);
    EXPECT_EQ(lastCheck.readOrStart("2026-1-2"), "2026-1-2");
    // readOrStart stores its argument only when nothing is stored yet; after that it returns the
    // stored date.
    EXPECT_EQ(lastCheck.readOrStart("2026-1-3"), "2026-1-2"); // kept from the first time
    StopEvent stop;
    RunUpdateCheck(list.listedRows(), {server.url(), {}}, lastCheck, "2026-12-13", stop,
                   [&](std::size_t index, UpdateResult result) { list.takeResult(index, std::move(result)); });
    list.finish();

    // One request for each listed row: the keyboard and the program.
    ASSERT_EQ(m_bodies.size(), 2u);
    // The expected body is 42 bytes: 41 characters of text plus one trailing zero byte, which the
    // comparison also checks. 0x0105 is sent in hex digits without the leading zero, as "105".
    EXPECT_EQ(m_bodies[0], std::string("app_key=ORBEX_1_QT72K01A_KB_1&version=105\0", 42));
    EXPECT_EQ(list.windowStatus(), UpdateWindowStatus::UpdateFound);
    // The answer's "0106" is shown with a V in front.
    EXPECT_EQ(list.rows()[0].offeredVersion, "V0106");
    EXPECT_EQ(list.rows()[0].downloadAddress, "p");
    // The empty answer leaves the program row with its default name.
    EXPECT_EQ(list.rows()[1].name, "AP");
    EXPECT_EQ(lastCheck.readOrStart("2027-1-1"), "2026-12-13");
    // The date is written to updatetime.config under updatelasttime.value.
    EXPECT_EQ(readjsonFile(m_folder / "updatetime.config")["updatelasttime"]["value"].asString(), "2026-12-13");
}

TEST_F(UpdateCheckTest, ServerThatIsNotThereLeavesNoInformation)
{
    std::vector<UpdateRow> rows = ApplicationUpdateRows();
    UpdateList list;
    list.begin(rows);
    LastCheckFile lastCheck(m_folder);
    StopEvent stop;
    // An unset server is no server: nothing is asked and nothing passes for an answer.
    for (const char* server : {"", "http://127.0.0.1:1/"}) {
        SCOPED_TRACE(server);
        // begin is called again on each round so that results from the previous server do not
        // carry over.
        list.begin(rows);
        RunUpdateCheck(list.listedRows(), {server, {}}, lastCheck, "2026-12-13", stop,
                       [&](std::size_t index, UpdateResult result) { list.takeResult(index, std::move(result)); });
        list.finish();
        EXPECT_EQ(list.windowStatus(), UpdateWindowStatus::NoInformation);
    }
}

// Every answer that is not a usable one fails the check with its reason, and
// leaves the last check's date alone.
TEST_F(UpdateCheckTest, AnswersThatAreNoAnswerFailTheCheckWithTheirReason)
{
    // Each case gives a status and a body. The 500 case has a body that parses, so the status
    // alone decides ServerError.
    const struct {
        const char* name;
        int status;
        std::string body;
        UpdateFault fault;
    } cases[] = {
        {"server error", 500, R"({"name":"AP","version":"9999"})", UpdateFault::ServerError},
        {"not found", 404, "{}", UpdateFault::ServerError},
        {"malformed JSON", 200, R"({"name":"AP",)", UpdateFault::BadAnswer},
        {"JSON but no object", 200, "[1]", UpdateFault::BadAnswer},
        {"empty body", 200, "", UpdateFault::EmptyAnswer},
        {"oversized body", 200, R"({"name":")" + std::string(kUpdateAnswerBytes, 'x') + R"("})",
         UpdateFault::OversizedAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        // Capturing c by reference is sound because server is destroyed at the end of each round,
        // and its destructor stops and joins the loop before c changes.
        server.routes().Post("/api/updates", [&c](const httplib::Request&, httplib::Response& response) {
            response.status = c.status;
            response.set_content(c.body, "application/json");
        });
        server.start();
        const Checked checked = check(server.url());
        EXPECT_EQ(checked.list.windowStatus(), UpdateWindowStatus::NoInformation);
        EXPECT_EQ(checked.list.fault(), c.fault);
        // With default rows only the program row has a version, so it is the only row listed.
        ASSERT_EQ(checked.list.rows().size(), 1u);
        EXPECT_EQ(checked.list.rows()[0].status, kRowFailed);
        EXPECT_EQ(checked.list.rows()[0].name, "AP");
        EXPECT_EQ(checked.lastCheck, "2026-1-1");
    }
}

TEST_F(UpdateCheckTest, RedirectLoopFailsTheCheck)
{
    LoopbackServer server;
    int asked = 0;
    server.routes().Post("/api/updates", [&](const httplib::Request&, httplib::Response& response) {
        ++asked;
        // Every request is redirected back to the same path, which makes an endless chain.
        response.set_redirect("/api/updates", 302);
    });
    server.start();
    const Checked checked = check(server.url());
    EXPECT_EQ(checked.list.fault(), UpdateFault::RedirectLoop);
    EXPECT_EQ(checked.list.windowStatus(), UpdateWindowStatus::NoInformation);
    // Bounds how many requests the loop was allowed to cause before the check gave up.
    EXPECT_LE(asked, 6);
}

// Four rows against a server that never answers: the whole check, not each
// row, is bounded; every row is a time-out.
TEST_F(UpdateCheckTest, SilentServerIsBoundedForTheWholeCheck)
{
    int port = 0;
    // The kernel accepts connections on this listening socket, but nothing ever reads or replies,
    // so each request waits for an answer that never comes.
    UniqueFd silent = testing::LoopbackSocket(true, &port);
    std::vector<UpdateRow> rows = ApplicationUpdateRows();
    // Rows without a version get 0x0101 so that all four are listed; rows that already have a
    // version keep it.
    for (UpdateRow& row : rows)
        row.currentVersion = row.currentVersion ? row.currentVersion : 0x0101;
    const auto started = std::chrono::steady_clock::now();
    // A 600 ms bound for the whole check of four rows.
    const Checked checked = check("http://127.0.0.1:" + std::to_string(port) + "/", rows, std::chrono::milliseconds(600));
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(checked.list.rows().size(), 4u);
    for (const UpdateResult& result : checked.list.results())
        EXPECT_EQ(result.fault, UpdateFault::TimedOut);
    EXPECT_EQ(checked.list.windowStatus(), UpdateWindowStatus::NoInformation);
    EXPECT_LT(took, std::chrono::milliseconds(3000));
}

TEST_F(UpdateCheckTest, StoppedCheckAsksNothingMore)
{
    LoopbackServer server;
    serve(server, {});
    const std::vector<UpdateRow> rows = ApplicationUpdateRows();
    LastCheckFile lastCheck(m_folder);
    StopEvent stop;
    // The stop is set before the check starts.
    stop.set();
    int answers = 0;
    RunUpdateCheck(rows, {server.url(), {}}, lastCheck, "2026-12-13", stop,
                   [&](std::size_t, UpdateResult) { ++answers; });
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(m_bodies.empty());
}

TEST_F(UpdateCheckTest, UnreadableLastCheckFileIsSetAsideNotOverwritten)
{
    // Invalid JSON where the date file is expected.
    std::ofstream(m_folder / "updatetime.config") << "{ not json";
    LastCheckFile lastCheck(m_folder);
    // The unreadable file counts as no date, so the given date is returned and stored.
    EXPECT_EQ(lastCheck.readOrStart("2026-5-6"), "2026-5-6");
    std::size_t setAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        setAside += entry.path().filename().string().starts_with("updatetime.config.bad-");
    EXPECT_EQ(setAside, 1u);
    // Month and day are written without zero padding.
    EXPECT_EQ(CheckDateText(2026, 5, 6), "2026-5-6");
}

} // namespace
} // namespace vantorix
