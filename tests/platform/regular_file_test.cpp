/*
 * Tests for readRegularFile, isRegularFileOrMissing and SettingsStore against a private folder
 * that holds a file of each kind: regular files of several sizes, a FIFO, symlinks, a folder and,
 * when the process may make one, a character device. Each test expects anything other than a
 * regular file to be refused.
 */
#include "platform/regular_file.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/settings_store.h"

namespace {

using vantorix::Beyond;
using vantorix::FileRead;
using vantorix::readRegularFile;

// A folder of the test's own with a file of each kind the readers meet:
// every special file is made here, never taken from /dev.
class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears anything left from an earlier run under the same name.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        // 16 bytes, the count the first case expects.
        std::ofstream(m_folder / "small") << "[Section]\nkey=1\n";
        std::ofstream(m_folder / "large") << std::string(4096, 'x');
        std::ofstream(m_folder / "empty");
        ASSERT_EQ(::mkfifo((m_folder / "fifo").c_str(), 0600), 0);
        std::filesystem::create_symlink(m_folder / "fifo", m_folder / "link-to-fifo");
        std::filesystem::create_symlink("/dev/zero", m_folder / "link-to-zero");
        std::filesystem::create_directory(m_folder / "folder");
        // Making a device node needs privilege, so failure is recorded and the node's cases are
        // skipped.
        m_madeNode = ::mknod((m_folder / "null-node").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("vantorix-regular-file-test-" + std::to_string(::getpid()));
    bool m_madeNode = false;
};

TEST_F(RegularFileTest, OnlyRegularFilesWithinTheBoundAreRead)
{
    struct Case {
        const char* name;
        std::size_t bound;
        Beyond beyond;
        FileRead state;
        std::size_t bytes;
    };
    // A bound equal to the size is read; one byte less is refused outright with no bytes, while
    // CutOff keeps only the first bytes up to the bound.
    const Case cases[] = {
        {"small", 1024, Beyond::Refused, FileRead::Read, 16},
        {"empty", 1024, Beyond::Refused, FileRead::Read, 0},
        {"large", 4096, Beyond::Refused, FileRead::Read, 4096},
        {"large", 4095, Beyond::Refused, FileRead::TooLarge, 0},
        {"large", 100, Beyond::CutOff, FileRead::Read, 100},
        {"missing", 1024, Beyond::Refused, FileRead::Missing, 0},
        {"small/below", 1024, Beyond::Refused, FileRead::Missing, 0},
        // Neither blocks nor floods the reader.
        {"fifo", 1024, Beyond::Refused, FileRead::NotRegular, 0},
        {"link-to-fifo", 1024, Beyond::Refused, FileRead::NotRegular, 0},
        {"link-to-zero", 1024, Beyond::CutOff, FileRead::NotRegular, 0},
        {"folder", 1024, Beyond::Refused, FileRead::NotRegular, 0},
        {"null-node", 1024, Beyond::Refused, FileRead::NotRegular, 0},
    };
    for (const Case& c : cases) {
        // Skipped when SetUp could not make the device node.
        if (std::string(c.name) == "null-node" && !m_madeNode)
            continue;
        const vantorix::FileBytes read = readRegularFile(m_folder / c.name, c.bound, c.beyond);
        EXPECT_EQ(read.state, c.state) << c.name;
        EXPECT_EQ(read.bytes.size(), c.bytes) << c.name;
    }
}

TEST_F(RegularFileTest, OnlyNothingOrARegularFileMayBeReplaced)
{
    // A missing file may be replaced, as may a regular one, empty or not.
    for (const char* name : {"small", "missing", "empty"})
        EXPECT_TRUE(vantorix::isRegularFileOrMissing(m_folder / name)) << name;
    for (const char* name : {"fifo", "link-to-fifo", "link-to-zero", "folder", "null-node"}) {
        if (std::string(name) != "null-node" || m_madeNode) {
            EXPECT_FALSE(vantorix::isRegularFileOrMissing(m_folder / name)) << name;
        }
    }
}

TEST_F(RegularFileTest, ASettingsFileThatIsNoFileReadsAsNoSettings)
{
    for (const char* name : {"fifo", "link-to-zero"}) {
        const vantorix::SettingsStore store(m_folder / name);
        // A special file yields no settings at all.
        EXPECT_EQ(store.value("Section", "key"), std::nullopt) << name;
    }
    // The same key is read from a regular file.
    EXPECT_EQ(vantorix::SettingsStore(m_folder / "small").value("Section", "key"), "1");
}

} // namespace
