// A page's write queue: jobs run on the device's work queue in order, a
// waiting job is replaced by a newer one of its key, results and the busy
// state come back on the UI thread, and a stopped queue takes nothing more.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "gate.h"

#include "devices/device_work_queue.h"
#include "ui/pages/device_write_queue.h"

using vantorix::ui::DeviceWriteQueue;

namespace {

using vantorix::testing::Gate;

class DeviceWriteQueueTest : public ::testing::Test {
protected:
    vantorix::DeviceWorkQueue work;
    std::recursive_mutex modelLock;
    DeviceWriteQueue queue{work, modelLock};
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;

    DeviceWriteQueue::Job job(int id, int result = 1)
    {
        return [this, id, result] {
            std::lock_guard lock(mutex);
            ran.push_back(id);
            threads.push_back(std::this_thread::get_id());
            return result;
        };
    }
    bool idle() { return QTest::qWaitFor([&] { return !queue.busy(); }, 5000); }
};

TEST_F(DeviceWriteQueueTest, JobsRunInOrderOffTheUiThreadAndTheirResultsComeBack)
{
    QSignalSpy busy(&queue, &DeviceWriteQueue::busyChanged);
    QSignalSpy finished(&queue, &DeviceWriteQueue::jobFinished);
    queue.post(job(1));
    EXPECT_TRUE(queue.busy());
    queue.post(job(2, -3));
    queue.post(job(3));
    ASSERT_TRUE(idle());
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    for (std::thread::id id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
    ASSERT_EQ(finished.count(), 3);
    EXPECT_EQ(finished.at(1).at(0).toInt(), -3);
    // Busy once for the burst, idle once after it.
    ASSERT_EQ(busy.count(), 2);
    EXPECT_TRUE(busy.at(0).at(0).toBool());
    EXPECT_FALSE(busy.at(1).at(0).toBool());
}

TEST_F(DeviceWriteQueueTest, AWaitingJobIsReplacedByANewerOneOfItsKeyOnly)
{
    Gate gate;
    queue.post([&] {
        gate.pass();
        return 1;
    });
    // While the first runs: a slider's values, and another kind of change.
    queue.post(job(10), "slider");
    queue.post(job(20), "other");
    queue.post(job(11), "slider");
    queue.post(job(12), "slider");
    queue.post(job(30));
    queue.post(job(31));
    gate.open();
    ASSERT_TRUE(idle());
    EXPECT_EQ(ran, (std::vector<int>{12, 20, 30, 31}));
}

TEST_F(DeviceWriteQueueTest, AStoppedQueueDropsItsWaitingJobsAndTakesNoMoreWhileTheDeviceWorksOn)
{
    Gate gate;
    std::atomic<bool> started{false};
    queue.post([&] {
        started = true;
        gate.pass();
        return 1;
    });
    queue.post(job(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 5000));
    queue.stop();
    queue.post(job(2));
    // The device's own work is not the page's to drop.
    std::atomic<bool> deviceWork{false};
    work.post([&] { deviceWork = true; });
    gate.open();
    ASSERT_TRUE(work.waitIdle(std::chrono::seconds(5)));
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(deviceWork);
}

TEST_F(DeviceWriteQueueTest, AJobHoldsTheModelLockSoTheWindowReadsNoHalfChange)
{
    std::atomic<bool> windowCouldRead{true};
    queue.post([&] {
        std::thread window([&] {
            std::unique_lock lock(modelLock, std::try_to_lock);
            windowCouldRead = lock.owns_lock();
        });
        window.join();
        return 1;
    });
    ASSERT_TRUE(idle());
    EXPECT_FALSE(windowCouldRead);
}

TEST_F(DeviceWriteQueueTest, AReplacedJobLeavesTheQueueBusyOnceAndIdleOnce)
{
    QSignalSpy busy(&queue, &DeviceWriteQueue::busyChanged);
    QSignalSpy finished(&queue, &DeviceWriteQueue::jobFinished);
    Gate gate;
    work.post([&] { gate.pass(); }); // the device is busy with its own work
    queue.post(job(1), "slider");
    queue.post(job(2), "slider");
    gate.open();
    ASSERT_TRUE(idle());
    EXPECT_EQ(ran, std::vector<int>{2});
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(busy.count(), 2);
}

} // namespace
