/*
 * Runs the built command-line tool as a child process through the shell and checks its `update
 * check` action against a loopback HTTP server that each test starts. The fixture gives each test
 * a fresh temporary folder and points the XDG config, data and state variables into it.
 * writeSettings() puts a settings.ini there when a test needs stored permission, a server or a
 * time limit. run() reads standard output through a pipe and standard error from a file in that
 * folder, then decodes the exit status. The tests cover JSON and plain output, refusals, failed
 * answers, a time-out, escaping of server text and the date after a check.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <json/value.h>

#include "../online/loopback_server.h"
#include "profiles/json_file.h"
#include "test_locations.h"

namespace {

using vantorix::testing::LoopbackServer;

// exitCode stays -1 when popen fails or the child does not exit normally.
struct Result {
    int exitCode = -1;
    std::string output;
    std::string errors;
};

// Runs the tool with its settings, data and state in a folder of the test's
// own, never the user's.
class UpdateCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so the string's own buffer is passed and
        // afterwards names the created folder; a null return is a fatal failure in SetUp, and the
        // test body does not run.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-cli-update-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_home = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }

    Result run(const std::string& arguments)
    {
        const std::string errors = (m_home / "errors.txt").string();
        const std::string command = "no_proxy=127.0.0.1 XDG_CONFIG_HOME='" + (m_home / "config").string() +
                                    "' XDG_DATA_HOME='" + (m_home / "data").string() + "' XDG_STATE_HOME='" +
                                    (m_home / "state").string() + "' " + VANTORIX_CLI + " " + arguments + " 2>'" +
                                    errors + "'";
        Result result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return result;
        char buffer[4096];
        while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            result.output.append(buffer, got);
        const int status = pclose(pipe);
        // pclose gives the wait status, and only a normal exit yields a code.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Read after pclose, so the child has finished writing the file.
        std::ifstream in(errors);
        result.errors.assign(std::istreambuf_iterator<char>(in), {});
        return result;
    }

    void writeSettings(const std::string& text)
    {
        std::filesystem::create_directories(m_home / "config" / "Vantorix");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next run; each call replaces the whole file.
        std::ofstream(m_home / "config" / "Vantorix" / "settings.ini") << text;
    }

    std::filesystem::path m_home;
};

TEST_F(UpdateCommandTest, ServerOnTheCommandLineIsAskedAndTheAnswerPrintedAsJson)
{
    LoopbackServer server;
    std::vector<std::string> keys;
    // Records each app_key in arrival order and offers version 0999 only for the first key; any
    // other key gets an empty object.
    server.routes().Post("/api/updates", [&](const httplib::Request& request, httplib::Response& response) {
        keys.push_back(request.get_param_value("app_key"));
        if (request.get_param_value("app_key") == "ORBEX_1_QT72M01A_MS_1")
            response.set_content(R"({"name":"MS","version":"0999","version_name":"9.99","path":"x"})", "application/json");
        else
            response.set_content("{}", "application/json");
    });
    server.start();

    const Result result = run("--simulate=ms update check --server " + server.url() + " --json");
    ASSERT_EQ(result.exitCode, 0) << result.output << result.errors;
    const Json::Value document = vantorix::parseJsonText(result.output);
    ASSERT_TRUE(document.isObject()) << result.output;
    EXPECT_EQ(document["status"].asString(), "HaveUpdateInfoText");
    ASSERT_EQ(document["rows"].size(), 2u) << result.output; // the mouse and the program
    const Json::Value& mouse = document["rows"][0];
    EXPECT_EQ(mouse["name"].asString(), "MS");
    EXPECT_EQ(mouse["current"].asString(), "V0105"); // the simulated mouse's firmware
    EXPECT_EQ(mouse["offered"].asString(), "V0999");
    // Status 1 goes with NeedUpdateText and 7 with UpdateOkText; the program's key got the empty
    // answer.
    EXPECT_EQ(mouse["status"].asInt(), 1);
    EXPECT_EQ(mouse["statusText"].asString(), "NeedUpdateText");
    const Json::Value& program = document["rows"][1];
    EXPECT_EQ(program["name"].asString(), "AP");
    EXPECT_EQ(program["status"].asInt(), 7);
    EXPECT_EQ(program["statusText"].asString(), "UpdateOkText");
    // One request per row, in row order: the device's key first, then the program's.
    EXPECT_EQ(keys, (std::vector<std::string>{"ORBEX_1_QT72M01A_MS_1", "ORBEX_0_ALL_R40_BX6_BX5_1"}));
    EXPECT_TRUE(std::filesystem::exists(m_home / "data" / "Vantorix" / "updatetime.config"));
}

// With --simulate=none and an empty answer the only row is the program's, ending in UpdateOkText,
// and the next line starts with the window status UpdateIsLastText.
TEST_F(UpdateCommandTest, PlainOutputHasOneLinePerRowAndTheWindowStatus)
{
    LoopbackServer server;
    server.routes().Post("/api/updates", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    server.start();
    const Result result = run("--simulate=none update check --server " + server.url());
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(result.output.starts_with("AP V")) << result.output;
    EXPECT_NE(result.output.find(" - UpdateOkText\nUpdateIsLastText "), std::string::npos) << result.output;
}

// Missing permission or a missing server exits 1, usage mistakes exit 2, and an allowed but
// unreachable server exits 1 as well; the expected text is looked for in standard error.
TEST_F(UpdateCommandTest, NothingIsAskedWithoutPermissionOrServer)
{
    const struct {
        const char* settings;
        const char* arguments;
        int exitCode;
        const char* says;
    } cases[] = {
        {"", "update check", 1, "has not been allowed yet"},
        {"[Update]\nServer=http://127.0.0.1:1/\nAllowed=0\n", "update check", 1, "has not been allowed yet"},
        {"[Update]\nAllowed=1\n", "update check", 1, "no update server is set"},
        {"[Update]\nAllowed=1\nServer=http://127.0.0.1:1/\n", "--simulate=none update check --json", 1, ""},
        {"", "update check --server ftp://x/", 2, "--server needs an http:// or https:// address"},
        {"", "update fetch --server http://127.0.0.1:1/", 2, "unknown action 'fetch'"},
        {"", "list --json", 2, "list: does not take --json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Rewrites settings.ini for each case, so no case inherits another's permission or server.
        writeSettings(c.settings);
        const Result result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output << result.errors;
        EXPECT_NE(result.errors.find(c.says), std::string::npos) << result.errors;
    }
    // The allowed but unreachable server: the window status says nothing could be checked.
    writeSettings("[Update]\nAllowed=1\nServer=http://127.0.0.1:1/\n");
    // This looks at standard output instead: the JSON names NoUpdateInfoText as the window status.
    EXPECT_NE(run("--simulate=none update check --json").output.find("\"NoUpdateInfoText\""), std::string::npos);
}

// An answer that is no answer is a failed check with its reason, never
// "up to date".
TEST_F(UpdateCommandTest, AnswersThatAreNoAnswerFailWithTheirReason)
{
    // Each case gets its own server. The 302 case redirects to the same path, so following it
    // never reaches an answer; the oversized body is valid JSON whose only fault is its length of
    // over 200000 bytes.
    const struct {
        const char* name;
        int status;
        std::string body;
        const char* reason;
    } cases[] = {
        {"server error", 500, "{}", "server-error (HTTP status 500)"},
        {"malformed JSON", 200, "{\"name\":", "bad-answer"},
        {"empty body", 200, "", "empty-answer"},
        {"oversized body", 200, "{\"name\":\"" + std::string(200000, 'x') + "\"}", "oversized-answer"},
        {"redirect loop", 302, "", "redirect-loop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.routes().Post("/api/updates", [&c](const httplib::Request&, httplib::Response& response) {
            if (c.status == 302)
                response.set_redirect("/api/updates", 302);
            else
                response.status = c.status;
            response.set_content(c.body, "application/json");
        });
        server.start();
        const Result result = run("--simulate=none update check --server " + server.url());
        EXPECT_EQ(result.exitCode, 1) << result.output << result.errors;
        // A failed check must not print the up-to-date status; the program row is still printed,
        // ending in UpdateFailText, followed by the window status NoUpdateInfoText.
        EXPECT_EQ(result.output.find("UpdateIsLastText"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("AP V"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("UpdateFailText\nNoUpdateInfoText\n"), std::string::npos) << result.output;
        // The reason after the colon is the table's fault name, with the HTTP status added for the
        // server error.
        EXPECT_NE(result.errors.find(std::string("the update check failed for AP: ") + c.reason), std::string::npos)
            << result.errors;
    }
}

// A server that takes connections and never answers: the check ends within
// the bound the settings give, with a time-out.
TEST_F(UpdateCommandTest, SilentServerEndsWithinTheCheckBound)
{
    int port = 0;
    // The socket is held for the whole test so the port stays bound; that port goes into
    // settings.ini with a 700 ms limit and no --server is passed, so the stored address is the one
    // asked.
    vantorix::UniqueFd silent = vantorix::testing::LoopbackSocket(true, &port);
    writeSettings("[Update]\nAllowed=1\nTimeLimitMs=700\nServer=http://127.0.0.1:" + std::to_string(port) + "/\n");
    const auto started = std::chrono::steady_clock::now();
    const Result result = run("--simulate=ms update check --json");
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.exitCode, 1) << result.output << result.errors;
    // Five seconds leaves room for process start-up on top of the 700 ms limit while still failing
    // a check that waits well beyond it.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_NE(result.output.find("\"fault\" : \"timed-out\""), std::string::npos) << result.output;
    // Both rows time out, the device's MS and the program's AP, and each gets its own line on
    // standard error.
    EXPECT_NE(result.errors.find("the update check failed for MS: timed-out"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("the update check failed for AP: timed-out"), std::string::npos) << result.errors;
}

// What the server sends reaches the terminal escaped, one line per row.
TEST_F(UpdateCommandTest, ServerTextIsPrintedEscaped)
{
    LoopbackServer server;
    server.routes().Post("/api/updates", [](const httplib::Request&, httplib::Response& response) {
        // The name holds ESC, BEL, a newline, a carriage return, U+009B and a backslash, followed
        // by text shaped like a program row; the version name holds ESC too.
        response.set_content(R"({"name":"M\u001b]0;owned\u0007S\nAP V9 - UpdateOkText\r\u009b2J\\","version":"9999",)"
                             R"("version_name":"9.9\u001b[31m"})",
                             "application/json");
    });
    server.start();
    const Result result = run("--simulate=none update check --server " + server.url());
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("\xc2\x9b"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find('\r'), std::string::npos) << result.output;
    // Each control byte, both UTF-8 bytes of U+009B and the backslash are printed as \x and two
    // hex digits, so the row-shaped text stays inside the first line; printable text such as the
    // [31m after an escaped ESC is kept.
    EXPECT_TRUE(result.output.starts_with(
        "M\\x1b]0;owned\\x07S\\x0aAP V9 - UpdateOkText\\x0d\\xc2\\x9b2J\\x5c V1.0.0.0 9.9\\x1b[31m NeedUpdateText\n"))
        << result.output;
    // One line per row and one for the status.
    EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 2) << result.output;
}

// The date shown after a check is the check's own, not the one before it.
TEST_F(UpdateCommandTest, UpToDateShowsTodaysCheck)
{
    std::filesystem::create_directories(m_home / "data" / "Vantorix");
    // A stored last-check date in the past; after the check the status line must show today
    // instead.
    std::ofstream(m_home / "data" / "Vantorix" / "updatetime.config") << R"({"updatelasttime": {"value": "2025-1-1"}})";
    LoopbackServer server;
    server.routes().Post("/api/updates", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{}", "application/json");
    });
    server.start();
    const Result result = run("--simulate=none update check --server " + server.url());
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // struct tm counts months from 0 and years from 1900, hence the additions; month and day are
    // not zero-padded, the same form as the stored value above.
    const std::string today = std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
                              std::to_string(local.tm_mday);
    EXPECT_NE(result.output.find("UpdateIsLastText " + today + "\n"), std::string::npos) << result.output;
}

} // namespace
