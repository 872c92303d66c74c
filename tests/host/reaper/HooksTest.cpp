// plugin_register's hooks, actions through "hookcommand2", the accelerator
// and custom actions, and the console.

#include "reaper/SimFixture.h"

#include <vector>

namespace
{
std::vector<int> seenCommands;
std::vector<std::string> calls;
bool handleAll = false;

void timerA()
{
    calls.push_back("A");
}
void timerB()
{
    calls.push_back("B");
}

bool commandHook(KbdSectionInfo* section, int command, int, int, int, HWND)
{
    EXPECT_NE(section, nullptr);
    EXPECT_EQ(section->uniqueID, 0);
    seenCommands.push_back(command);
    return handleAll;
}

bool secondCommandHook(KbdSectionInfo*, int command, int, int, int, HWND)
{
    seenCommands.push_back(-command);
    return false;
}

int focusedField(MSG*, accelerator_register_t*)
{
    return -1;
}

int notMine(MSG*, accelerator_register_t*)
{
    return 0;
}

void* hook(ReaperTimerCallback f)
{
    return reinterpret_cast<void*>(f);
}
void* hook(ReaperHookCommand2 f)
{
    return reinterpret_cast<void*>(f);
}
} // namespace

class HooksTest : public SimTest
{
protected:
    HooksTest()
    {
        seenCommands.clear();
        calls.clear();
        handleAll = false;
    }
};

TEST_F(HooksTest, TimersRegisterOnceAndUnregisterWithTheSamePointer)
{
    EXPECT_NE(api.plugin_register("timer", hook(timerA)), 0);
    EXPECT_NE(api.plugin_register("timer", hook(timerA)), 0);
    EXPECT_NE(api.plugin_register("timer", hook(timerB)), 0);
    sim.fireTimer();
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(api.plugin_register("-timer", hook(timerA)), 1);
    EXPECT_EQ(api.plugin_register("-timer", hook(timerA)), 0) << "not registered any more";
    sim.fireTimer();
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "B"}));
    EXPECT_EQ(api.plugin_register("timer", nullptr), 0);
    EXPECT_EQ(api.plugin_register("no_such_kind", hook(timerA)), 0);
}

TEST_F(HooksTest, CommandsReachTheHooksBeforeReaperRunsThem)
{
    api.plugin_register("hookcommand2", hook(commandHook));
    api.plugin_register("hookcommand2", hook(secondCommandHook));
    struct Case
    {
        int command;
        bool handled;
        int playStateAfter;
    };
    const Case cases[] = {
        {40044, false, 1}, // play/stop from stopped
        {40073, false, 2}, // play/pause while playing
        {1008, false, 1},  // pause while paused resumes
        {40044, true, 1},  // swallowed by the hook
        {40044, false, 0}, {1007, false, 1}, {1016, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        handleAll = c.handled;
        seenCommands.clear();
        EXPECT_EQ(sim.runCommand(c.command), c.handled);
        EXPECT_EQ(api.GetPlayState(), c.playStateAfter);
        const std::vector<int> expected =
            c.handled ? std::vector<int>{c.command} : std::vector<int>{c.command, -c.command};
        EXPECT_EQ(seenCommands, expected) << "the second hook runs only when the first declines";
    }
    // Main_OnCommand takes the same path.
    handleAll = false;
    api.Main_OnCommand(41588, 0);
    EXPECT_EQ(seenCommands.back(), -41588);
    EXPECT_EQ(sim.commandsRun().back().command, 41588);
}

TEST_F(HooksTest, SavingGivesAnUnsavedProjectItsFileAndClearsModified)
{
    char path[1024] = {};
    api.EnumProjects(-1, path, sizeof(path));
    EXPECT_STREQ(path, "");
    sim.addTrack("edit");
    EXPECT_EQ(api.GetSetProjectInfo(nullptr, "DIRTY", 0, false), 1.0);
    sim.setSaveAsPath("C:\\Music\\Saved.RPP");
    api.Main_OnCommand(40026, 0);
    api.EnumProjects(-1, path, sizeof(path));
    EXPECT_STREQ(path, "C:\\Music\\Saved.RPP");
    EXPECT_EQ(api.GetSetProjectInfo(nullptr, "DIRTY", 0, false), 0.0);

    // A save the hook swallows saves nothing.
    api.plugin_register("hookcommand2", hook(commandHook));
    handleAll = true;
    sim.addTrack("another edit");
    api.Main_OnCommand(40026, 0);
    EXPECT_EQ(api.GetSetProjectInfo(nullptr, "DIRTY", 0, false), 1.0);
}

TEST_F(HooksTest, CustomActionsGetUniqueCommandIdsThatReachTheCommandHook)
{
    custom_action_register_t toggle{0, "FERRUL_TOGGLE_UI", "Ferrulo: Show/Hide UI", nullptr};
    custom_action_register_t other{0, "OTHER_ACTION", "Other", nullptr};
    custom_action_register_t duplicate{0, "FERRUL_TOGGLE_UI", "Again", nullptr};
    custom_action_register_t anonymous{0, nullptr, "Script", nullptr};
    const int id = api.plugin_register("custom_action", &toggle);
    EXPECT_GT(id, 0);
    const int otherId = api.plugin_register("custom_action", &other);
    EXPECT_GT(otherId, 0);
    EXPECT_NE(id, otherId);
    EXPECT_EQ(api.plugin_register("custom_action", &duplicate), 0);
    EXPECT_EQ(api.plugin_register("custom_action", &anonymous), 0);
    EXPECT_EQ(sim.customActionCommand("FERRUL_TOGGLE_UI"), id);

    api.plugin_register("hookcommand2", hook(commandHook));
    handleAll = true;
    EXPECT_TRUE(sim.runCommand(id));
    EXPECT_EQ(seenCommands, std::vector<int>{id});

    EXPECT_EQ(api.plugin_register("-custom_action", &toggle), 1);
    EXPECT_EQ(sim.customActionCommand("FERRUL_TOGGLE_UI"), 0);
    EXPECT_EQ(sim.hookCount("custom_action"), 1u);
}

TEST_F(HooksTest, AcceleratorsAnswerInQueueOrder)
{
    accelerator_register_t declining{notMine, true, nullptr};
    accelerator_register_t field{focusedField, true, nullptr};
    MSG key{};
    key.message = 0x100;
    key.wParam = ' ';
    EXPECT_EQ(sim.pressKey(key), 0) << "nothing registered";
    api.plugin_register("accelerator", &declining);
    EXPECT_EQ(sim.pressKey(key), 0);
    api.plugin_register("accelerator", &field);
    EXPECT_EQ(sim.pressKey(key), -1);
    api.plugin_register("-accelerator", &field);
    api.plugin_register("<accelerator", &field);
    EXPECT_EQ(sim.pressKey(key), -1) << "registered at the front";
    EXPECT_EQ(sim.hookCount("accelerator"), 2u);
    EXPECT_EQ(api.plugin_register("-accelerator", &field), 1);
    EXPECT_EQ(api.plugin_register("-accelerator", &declining), 1);
    EXPECT_EQ(sim.hookCount("accelerator"), 0u);
}

TEST_F(HooksTest, ConsoleAppendsClearsAndOpens)
{
    std::string printed;
    sim.setConsoleListener([&](const std::string& text) { printed += text; });
    api.ShowConsoleMsg("!SHOW:quiet\n");
    EXPECT_FALSE(sim.consoleOpen());
    api.ShowConsoleMsg("[Quorvel] hello\n");
    EXPECT_TRUE(sim.consoleOpen());
    EXPECT_EQ(sim.console(), "quiet\n[Quorvel] hello\n");
    EXPECT_EQ(printed, "quiet\n[Quorvel] hello\n");
    api.ShowConsoleMsg("");
    EXPECT_EQ(sim.console(), "");
    api.ShowConsoleMsg(nullptr);
}

TEST_F(HooksTest, UndoPointsAreRecordedInTheCurrentProject)
{
    api.Undo_OnStateChangeEx("Quorvel: modulation", 1, -1);
    const auto points = sim.undoPoints();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].description, "Quorvel: modulation");
    EXPECT_EQ(points[0].whichStates, 1);
    EXPECT_EQ(points[0].trackParam, -1);
}
