#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

struct Result {
    int exitCode = -1;
    std::string output; // standard output and error together
};

Result runCli(const std::string& arguments, const std::string& environment = {})
{
    const std::string command = environment + " " VANTORIX_CLI " " + arguments + " 2>&1";
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

} // namespace

TEST(CliTest, ListShowsEveryInterfaceOfTheSimulatedProducts)
{
    const Result result = runCli("--simulate list");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto shown = lines(result.output);
    EXPECT_EQ(shown.size(), 13u) << result.output;
    EXPECT_NE(result.output.find("sim:kb-b#vid_320f&pid_5055&mi_01&col04 vid=0x320f pid=0x5055 mi=1 col=4 kind=1 role=0 "
                                 "usage=ff1c:0092"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("kind=7 role=0 usage=000c:0001"), std::string::npos);
}

TEST(CliTest, InfoReadsTheBlockChunkedAndWithLegacyReads)
{
    for (const char* product : {"kb-b", "kb-a", "ms-rx", "hs"}) {
        const Result result = runCli(std::string("--simulate info ") + product);
        ASSERT_EQ(result.exitCode, 0) << product << ": " << result.output;
        const auto shown = lines(result.output);
        ASSERT_EQ(shown.size(), 1u) << result.output;
        EXPECT_EQ(shown[0].size(), 37u * 3 - 1) << shown[0];
    }
}

TEST(CliTest, DebugLinesDumpEveryRequestAndReply)
{
    const Result result = runCli("--simulate info kb-a", "VANTORIX_DEBUG=1");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto shown = lines(result.output);
    int requests = 0;
    int replies = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        requests += shown[i] == "命令";
        replies += shown[i] == "返回";
    }
    // Begin, ten legacy pieces of 4 bytes for 37, end.
    EXPECT_EQ(requests, 12);
    EXPECT_EQ(replies, 12);
    // The begin request's checksum is its command byte.
    EXPECT_NE(result.output.find("命令\n04 01 00 01   00 00 00 00"), std::string::npos) << result.output;
}

TEST(CliTest, ErrorsSayWhatIsWrongAndFail)
{
    struct Case {
        const char* arguments;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"--simulate info nothing-here", 1, "no such device: nothing-here"},
        {"--simulate=kb-z list", 2, "kb-z"},
        {"--simulate info", 2, "info needs one path or product name"},
        {"frobnicate", 2, "unknown command"},
        {"hid-caps /no/such/file", 1, "cannot read /no/such/file"},
        {"watch --seconds x", 2, "--seconds needs a number"},
    };
    for (const Case& c : cases) {
        const Result result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << ": " << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.arguments << ": " << result.output;
    }
}

TEST(CliTest, WatchShowsTheDevicesAndTheirPower)
{
    const Result result = runCli("--simulate=kb-b,ms,pad,hs watch --seconds 1.5", "XDG_DATA_HOME=/tmp/vantorix-cli-test");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* line : {"shown: keyboard #2 (cable)", "shown: mouse #0 (cable)", "shown: MousePad #3 (cable)",
                             "shown: HD #4 (cable)", "current: keyboard #2", "power: mouse #0 battery=",
                             "power: MousePad #3 battery=", "power: HD #4 battery=", "power: keyboard #2 battery="})
        EXPECT_NE(result.output.find(line), std::string::npos) << line << "\n" << result.output;
}
