#include "core/util/Worker.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

using namespace dexorin;

namespace {

// A task that runs until it is asked to stop, and says whether it began stopped.
struct Spinner {
    std::promise<bool> began;
    std::atomic<bool> ended{false};
    void operator()(std::stop_token stop)
    {
        began.set_value(stop.stop_requested());
        while (!stop.stop_requested())
            std::this_thread::yield();
        ended = true;
    }
};

TEST(Worker, StopRequestsReachTheTaskWhenEverTheyAreMade)
{
    {
        Spinner early;
        TWorker worker;
        worker.RequestStop(); // before there is a thread
        worker.Start(std::ref(early));
        worker.Join();
        EXPECT_TRUE(early.began.get_future().get());
        EXPECT_TRUE(early.ended);

        worker.Reset(); // the next task starts afresh
        Spinner late;
        auto began = late.began.get_future();
        worker.Start(std::ref(late));
        EXPECT_FALSE(began.get());
        EXPECT_FALSE(late.ended);
        worker.RequestStop();
        worker.Join();
        EXPECT_TRUE(late.ended);
    }
    {
        // A task on the calling thread is stopped from another one; the destructor stops and
        // joins a task still running.
        Spinner inline_, owned;
        auto ownedBegan = owned.began.get_future();
        {
            TWorker worker;
            std::thread stopper([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                worker.RequestStop();
            });
            worker.Run(std::ref(inline_));
            stopper.join();
            EXPECT_TRUE(inline_.ended);

            worker.Reset();
            worker.Start(std::ref(owned));
            ownedBegan.wait();
        }
        EXPECT_TRUE(owned.ended);
    }
}

TEST(Worker, ATaskMayWaitForItsOwnWorkerWithoutHanging)
{
    TWorker worker;
    std::promise<void> done;
    worker.Start([&](std::stop_token) {
        worker.Join(); // an end notification that waits for the worker returns at once
        done.set_value();
    });
    EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    worker.Join();
    EXPECT_FALSE(worker.Started());
}

} // namespace
