// The real plug-in binding to the simulated REAPER through the VST3 host:
// its four hooks, registered once per process while an instance is bound,
// and what they do for REAPER's current project.

#include "support/HostedPlugin.h"

#include "platform/reaper/State.h"

#include <memory>
#include <string>

namespace
{
const char* const hookKinds[] = {"timer", "hookcommand2", "accelerator", "custom_action"};

// True only when each kind has exactly `count` entries, so a count of 0 proves that none is left
// and a partial registration fails for 0 and for 1 alike.
bool hooksRegistered(const simreaper::SimulatedReaper& reaper, std::size_t count)
{
    for (const char* kind : hookKinds)
        if (reaper.hookCount(kind) != count)
            return false;
    return true;
}

int toggleUiCommand(const simreaper::SimulatedReaper& reaper)
{
    return reaper.customActionCommand("FERRUL_TOGGLE_UI");
}

// Looks at FX 0 of the track, which is where both the fixture's plug-in and InstanceInNewTab's
// stand.
bool windowOpen(const simreaper::SimulatedReaper& reaper, MediaTrack* track)
{
    return reaper.function<reaper::fn::TrackFX_GetOpen>("TrackFX_GetOpen")(track, 0);
}

// A further instance of the loaded module, hosted as FX 0 of a new first
// track in a new project tab (which becomes current).
struct InstanceInNewTab
{
    // The order matters: the new tab becomes current first, so the track lands in it, and the
    // effect is on the track before the instance is created, so a parent lookup by `hostedId` can
    // find it.
    InstanceInNewTab(HostedPlugin& plugin, int hostedId)
    {
        project = plugin.reaper.openProjectTab("");
        track = plugin.reaper.addTrack("Plug-in");
        plugin.reaper.addHostedFx(track, "VST3: Ferrulo", hostedId);
        services.getApi = plugin.services.getApi;
        // Holds a reference to the fixture's simulated REAPER, so the HostedPlugin must outlive
        // this struct.
        services.getParent = [&reaper = plugin.reaper, hostedId](vst3host::uint32 w)
        { return reaper.hostedFxParent(hostedId, w); };
        std::string error;
        instance = plugin.host.createInstance(*plugin.module, &services, error);
        // A constructor cannot use a fatal assertion, so the caller has to check `instance` before
        // using it.
        EXPECT_NE(instance, nullptr) << error;
    }

    ReaProject* project = nullptr;
    MediaTrack* track = nullptr;
    vst3host::ReaperServices services;
    // Declared after `services`, whose address it was created with, so that it is destroyed first.
    std::unique_ptr<vst3host::PluginInstance> instance;
};
} // namespace

TEST(ReaperHooksInHost, RegistersItsHooksOnceWhileAnyInstanceIsBound)
{
    HostedPlugin plugin(FERRULO_VST3_BUNDLE);
    ASSERT_NE(plugin.instance, nullptr);
    EXPECT_TRUE(plugin.instance->askedForReaper());
    ASSERT_TRUE(hooksRegistered(plugin.reaper, 1));
    const int firstCommand = toggleUiCommand(plugin.reaper);
    EXPECT_GT(firstCommand, 0);
    {
        // The lock lasts for this block only and is let go before the next instance is created.
        simreaper::Locked sim;
        ASSERT_EQ(sim->hooks.customActions.size(), 1u);
        EXPECT_STREQ(sim->hooks.customActions.front().record->name, "Ferrulo: Show/Hide UI");
    }

    auto second = plugin.newInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(hooksRegistered(plugin.reaper, 1));

    // The instance that registered the hooks goes first. They must stay for the second one, under
    // the same command id, and the command must still open the window.
    plugin.instance.reset();
    EXPECT_TRUE(hooksRegistered(plugin.reaper, 1));
    plugin.reaper.fireTimer();
    EXPECT_TRUE(plugin.reaper.runCommand(firstCommand));
    EXPECT_TRUE(windowOpen(plugin.reaper, plugin.track));

    second.reset();
    EXPECT_TRUE(hooksRegistered(plugin.reaper, 0));
    // With no hook left, a tick must pass without reaching into the instances that are gone.
    plugin.reaper.fireTimer();

    plugin.instance = plugin.newInstance();
    ASSERT_NE(plugin.instance, nullptr);
    EXPECT_TRUE(hooksRegistered(plugin.reaper, 1));
    const int renewedCommand = toggleUiCommand(plugin.reaper);
    EXPECT_GT(renewedCommand, 0);
    // Registering again gives a new id, and the old one must be dead. The window was opened above,
    // so the stale command leaves it open and the renewed one closes it.
    EXPECT_NE(renewedCommand, firstCommand);
    EXPECT_FALSE(plugin.reaper.runCommand(firstCommand));
    EXPECT_TRUE(windowOpen(plugin.reaper, plugin.track));
    EXPECT_TRUE(plugin.reaper.runCommand(renewedCommand));
    EXPECT_FALSE(windowOpen(plugin.reaper, plugin.track));
}

TEST(ReaperHooksInHost, RegistersNothingWhenReaperLacksAFunction)
{
    for (const char* name : {"CountTrackMediaItems", "plugin_register", "EnumProjects",
                             "Envelope_Evaluate", "CountSelectedTracks"})
    {
        SCOPED_TRACE(name);
        HostedPlugin plugin(FERRULO_VST3_BUNDLE);
        ASSERT_NE(plugin.instance, nullptr);
        // The first instance bound with all functions present. It has to go before one is
        // withheld, or its own hooks would still be counted and hide what the second instance
        // does.
        plugin.instance.reset();
        plugin.reaper.withhold(name);
        plugin.instance = plugin.newInstance();
        ASSERT_NE(plugin.instance, nullptr);
        // The plug-in did find REAPER, so the zero count below comes from the lacking function:
        // one that is absent keeps back all four hooks.
        EXPECT_TRUE(plugin.instance->askedForReaper());
        EXPECT_TRUE(hooksRegistered(plugin.reaper, 0));
    }
}

TEST(ReaperHooksInHost, RegistersNothingInAHostThatIsNotReaper)
{
    HostedPlugin plugin(FERRULO_VST3_BUNDLE, HostedPlugin::Host::PlainVst3);
    ASSERT_NE(plugin.instance, nullptr);
    EXPECT_TRUE(hooksRegistered(plugin.reaper, 0));
    plugin.instance.reset();
    EXPECT_TRUE(hooksRegistered(plugin.reaper, 0));
}

TEST(ReaperHooksInHost, TheCustomActionTogglesThePluginWindowOfTheCurrentProject)
{
    HostedPlugin plugin(FERRULO_VST3_BUNDLE);
    ASSERT_NE(plugin.instance, nullptr);
    // Taken before the next line, which opens another tab and makes that one current.
    ReaProject* const first = plugin.reaper.currentProject();
    // Each hosted effect needs an id of its own: the fixture's, this one's at + 1 and the
    // unrelated one's at + 2.
    InstanceInNewTab other(plugin, HostedPlugin::hostedId + 1);
    ASSERT_NE(other.instance, nullptr);
    ReaProject* const withoutInstance = plugin.reaper.openProjectTab("");
    MediaTrack* const unrelated = plugin.reaper.addTrack("Other");
    plugin.reaper.addHostedFx(unrelated, "VST3: Other", HostedPlugin::hostedId + 2);
    const int command = toggleUiCommand(plugin.reaper);
    ASSERT_GT(command, 0);

    // `handled` is what the command must return; the two flags are the windows' states after it.
    struct Step
    {
        ReaProject* current;
        bool handled;
        bool firstOpen;
        bool otherOpen;
    };
    // The rows build on each other, so their order counts. The first two open one window each, the
    // third finds no instance in its project and changes nothing, and the last two close the
    // windows one by one, each leaving the other as it was.
    const Step steps[] = {
        {first, true, true, false},           {other.project, true, true, true},
        {withoutInstance, false, true, true}, {first, true, false, true},
        {other.project, true, false, false},
    };
    for (const auto& step : steps)
    {
        plugin.reaper.switchToProject(step.current);
        EXPECT_EQ(plugin.reaper.runCommand(command), step.handled);
        EXPECT_EQ(windowOpen(plugin.reaper, plugin.track), step.firstOpen);
        EXPECT_EQ(windowOpen(plugin.reaper, other.track), step.otherOpen);
        EXPECT_FALSE(windowOpen(plugin.reaper, unrelated));
        // A tick between the steps lets the timer hook meet each project as the current one.
        plugin.reaper.fireTimer();
    }
}

TEST(ReaperHooksInHost, WithoutTextFocusTransportSaveAndKeysGoOnToReaper)
{
    HostedPlugin plugin(FERRULO_VST3_BUNDLE);
    ASSERT_NE(plugin.instance, nullptr);
    const auto playState = plugin.reaper.function<reaper::fn::GetPlayState>("GetPlayState");
    const auto enumProjects = plugin.reaper.function<reaper::fn::EnumProjects>("EnumProjects");

    // False means that no hook took the command; the play state going to 1 and back to 0 shows
    // that the simulated REAPER then carried it out itself.
    EXPECT_FALSE(plugin.reaper.runCommand(40044));
    EXPECT_EQ(playState(), 1);
    EXPECT_FALSE(plugin.reaper.runCommand(40044));
    EXPECT_EQ(playState(), 0);

    MSG key{};
    key.message = 0x0100; // key down
    key.wParam = ' ';
    // Zero means that the key was not eaten by the accelerator hook.
    EXPECT_EQ(plugin.reaper.pressKey(key), 0);

    EXPECT_FALSE(plugin.reaper.runCommand(40026));
    char path[1024] = {};
    // An index of -1 asks for the current project. The buffer starts out empty, so a path in it
    // shows that the save went through.
    enumProjects(-1, path, sizeof(path));
    EXPECT_STRNE(path, "");
}
