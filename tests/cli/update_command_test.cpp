#include <cstdio>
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
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(errors);
        result.errors.assign(std::istreambuf_iterator<char>(in), {});
        return result;
    }

    void writeSettings(const std::string& text)
    {
        std::filesystem::create_directories(m_home / "config" / "Vantorix");
        std::ofstream(m_home / "config" / "Vantorix" / "settings.ini") << text;
    }

    std::filesystem::path m_home;
};

TEST_F(UpdateCommandTest, ServerOnTheCommandLineIsAskedAndTheAnswerPrintedAsJson)
{
    LoopbackServer server;
    std::vector<std::string> keys;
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
    EXPECT_EQ(mouse["status"].asInt(), 1);
    EXPECT_EQ(mouse["statusText"].asString(), "NeedUpdateText");
    const Json::Value& program = document["rows"][1];
    EXPECT_EQ(program["name"].asString(), "AP");
    EXPECT_EQ(program["status"].asInt(), 7);
    EXPECT_EQ(program["statusText"].asString(), "UpdateOkText");
    EXPECT_EQ(keys, (std::vector<std::string>{"ORBEX_1_QT72M01A_MS_1", "ORBEX_0_ALL_R40_BX6_BX5_1"}));
    EXPECT_TRUE(std::filesystem::exists(m_home / "data" / "Vantorix" / "updatetime.config"));
}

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
        writeSettings(c.settings);
        const Result result = run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output << result.errors;
        EXPECT_NE(result.errors.find(c.says), std::string::npos) << result.errors;
    }
    // The allowed but unreachable server: the window status says nothing could be checked.
    writeSettings("[Update]\nAllowed=1\nServer=http://127.0.0.1:1/\n");
    EXPECT_NE(run("--simulate=none update check --json").output.find("\"NoUpdateInfoText\""), std::string::npos);
}

} // namespace
