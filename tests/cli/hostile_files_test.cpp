// The tool meets files and folders that are not what it expects: a profile
// list entry without a usable identifier, folders and links of another user,
// FIFOs and device nodes where files should be, a disk that takes no more.
// Each is run as a user runs the tool, as a separate process.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <pwd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "platform/folders.h"
#include "profiles/json_file.h"

#include "cli_run.h"
#include "test_locations.h"

namespace {

using vantorix::parseJsonText;
using vantorix::readjsonFile;
using vantorix::writejsonFile;
using vantorix::testing::CliFolderTest;
using vantorix::testing::contains;
using vantorix::testing::runShell;
using Result = vantorix::testing::CliResult;

// An owner that is not the test's: the usual "nobody".
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// A run that hangs is a failure, not a stuck test.
constexpr const char* kBounded = " timeout 30";
constexpr int kTimedOut = 124;

class HostileFilesTest : public CliFolderTest {
protected:
    Result run(const std::string& arguments, const std::string& before = {}) const
    {
        return vantorix::testing::runCli(arguments, before + homeFolders() + kBounded);
    }
    std::filesystem::path dataFolder() const { return m_folder / "data" / "Vantorix"; }
    std::filesystem::path mouseFolder() const { return dataFolder() / "mouse"; }
    std::filesystem::path file(const std::string& name) const { return m_folder / name; }
    static std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

    // The special files a user may name by mistake or be handed, all made
    // in the test's own folder (no system node is ever a target): a FIFO, a
    // link to it, and a device node like /dev/null where the test may make
    // one.
    std::vector<std::filesystem::path> specialFiles() const
    {
        std::vector<std::filesystem::path> made;
        if (::mkfifo(file("fifo").c_str(), 0600) == 0) {
            made.push_back(file("fifo"));
            std::filesystem::create_symlink(file("fifo"), file("fifo-link"));
            made.push_back(file("fifo-link"));
        }
        if (::mknod(file("null-node").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
            made.push_back(file("null-node"));
        return made;
    }
    // A frame on the keyboard's screen that no small file holds: noise.
    void importNoise() const
    {
        cv::Mat noise(80, 160, CV_8UC3);
        cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
        ASSERT_TRUE(cv::imwrite(file("noise.png").string(), noise));
        ASSERT_EQ(run("--simulate=kb-b,ms screen import kb-b " + quoted(file("noise.png"))).exitCode, 0);
    }
    static bool stillSpecial(const std::filesystem::path& path)
    {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    }
};

// --- A profile list entry that names no usable profile -----------------------

TEST_F(HostileFilesTest, LightingOnAListEntryWithoutAUsableIdentifierRepairsItOnceAndSavesTheChange)
{
    ASSERT_EQ(run("--simulate=ms profile list ms").exitCode, 0);
    const std::filesystem::path list = mouseFolder() / "ProfileList.ini";
    struct Case {
        const char* what;
        Json::Value id; // null: no "profileUUID" at all
    };
    const Case cases[] = {{"missing", Json::Value()}, {"empty", ""}, {"a path", "a/b"}};
    for (const Case& c : cases) {
        Json::Value broken = readjsonFile(list);
        if (c.id.isNull())
            broken["profilelist"][0].removeMember("profileUUID");
        else
            broken["profilelist"][0]["profileUUID"] = c.id;
        broken["profileselect"] = 0;
        ASSERT_TRUE(writejsonFile(list, broken));

        const Result result = run("--simulate=ms lighting ms --brightness 1");
        EXPECT_EQ(result.exitCode, 0) << c.what << ": " << result.output;
        EXPECT_TRUE(contains(result.output, "without a usable identifier")) << c.what << ": the repair is told";
        const std::string id = readjsonFile(list)["profilelist"][0]["profileUUID"].asString();
        ASSERT_TRUE(vantorix::IsPlainFileName(id)) << c.what;
        const Json::Value profile = readjsonFile(mouseFolder() / (id + ".Json"));
        EXPECT_EQ(profile["Device"][0]["LightInfo"]["Light"].asInt(), 1) << c.what << ": the change is in the profile";
    }
}

TEST_F(HostileFilesTest, LightingThatCannotBeSavedFails)
{
    ASSERT_EQ(run("--simulate=ms profile list ms").exitCode, 0);
    const std::filesystem::path list = mouseFolder() / "ProfileList.ini";
    Json::Value broken = readjsonFile(list);
    broken["profilelist"][0]["profileUUID"] = "";
    ASSERT_TRUE(writejsonFile(list, broken));
    // Not one more byte may be written: neither the repair nor the profile.
    const Result result = run("--simulate=ms lighting ms --brightness 1", "trap '' XFSZ; ulimit -f 0; ");
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(contains(result.output, "not saved") || contains(result.output, "could not be saved")) << result.output;
}

// --- Folders and links of another user --------------------------------------------

TEST_F(HostileFilesTest, WithoutHomeTheToolUsesTheHomeFolderOfThePasswordDatabase)
{
    const struct passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    const std::string home = user->pw_dir;
    // The real home folder is covered by an empty one for this run alone, in a
    // mount namespace of its own: the test never writes the user's files.
    if (runShell("unshare -m sh -c 'mount -t tmpfs -o size=4m none " + home + "' 2>/dev/null").exitCode != 0)
        GTEST_SKIP() << "no mount namespace here";
    const std::string shared = "/tmp/.local/share/Vantorix/mouse/ProfileList.ini";
    const bool sharedBefore = std::filesystem::exists(shared);
    const Result result = runShell("unshare -m sh -c \"mount -t tmpfs -o size=4m none " + home
                                   + " && env -u HOME -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME "
                                   + std::string(VANTORIX_CLI) + " --simulate=ms profile list ms && ls " + home
                                   + "/.local/share/Vantorix/mouse\" 2>&1");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(contains(result.output, "ProfileList.ini")) << result.output;
    if (!sharedBefore) {
        EXPECT_FALSE(std::filesystem::exists(shared)) << "nothing goes to the shared /tmp";
    }
}

TEST_F(HostileFilesTest, AFolderThatAnotherUserOwnsOrMayChangeIsRefusedByName)
{
    struct Case {
        const char* folder; // below the test's folder
        bool otherOwner;
        mode_t mode;
        const char* says;
    };
    const Case cases[] = {
        {"data/Vantorix", true, 0755, "belongs to another user"},
        {"data/Vantorix", false, 0777, "can be changed by other users"},
        {"config/Vantorix", false, 0775, "can be changed by other users"},
        {"state/Vantorix", false, 0757, "can be changed by other users"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_folder / "data");
        std::filesystem::remove_all(m_folder / "config");
        std::filesystem::remove_all(m_folder / "state");
        const std::filesystem::path folder = m_folder / c.folder;
        std::filesystem::create_directories(folder);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.otherOwner && (::geteuid() != 0 || ::chown(folder.c_str(), kOtherUser, kOtherGroup) != 0))
            continue; // only root can give a folder away
        const Result result = run("profile list mouse");
        EXPECT_EQ(result.exitCode, 1) << c.folder << ": " << result.output;
        EXPECT_TRUE(contains(result.output, c.says)) << c.folder << ": " << result.output;
        EXPECT_TRUE(contains(result.output, folder.string())) << "the message names the folder: " << result.output;
        EXPECT_FALSE(std::filesystem::exists(folder / "mouse")) << c.folder << ": nothing is written there";
    }
}

TEST_F(HostileFilesTest, ALinkThatAnotherUserLeftInOurFolderIsNotWrittenThrough)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a link of another user";
    const std::filesystem::path outside = file("precious.json");
    const std::string precious = "{\"kept\": true}\n";
    std::ofstream(outside) << precious;
    std::filesystem::create_directories(mouseFolder());
    const std::filesystem::path list = mouseFolder() / "ProfileList.ini";
    std::filesystem::create_symlink(outside, list);
    ASSERT_EQ(::lchown(list.c_str(), kOtherUser, kOtherGroup), 0);

    const Result result = run("profile list mouse");
    EXPECT_NE(result.exitCode, 0) << result.output;
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), precious) << "the file outside is untouched";
}

// --- FIFOs, device nodes and full disks ---------------------------------------------

TEST_F(HostileFilesTest, ImportingASpecialFileIsRefusedAtOnce)
{
    for (const std::filesystem::path& special : specialFiles())
        for (const char* command : {"screen import kb-b ", "profile import mouse ", "macro import mouse "}) {
            const Result result = run(std::string("--simulate=kb-b,ms ") + command + quoted(special));
            EXPECT_NE(result.exitCode, kTimedOut) << command << special << ": the tool hung";
            EXPECT_NE(result.exitCode, 0) << command << special << ": " << result.output;
        }
}

TEST_F(HostileFilesTest, ExportingOntoASpecialFileIsRefusedAndLeavesIt)
{
    ASSERT_EQ(run("--simulate=kb-b,ms profile list ms").exitCode, 0);
    importNoise();
    for (const std::filesystem::path& special : specialFiles())
        for (const char* command : {"profile export mouse profile1 ", "screen export kb-b "}) {
            const Result result = run(std::string("--simulate=kb-b,ms ") + command + quoted(special));
            EXPECT_NE(result.exitCode, kTimedOut) << command << special << ": the tool hung";
            EXPECT_EQ(result.exitCode, 1) << command << special << ": " << result.output;
            EXPECT_TRUE(contains(result.output, "is not a regular file")) << command << special << ": " << result.output;
            EXPECT_TRUE(stillSpecial(special)) << command << special << " was replaced";
        }
}

TEST_F(HostileFilesTest, AnExportThatTheDiskCannotTakeFailsAndLeavesNoPart)
{
    ASSERT_EQ(run("--simulate=kb-b,ms profile list ms").exitCode, 0);
    importNoise();
    // A full disk: a tiny tmpfs, filled up, in a mount namespace of this run
    // alone. Where there is none, a file size limit stands in for it (the
    // signal for a file grown past it ignored, so the write fails instead).
    const std::filesystem::path full = file("full");
    std::filesystem::create_directories(full);
    const bool namespaces = runShell("unshare -m true 2>/dev/null").exitCode == 0;
    struct Case {
        const char* command;
        const char* target;
    };
    const Case cases[] = {
        {"screen export kb-b ", "frame.bmp"},
        {"screen export kb-b ", "frame.png"},
        {"screen export kb-b ", "frames.avi"},
        {"profile export mouse profile1 ", "profile.json"},
    };
    for (const Case& c : cases) {
        const std::string tool = homeFolders() + kBounded + " " + std::string(VANTORIX_CLI) + " --simulate=kb-b,ms " + c.command
                                 + quoted(full / c.target) + " 2>&1";
        // What the run leaves in the folder, each line marked; `dollar` is
        // how the script's own variables are written where they stand.
        const auto left = [&full](const char* dollar) {
            return std::string("; status=") + dollar + "?; ls -A " + quoted(full) + " | sed 's/^/left: /'; exit " + dollar
                   + "status";
        };
        const Result result =
            namespaces ? runShell("unshare -m sh -c \"mount -t tmpfs -o size=16k none " + quoted(full)
                                  + " && (cat /dev/zero > " + quoted(full / "filler") + ") 2>/dev/null; " + tool
                                  + left("\\$") + "\"")
                       : runShell("trap '' XFSZ; ulimit -f 1; " + tool + left("$"));
        EXPECT_EQ(result.exitCode, 1) << c.target << ": " << result.output;
        EXPECT_FALSE(contains(result.output, std::string("left: ") + c.target)) << c.target << ": a part was left\n"
                                                                                  << result.output;
    }
}

} // namespace
