#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "cli/interface_scan.h"
#include "simulator/simulated_backend.h"

namespace {

using namespace vantorix;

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

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A folder of its own for files the tool is pointed at.
class CliFiles : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path()
                   / ("vantorix-cli-test-" + std::to_string(::getpid()) + "-"
                      + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string write(const std::string& name, const std::string& content)
    {
        const auto path = m_folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    std::filesystem::path m_folder;
};

// The simulated products, whose interfaces this user may look at but not open.
class DeniedBackend final : public HidBackend {
public:
    std::optional<std::vector<std::string>> enumerate() override { return m_products->enumerate(); }
    std::unique_ptr<HidConnection> open(const std::string& path, HidAccess access, HidSharing sharing,
                                        HidOpenError* error) override
    {
        if (access == HidAccess::None)
            return m_products->open(path, access, sharing, error);
        if (error)
            *error = HidOpenError::PermissionDenied;
        return nullptr;
    }

private:
    std::unique_ptr<sim::SimulatedBackend> m_products = sim::SimulatedBackend::create("kb-b,pad");
};

} // namespace

TEST(CliTest, ListShowsEveryInterfaceOfTheSimulatedProducts)
{
    const Result result = runCli("--simulate list");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto shown = lines(result.output);
    EXPECT_EQ(shown.size(), 13u) << result.output;
    EXPECT_TRUE(contains(result.output, "sim:kb-b#vid_320f&pid_5055&mi_01&col04 vid=0x320f pid=0x5055 mi=1 col=4 "
                                        "kind=1 role=0 usage=ff1c:0092 product=kb-b\n"))
        << result.output;
    EXPECT_TRUE(contains(result.output, "kind=7 role=0 usage=000c:0001 product=hs\n")) << result.output;
}

TEST(CliTest, ListAndWatchSayWhenNoDeviceIsAttached)
{
    for (const char* arguments : {"--simulate=none list", "--simulate=none watch --seconds 0.1"}) {
        const Result result = runCli(arguments, "XDG_DATA_HOME=/tmp/vantorix-cli-test");
        EXPECT_EQ(result.exitCode, 0) << arguments << ": " << result.output;
        EXPECT_TRUE(contains(result.output, "no supported device is attached")) << arguments << ": " << result.output;
    }
}

TEST(CliTest, InterfacesThatCannotBeOpenedPointAtTheUdevRule)
{
    DeniedBackend backend;
    const auto scan = cli::ScanInterfaces(backend);
    ASSERT_TRUE(scan);
    ASSERT_EQ(scan->interfaces.size(), 4u) << "seen through the public descriptor";
    for (const cli::ScannedInterface& found : scan->interfaces)
        EXPECT_EQ(found.access, HidOpenError::PermissionDenied) << found.path;
    const std::string advice = cli::AccessAdvice(*scan);
    EXPECT_TRUE(contains(advice, "4 interface(s)")) << advice;
    EXPECT_TRUE(contains(advice, "packaging/70-vantorix.rules")) << advice;

    const auto open = sim::SimulatedBackend::create("kb-b");
    EXPECT_EQ(cli::AccessAdvice(*cli::ScanInterfaces(*open)), "");
}

TEST(CliTest, InfoLabelsTheFieldsOfEachKind)
{
    struct Case {
        const char* product;
        std::vector<const char*> shows;
        std::vector<const char*> leavesOut;
    };
    const Case cases[] = {
        {"kb-b",
         {"product:              kb-b (on its cable)\n", "firmware version:     0x0210\n",
          "device kind:          keyboard (1)\n", "key slots:            126\n", "macro memory:         4096 bytes\n",
          "screen width:         160\n", "screen frames:        16\n"},
         {"sensor code", "recoil memory"}},
        {"kb-a", {"hardware revision:    not set\n", "firmware version:     0x0103\n"}, {"screen width"}},
        {"ms-rx",
         {"product:              ms-rx (through its receiver)\n", "device kind:          mouse (2)\n",
          "sensor code:          0x3325\n", "recoil memory:        2048 bytes\n", "lowest DPI:           100\n"},
         {"screen width"}},
        {"hs", {"device kind:          headset (7)\n", "vendor id:            0x0c76\n"}, {"sensor code"}},
    };
    for (const Case& c : cases) {
        const Result result = runCli(std::string("--simulate info ") + c.product);
        ASSERT_EQ(result.exitCode, 0) << c.product << ": " << result.output;
        for (const char* line : c.shows)
            EXPECT_TRUE(contains(result.output, line)) << c.product << " lacks " << line << result.output;
        for (const char* label : c.leavesOut)
            EXPECT_FALSE(contains(result.output, label)) << c.product << " shows " << label << result.output;
    }
}

TEST(CliTest, InfoRawReadsTheBlockChunkedAndWithLegacyReads)
{
    for (const char* product : {"kb-b", "kb-a", "ms-rx", "hs", "pad"}) {
        const Result result = runCli(std::string("--simulate info --raw ") + product);
        ASSERT_EQ(result.exitCode, 0) << product << ": " << result.output;
        const auto shown = lines(result.output);
        ASSERT_EQ(shown.size(), 1u) << result.output;
        EXPECT_EQ(shown[0].size(), 37u * 3 - 1) << shown[0];
    }
    // The version number leads the block, little-endian.
    EXPECT_TRUE(runCli("--simulate info kb-b --raw").output.starts_with("10 02 01 02 "));
}

TEST(CliTest, InfoFindsAProductByItsPathToo)
{
    const Result result = runCli("--simulate info 'sim:ms#vid_320f&pid_221c&mi_03'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "product:              ms (on its cable)\n")) << result.output;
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
    EXPECT_TRUE(contains(result.output, "命令\n04 01 00 01   00 00 00 00")) << result.output;
}

TEST(CliTest, ErrorsSayWhatIsWrongAndFail)
{
    struct Case {
        const char* arguments;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"--simulate info nothing-here", 1, "no such device: nothing-here; name one of the products kb-a, kb-b, kb-rx, "
                                            "ms, ms-rx, pad, hs or a path"},
        {"--simulate=ms info kb-b", 1, "kb-b is not attached"},
        {"--simulate info 'sim:ms#vid_320f&pid_221c&mi_03&col03'", 1, "not the command interface"},
        {"--simulate=kb-z list", 2, "unknown simulated product \"kb-z\"; the products are kb-a, kb-b"},
        {"--simulate info", 2, "info: needs <product|path>"},
        {"--simulate info kb-b ms", 2, "info: unexpected argument 'ms'"},
        {"--simulate list kb-b", 2, "list: unexpected argument 'kb-b'"},
        {"--simulate watch now", 2, "watch: unexpected argument 'now'"},
        {"--simulate list --raw", 2, "list: does not take --raw"},
        {"--simulate list --seconds 2", 2, "list: does not take --seconds"},
        {"--simulate hid-caps x", 2, "hid-caps: does not take --simulate"},
        {"hid-caps a b", 2, "hid-caps: unexpected argument 'b'"},
        {"frobnicate", 2, "unknown command 'frobnicate'"},
        {"--frobnicate list", 2, "unknown option --frobnicate"},
        {"", 2, "no command given"},
        {"hid-caps /no/such/file", 1, "cannot read /no/such/file"},
        {"watch --seconds x", 2, "--seconds needs a number"},
        {"watch --seconds -1", 2, "--seconds needs a number"},
        {"watch --seconds nan", 2, "--seconds needs a number"},
    };
    for (const Case& c : cases) {
        const Result result = runCli(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.arguments << ": " << result.output;
    }
}

TEST(CliTest, UsageListsEveryCommandAndHelpSucceeds)
{
    for (const char* arguments : {"--help", "help", "-h info"}) {
        const Result result = runCli(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments << ": " << result.output;
        for (const char* line : {"usage: vantorix-cli [--simulate[=all|none|kb-a,kb-b,kb-rx,ms,ms-rx,pad,hs]]",
                                 "\n  list ", "\n  info <product|path> [--raw] ", "\n  watch [--seconds N] ",
                                 "\n  hid-caps <file> "})
            EXPECT_TRUE(contains(result.output, line)) << arguments << " lacks " << line << result.output;
    }
}

TEST_F(CliFiles, HidCapsReadsRegularFilesOnly)
{
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    struct Case {
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {m_folder.string(), "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {path("fifo"), "is not a regular file"},
        {write("huge.txt", std::string(64 * 1024 + 1, '0')), "is larger than 64 KiB"},
        {write("empty.txt", ""), "empty"},
    };
    for (const Case& c : cases) {
        const Result result = runCli("hid-caps '" + c.file + "'");
        EXPECT_EQ(result.exitCode, 1) << c.file << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.file << ": " << result.output;
    }
}

TEST_F(CliFiles, HidCapsTakesTextAndRawBytes)
{
    // A vendor collection with one 63-byte input and output report, id 4.
    const std::string text = "06 1c ff 09 92 a1 01 85 04 15 00 26 ff 00 75 08 95 3f 09 01 81 02 09 01 91 02 c0\n";
    std::string raw;
    for (std::size_t i = 0; i + 1 < text.size(); i += 3)
        raw += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    for (const std::string& file : {write("text.txt", text), write("raw.bin", raw)}) {
        const Result result = runCli("hid-caps '" + file + "'");
        ASSERT_EQ(result.exitCode, 0) << file << ": " << result.output;
        EXPECT_TRUE(result.output.starts_with("collection=0 usage=ff1c:0092 input=64 output=64 feature=0"))
            << result.output;
    }
}

TEST(CliTest, WatchNamesDevicesAsSimulateDoes)
{
    const Result result = runCli("--simulate=kb-b,ms,pad,hs watch --seconds 1.5", "XDG_DATA_HOME=/tmp/vantorix-cli-test");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    for (const char* line : {"shown: kb-b #2 (cable)", "shown: ms #0 (cable)", "shown: pad #3 (cable)",
                             "shown: hs #4 (cable)", "current: kb-b #2", "power: ms #0 battery=85% state=on battery",
                             "power: kb-b #2 battery=", "power: pad #3 battery=none (on its cable) phone=none",
                             "power: hs #4 battery=none (on its cable)"})
        EXPECT_TRUE(contains(result.output, line)) << line << "\n" << result.output;
    EXPECT_FALSE(contains(result.output, "battery=0%")) << result.output;
}

TEST(CliTest, WatchNamesADeviceOnItsReceiverByTheReceiver)
{
    const Result result = runCli("--simulate=ms-rx watch --seconds 1", "XDG_DATA_HOME=/tmp/vantorix-cli-test");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "shown: ms-rx #0 (receiver)")) << result.output;
    EXPECT_TRUE(contains(result.output, "power: ms-rx #0 battery=85%")) << result.output;
}
