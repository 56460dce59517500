/*
 * Exercises TaskQueue, which runs closures on the thread that owns it. send from the owner runs
 * the task at once. send from another thread blocks until the owner's runOne executes the task.
 * wake and waitUntil let the owner sleep until work or a deadline. close drops queued tasks but
 * lets a running one finish, and afterwards posted tasks never run.
 */
#include "platform/task_queue.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/stop_event.h"

using namespace std::chrono_literals;
using vantorix::StopEvent;
using vantorix::TaskQueue;

namespace {

TEST(TaskQueueTest, OwnerRunsSentTasksAtOnceAndOthersWaitForThem)
{
    TaskQueue queue;
    int ran = 0;
    queue.send([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    // Nothing was queued, so runOne reports false.
    EXPECT_FALSE(queue.runOne());

    std::atomic<bool> returned{false};
    std::thread worker([&] {
        queue.send([&] { ++ran; });
        returned = true;
    });
    // wait returns once the worker's task is queued; the worker is still blocked inside send,
    // which is why returned is still false.
    queue.wait();
    EXPECT_FALSE(returned);
    EXPECT_TRUE(queue.runOne());
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(ran, 2);
}

TEST(TaskQueueTest, AWakeBeforeTheWaitIsNotLost)
{
    TaskQueue queue;
    queue.wake();
    const auto before = std::chrono::steady_clock::now();
    // The wake came first, so waitUntil has to return at once instead of sleeping the full ten
    // seconds; the 5 s bound leaves room for slow machines.
    queue.waitUntil(before + 10s);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
}

TEST(TaskQueueTest, CloseDropsWaitingTasksButWaitsForARunningOne)
{
    TaskQueue queue;
    StopEvent started;
    StopEvent release;
    std::atomic<bool> firstReturned{false};
    std::atomic<bool> secondRan{false};
    std::thread first([&] {
        queue.send([&] {
            started.set();
            release.waitFor(10s);
        });
        firstReturned = true;
    });
    queue.wait();
    std::thread runner([&] { queue.runOne(); });
    ASSERT_TRUE(started.waitFor(10s));

    std::thread second([&] { queue.send([&] { secondRan = true; }); });
    queue.close(); // the second task may be queued or not yet: either way it never runs
    second.join();
    EXPECT_FALSE(firstReturned); // its task has started and uses its frame

    release.set();
    runner.join();
    first.join();
    EXPECT_TRUE(firstReturned);
    EXPECT_FALSE(secondRan);
    queue.post([&] { secondRan = true; });
    // After close a posted task is dropped, so runOne finds nothing to run.
    EXPECT_FALSE(queue.runOne());
}

} // namespace
