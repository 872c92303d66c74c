// The host program's "wait": the counts of timer ticks and audio blocks to
// wait for reach the program's main loop; a malformed line waits for nothing.

#include "CommandFixture.h"

#include <string>
#include <vector>

TEST_F(CommandTest, WaitTakesTicksAndBlocksOrSaysHowToWriteTheLine)
{
    const std::string usage = "error: usage: wait TICKS [BLOCKS]";
    struct Case
    {
        const char* line;
        std::string printed;
    };
    const Case cases[] = {
        {"wait 30", "wait 30 0"}, {"wait 30 90", "wait 30 90"}, {"wait 0 0", "wait 0 0"},
        {"wait", usage},          {"wait -1", usage},           {"wait 3 -1", usage},
        {"wait x", usage},        {"wait 3 4 5", usage},        {"wait 3.5", usage},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), std::vector<std::string>{c.printed});
    }
    const auto help = run("help");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_NE(help[0].find("\n  wait TICKS [BLOCKS]"), std::string::npos);
}
