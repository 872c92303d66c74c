#include "modulation/realtime/GraphHandshake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(GraphHandshake, ASideThatIsInKeepsTheOtherOutWithoutLeavingItsFlagUp)
{
    std::atomic<bool> rebuild{false};
    std::atomic<bool> audio{false};

    ASSERT_TRUE(graph_handshake::tryEnter(rebuild, audio));
    EXPECT_FALSE(graph_handshake::tryEnter(audio, rebuild));
    EXPECT_FALSE(audio.load()) << "a side that backs off lowers its flag again";

    graph_handshake::leave(rebuild);
    EXPECT_FALSE(rebuild.load());
    EXPECT_TRUE(graph_handshake::tryEnter(audio, rebuild));
    EXPECT_FALSE(graph_handshake::tryEnter(rebuild, audio));
    graph_handshake::leave(audio);
}

// Two threads enter as fast as they can; the one inside checks that it is
// alone. A side that tested the other's flag before raising its own would be
// caught here within a few thousand rounds.
TEST(GraphHandshake, TwoThreadsAreNeverInsideTogetherAndBothGetIn)
{
    std::atomic<bool> flags[2]{};
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::atomic<bool> stop{false};
    std::atomic<long> entries[2]{};

    auto side = [&](int me)
    {
        while (!stop.load(std::memory_order_relaxed))
        {
            if (!graph_handshake::tryEnter(flags[me], flags[1 - me]))
                continue;
            if (inside.fetch_add(1) != 0)
                overlap = true;
            entries[me].fetch_add(1, std::memory_order_relaxed);
            inside.fetch_sub(1);
            graph_handshake::leave(flags[me]);
        }
    };

    std::thread audio(side, 1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    std::thread stopper(
        [&]
        {
            std::this_thread::sleep_until(end);
            stop = true;
        });
    side(0);
    audio.join();
    stopper.join();

    EXPECT_FALSE(overlap.load());
    EXPECT_GT(entries[0].load(), 0);
    EXPECT_GT(entries[1].load(), 0);
}
