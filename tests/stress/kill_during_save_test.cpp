// Kills a process that saves one kind of file over and over (save_loop) at
// random moments, and checks after every kill that the file holds one of
// the two complete contents and that the next save leaves no temporary file
// behind.

#include <cerrno>
#include <chrono>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/unique_fd.h"
#include "profiles/test_folder.h"
#include "save_kinds.h"
#include "test_locations.h"

extern char** environ;

namespace vantorix::stress {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKillsPerKind = 30;
constexpr unsigned kSeed = 13;
// The helper's saves that complete before the kill window opens, at most.
constexpr int kMostSavesBeforeKill = 3;
// The kill lands this long, at most, after the last save seen.
constexpr std::chrono::microseconds kLongestKillDelay{4000};
// Bounds every wait for the helper: a save takes milliseconds.
constexpr std::chrono::seconds kHelperBound{20};

// A running save_loop whose saves are counted through a pipe; killed with
// SIGKILL when the object goes, if not before.
class SaveLoop {
public:
    SaveLoop(std::string_view kind, const std::filesystem::path& root)
    {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        m_reports = UniqueFd(ends[0]);
        UniqueFd writeEnd(ends[1]);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
        const std::string kindText(kind);
        const std::string rootText = root.string();
        char* const argv[] = {const_cast<char*>(VANTORIX_SAVE_LOOP), const_cast<char*>(kindText.c_str()),
                              const_cast<char*>(rootText.c_str()), nullptr};
        if (::posix_spawn(&m_pid, VANTORIX_SAVE_LOOP, &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        ::posix_spawn_file_actions_destroy(&actions);
    }
    ~SaveLoop() { kill(); }
    SaveLoop(const SaveLoop&) = delete;
    SaveLoop& operator=(const SaveLoop&) = delete;

    bool running() const { return m_pid > 0; }
    int saves() const { return m_saves; }

    // Counts the saves reported until `until`, returning early once `wanted`
    // saves have been seen (when given). False when the helper ended.
    bool countSavesUntil(Clock::time_point until, std::optional<int> wanted)
    {
        for (;;) {
            if (wanted && m_saves >= *wanted)
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now());
            if (left.count() <= 0)
                return true;
            pollfd report{m_reports.get(), POLLIN, 0};
            const timespec timeout{static_cast<time_t>(left.count() / 1'000'000),
                                   static_cast<long>(left.count() % 1'000'000) * 1000};
            const int ready = ::ppoll(&report, 1, &timeout, nullptr);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return false;
            if (ready == 0)
                continue;
            char bytes[256];
            const ssize_t got = ::read(m_reports.get(), bytes, sizeof bytes);
            if (got <= 0)
                return false;
            m_saves += static_cast<int>(got);
        }
    }

    // SIGKILL, then reaps the helper; the wait status.
    int kill()
    {
        if (m_pid <= 0)
            return m_status;
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_status = 0;
    int m_saves = 0;
    UniqueFd m_reports;
};

std::set<std::string> namesIn(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string listed(const std::set<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += " " + name;
    return text;
}

class KillDuringSaveTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        m_kind = saveKindNamed(GetParam());
        ASSERT_NE(m_kind, nullptr);
        std::filesystem::create_directories(dataFolder(m_folder.path()));
        std::filesystem::create_directories(defaultFolder(m_folder.path()));
        m_kind->prepare(m_folder.path());
    }

    const SaveKind* m_kind = nullptr;
    testing::TestFolder m_folder;
};

TEST_P(KillDuringSaveTest, AKilledSaveLeavesOneWholeContentAndTheNextSaveLeavesNoTemporary)
{
    const std::filesystem::path& root = m_folder.path();
    // The file exists before the first kill: "missing" is then a fault too.
    ASSERT_TRUE(m_kind->save(root, 0));
    ASSERT_EQ(m_kind->read(root), 0);
    const std::set<std::string> expected = namesIn(dataFolder(root));

    // Seeded per kind, so a failing kill comes back on the next run.
    std::mt19937 random(kSeed + static_cast<unsigned>(m_kind - saveKinds().data()));
    std::uniform_int_distribution<int> savesBefore(1, kMostSavesBeforeKill);
    std::uniform_int_distribution<long> delay(0, kLongestKillDelay.count());
    int savesSeen = 0;
    int temporariesLeftByKills = 0;
    for (int kill = 0; kill < kKillsPerKind; ++kill) {
        const int wanted = savesBefore(random);
        const std::chrono::microseconds killDelay(delay(random));
        SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(wanted) + " saves and "
                     + std::to_string(killDelay.count()) + " us");
        {
            SaveLoop loop(GetParam(), root);
            ASSERT_TRUE(loop.running());
            ASSERT_TRUE(loop.countSavesUntil(Clock::now() + kHelperBound, wanted));
            ASSERT_GE(loop.saves(), wanted) << "the helper saved too slowly";
            // The kill moment: somewhere inside one of the following saves.
            loop.countSavesUntil(Clock::now() + killDelay, std::nullopt);
            const int status = loop.kill();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the helper ended on its own";
            savesSeen += loop.saves();
        }

        // Kills that land between a temporary's creation and its rename
        // leave it behind until the next save.
        for (const std::string& name : namesIn(dataFolder(root)))
            temporariesLeftByKills += expected.count(name) == 0 ? 1 : 0;
        const std::optional<int> found = m_kind->read(root);
        ASSERT_TRUE(found.has_value()) << "the file is neither content after a kill; folder:"
                                       << listed(namesIn(dataFolder(root)));

        const int next = 1 - *found;
        ASSERT_TRUE(m_kind->save(root, next));
        EXPECT_EQ(m_kind->read(root), next);
        ASSERT_EQ(namesIn(dataFolder(root)), expected) << "left after the next save:"
                                                       << listed(namesIn(dataFolder(root)));
    }
    RecordProperty("helper_saves", savesSeen);
    RecordProperty("temporaries_left_by_kills", temporariesLeftByKills);
}

std::vector<std::string> kindNames()
{
    std::vector<std::string> names;
    for (const SaveKind& kind : saveKinds())
        names.emplace_back(kind.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryFileKind, KillDuringSaveTest, ::testing::ValuesIn(kindNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
} // namespace vantorix::stress
