/*
 * Tests a queue that admits items by weight against a budget. give(item, weight, stop token) waits
 * while the budget is spent and returns true once the item is queued. take() waits for an item and
 * returns nullopt once the queue is closed and drained. A taken item keeps counting against the
 * budget until the next take. An item heavier than the whole budget passes when nothing else is
 * counted. Closing the queue, or a stop request on the token, releases a waiting giver with false.
 */
#include "library/BoundedQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

using namespace yomikura;

namespace {

using namespace std::chrono_literals;

// Long enough for a giver that is not held back to have returned.
constexpr auto kSettle = 100ms;

TEST(BoundedQueue, ItemsWithinTheBudgetPassAtOnceAndInOrder)
{
    // The budget is 10, and weights 3 + 3 + 4 fill it exactly, so no give here waits.
    BoundedQueue<std::string> queue(10);
    EXPECT_TRUE(queue.give("一", 3, {}));
    EXPECT_TRUE(queue.give("二", 3, {}));
    EXPECT_TRUE(queue.give("三", 4, {}));
    queue.close();

    EXPECT_EQ(queue.take(), "一");
    EXPECT_EQ(queue.take(), "二");
    EXPECT_EQ(queue.take(), "三");
    // Closed and emptied, take returns nullopt instead of waiting.
    EXPECT_EQ(queue.take(), std::nullopt);
}

TEST(BoundedQueue, AGiverOverTheBudgetWaitsUntilTheTakerIsDoneWithAnItem)
{
    BoundedQueue<std::string> queue(10);
    // 6 of the 10 is used, so a second weight-6 item would make 12 and must wait.
    ASSERT_TRUE(queue.give("一", 6, {}));
    std::atomic<bool> given = false;
    auto giver = std::async(std::launch::async, [&] {
        const bool result = queue.give("二", 6, {});
        given = true;
        return result;
    });

    // Taken, the first still counts while the taker works on it.
    EXPECT_EQ(queue.take(), "一");
    // After the settle time, given still false shows the giver is held, even though the first item
    // has left the queue.
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(given);

    // Asking for the next one is being done with the first.
    EXPECT_EQ(queue.take(), "二");
    EXPECT_TRUE(giver.get());
}

TEST(BoundedQueue, AnItemHeavierThanTheBudgetPassesAlone)
{
    BoundedQueue<std::string> queue(10);
    // Weight 100 passes against a budget of 10 because nothing else is counted. The weight-1 giver
    // then waits, even though 1 alone would fit.
    EXPECT_TRUE(queue.give("大", 100, {}));
    std::atomic<bool> given = false;
    auto giver = std::async(std::launch::async, [&] {
        const bool result = queue.give("小", 1, {});
        given = true;
        return result;
    });

    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(given);
    EXPECT_EQ(queue.take(), "大");
    EXPECT_EQ(queue.take(), "小");
    EXPECT_TRUE(giver.get());
}

TEST(BoundedQueue, ClosingReleasesAWaitingGiverAndKeepsWhatWasGiven)
{
    BoundedQueue<std::string> queue(10);
    ASSERT_TRUE(queue.give("一", 10, {}));
    auto giver = std::async(std::launch::async, [&] { return queue.give("二", 1, {}); });
    std::this_thread::sleep_for(kSettle);

    queue.close();

    // Closing releases the waiting give with false, but "一", given before the close, can still be
    // taken.
    EXPECT_FALSE(giver.get());
    EXPECT_EQ(queue.take(), "一");
    EXPECT_EQ(queue.take(), std::nullopt);
    // After close, give returns false even for weight 0.
    EXPECT_FALSE(queue.give("三", 0, {}));
}

TEST(BoundedQueue, AStopRequestReleasesAWaitingGiver)
{
    BoundedQueue<std::string> queue(10);
    ASSERT_TRUE(queue.give("一", 10, {}));
    std::stop_source stop;
    auto giver = std::async(std::launch::async, [&] { return queue.give("二", 1, stop.get_token()); });
    std::this_thread::sleep_for(kSettle);

    // The stop request on the token passed to give returns it false without closing the queue, so
    // "一" is still taken.
    stop.request_stop();

    EXPECT_FALSE(giver.get());
    EXPECT_EQ(queue.take(), "一");
}

TEST(BoundedQueue, ATakerWaitsForTheNextItem)
{
    BoundedQueue<std::string> queue(10);
    // take on an empty, open queue blocks until a give arrives.
    auto taker = std::async(std::launch::async, [&] { return queue.take(); });
    std::this_thread::sleep_for(kSettle);

    ASSERT_TRUE(queue.give("一", 1, {}));

    EXPECT_EQ(taker.get(), "一");
}

} // namespace
