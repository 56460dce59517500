// A device's work queue: one thread of its own, jobs in order, a waiting job
// replaced by a newer one of its key, and after a stop nothing more runs.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "gate.h"

#include "devices/device_work_queue.h"

using namespace std::chrono_literals;
using vantorix::DeviceWorkQueue;

namespace {

using vantorix::testing::Gate;

class DeviceWorkQueueTest : public ::testing::Test {
protected:
    DeviceWorkQueue queue;
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;

    DeviceWorkQueue::Job job(int id)
    {
        return [this, id] {
            std::lock_guard lock(mutex);
            ran.push_back(id);
            threads.push_back(std::this_thread::get_id());
        };
    }
};

TEST_F(DeviceWorkQueueTest, JobsRunInOrderOnOneThreadOfTheirOwn)
{
    EXPECT_FALSE(queue.threadAlive()) << "no thread before the first job";
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(queue.post(job(id)), DeviceWorkQueue::Posted::Queued);
    ASSERT_TRUE(queue.waitIdle(5s));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    for (std::thread::id id : threads) {
        EXPECT_EQ(id, threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
    EXPECT_FALSE(queue.onQueueThread());
    std::atomic<bool> inside{false};
    queue.post([&] { inside = queue.onQueueThread(); });
    ASSERT_TRUE(queue.waitIdle(5s));
    EXPECT_TRUE(inside);
}

TEST_F(DeviceWorkQueueTest, AWaitingJobIsReplacedInItsPlaceByANewerOneOfItsKey)
{
    Gate gate;
    queue.post([&] { gate.pass(); });
    EXPECT_EQ(queue.post(job(10), "frame"), DeviceWorkQueue::Posted::Queued);
    queue.post(job(20));
    EXPECT_EQ(queue.post(job(11), "frame"), DeviceWorkQueue::Posted::Replaced);
    queue.post(job(30), "status");
    EXPECT_FALSE(queue.idle());
    gate.open();
    ASSERT_TRUE(queue.waitIdle(5s));
    EXPECT_EQ(ran, (std::vector<int>{11, 20, 30}));
}

TEST_F(DeviceWorkQueueTest, AStopWaitsForTheRunningJobDropsTheWaitingAndRefusesMore)
{
    Gate gate;
    std::atomic<bool> started{false};
    queue.post([&] {
        started = true;
        gate.pass();
    });
    queue.post(job(1));
    while (!started)
        std::this_thread::yield();
    // The gate opens only once the stop has begun (the queue refuses new
    // work from then on), so the waiting job is dropped, never run; the
    // empty jobs posted meanwhile are dropped with it.
    std::thread opener([&] {
        while (queue.post([] {}) != DeviceWorkQueue::Posted::Refused)
            std::this_thread::yield();
        gate.open();
    });
    EXPECT_EQ(queue.stop(), vantorix::Worker::StopResult::Ended);
    opener.join();
    EXPECT_EQ(queue.post(job(2)), DeviceWorkQueue::Posted::Refused);
    EXPECT_TRUE(ran.empty());
    EXPECT_FALSE(queue.threadAlive());
    EXPECT_TRUE(queue.idle());
}

} // namespace
