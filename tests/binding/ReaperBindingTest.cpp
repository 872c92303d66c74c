// Handing the host context to a processor: binding REAPER's functions in
// order, starting the instance, registering the hooks, and "Unsaved".

#include "InProcessReaper.h"
#include "foundation/shared/Identifiers.h"

#include "platform/reaper/State.h"
#include "shell/processor/ProcessorRegistry.h"
#include "foundation/host/ReaperApi.h"
#include "shell/host/ReaperHooks.h"
#include "extension/instance/UnsavedProject.h"

#include <algorithm>
#include <iterator>

namespace
{
// Binds plug-in instances to a simulated REAPER and checks what the hand-over of the host context
// leaves behind. `missing` names the functions the lookup refuses and `asked` collects the names
// looked up, so a test sets or clears both before the hand-over it wants to observe.
// isBoundAndStarted and isUnbound then read the outcome from three places that have to agree: the
// bound flag, the registry and the extension's project.
std::vector<std::string> namesUpTo(std::size_t lastPosition)
{
    // lastPosition is itself included, hence the + 1 for the past-the-end iterator: position 0
    // gives a list of one name.
    return {std::begin(reaper::functionNames),
            std::begin(reaper::functionNames) + static_cast<std::ptrdiff_t>(lastPosition + 1)};
}

std::size_t positionOf(const std::string& name)
{
    const auto* found =
        std::find_if(std::begin(reaper::functionNames), std::end(reaper::functionNames),
                     [&](const char* n) { return name == n; });
    // A name that is not in the table gives the table's length, which is no valid position for
    // namesUpTo, so callers pass listed names only.
    return static_cast<std::size_t>(found - std::begin(reaper::functionNames));
}

bool isBoundAndStarted(AudioPluginAudioProcessor& processor, ReaProject* project)
{
    return processor.apiBound && ProcessorRegistry::contains(&processor) &&
           processor.getExtension().project == project;
}

// Stricter than the negation of isBoundAndStarted: all three traces must be absent, so a
// half-finished start satisfies neither helper.
bool isUnbound(AudioPluginAudioProcessor& processor)
{
    return !processor.apiBound && !ProcessorRegistry::contains(&processor) &&
           processor.getExtension().project == nullptr;
}
} // namespace

using ReaperBinding = InProcessReaper;

TEST_F(ReaperBinding, BindsEveryFunctionInOrderThenStartsAndRegistersTheHooks)
{
    auto& processor = bindNew();

    // Comparing whole vectors checks the order too, and that no name is asked for twice.
    EXPECT_EQ(asked, namesUpTo(reaper::functionCount - 1));
    for (std::size_t i = 0; i < reaper::functionCount; ++i)
        EXPECT_EQ(ReaperApi::entry(i), reaper.getReaperApi(reaper::functionNames[i]))
            << reaper::functionNames[i];
    EXPECT_TRUE(isBoundAndStarted(processor, reaper.currentProject()));

    EXPECT_TRUE(hooksRegistered(1));
    const int commandId = reaper.customActionCommand("FERRUL_TOGGLE_UI");
    EXPECT_GT(commandId, 0);
    EXPECT_EQ(toggleUiCommandId(), commandId);
    simreaper::Locked sim;
    ASSERT_EQ(sim->hooks.customActions.size(), 1u);
    const auto* action = sim->hooks.customActions.front().record;
    EXPECT_EQ(action->uniqueSectionId, 0);
    EXPECT_STREQ(action->name, "Ferrulo: Show/Hide UI");
    EXPECT_EQ(action->extra, nullptr);
    ASSERT_EQ(sim->hooks.accelerators.size(), 1u);
    EXPECT_TRUE(sim->hooks.accelerators.front()->isLocal);
    EXPECT_EQ(sim->hooks.accelerators.front()->user, nullptr);
}

TEST_F(ReaperBinding, StopsAtTheFirstMissingFunctionAndStaysUnstarted)
{
    // The first entry, plugin_register, EnumProjects (which the "Unsaved"
    // step needs), one late in the list and the last one.
    for (const std::string name : {"CountTrackMediaItems", "plugin_register", "EnumProjects",
                                   "Envelope_Evaluate", "CountSelectedTracks"})
    {
        SCOPED_TRACE(name);
        missing = {name};
        asked.clear();
        auto& processor = bindNew();

        const auto position = positionOf(name);
        // The refused name was still asked for, so it ends the expected list. For
        // CountTrackMediaItems at position 0 the list has one name and the loop below has nothing
        // to check; for later names it shows that the entries before the gap stay filled.
        EXPECT_EQ(asked, namesUpTo(position));
        for (std::size_t i = 0; i < position; ++i)
            EXPECT_EQ(ReaperApi::entry(i), reaper.getReaperApi(reaper::functionNames[i]));
        EXPECT_TRUE(isUnbound(processor));
        EXPECT_TRUE(hooksRegistered(0));
        // Strictly greater, because EnumProjects must itself have been bound. With
        // Envelope_Evaluate missing the instance stays unbound, yet the "Unsaved" mark is already
        // there.
        if (position > positionOf("EnumProjects"))
        {
            EXPECT_EQ(unsaved(processor), juce::var(1));
        }
        destroy(processor);
    }
}

TEST_F(ReaperBinding, AFailedBindingIsTriedAgainAtTheNextHandOver)
{
    missing = {"Envelope_Evaluate"};
    auto& processor = bindNew();
    ASSERT_TRUE(isUnbound(processor));

    missing.clear();
    processor.setIHostApplication(context.get());
    EXPECT_TRUE(isBoundAndStarted(processor, reaper.currentProject()));
    EXPECT_TRUE(hooksRegistered(1));
}

TEST_F(ReaperBinding, ASecondHandOverToABoundInstanceDoesNothing)
{
    auto& processor = bindNew();
    ASSERT_EQ(unsaved(processor), juce::var(1));
    // With the mark removed, a second hand-over that ran the "Unsaved" step again would show,
    // since the project still has no file.
    clearUnsaved(processor.getExtension().rootTree);
    asked.clear();

    processor.setIHostApplication(context.get());
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(unsaved(processor).isVoid());
    EXPECT_TRUE(hooksRegistered(1));
}

TEST_F(ReaperBinding, HostsThatOfferNoReaperInterfaceLeaveTheInstanceUnbound)
{
    vst3host::HostContext plainHost(nullptr);
    auto& processor = createUnbound();
    processor.setIHostApplication(nullptr);
    processor.setIHostApplication(&plainHost);

    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(isUnbound(processor));
    EXPECT_TRUE(hooksRegistered(0));
}

TEST_F(ReaperBinding, MarksTheInstanceUnsavedOnlyWhenItsProjectHasNoFile)
{
    struct Case
    {
        const char* path;
        bool unsaved;
    };
    // The file name without its extension decides: ".RPP" leaves nothing and counts as no file,
    // while "Song" counts without any extension and the dot in the folder "Songs.old" does not cut
    // it short.
    for (const Case c :
         {Case{"", true}, Case{"/home/user/Songs/Song.RPP", false},
          Case{"C:\\Users\\me\\Songs\\Song.rpp", false}, Case{"/home/user/Songs/Song", false},
          Case{"/home/user/Songs.old/Song", false}, Case{"/home/user/Songs/.RPP", true}})
    {
        SCOPED_TRACE(c.path);
        reaper.setProjectPath(reaper.currentProject(), c.path);
        auto& processor = bindNew();
        const auto& root = processor.getExtension().rootTree;
        // A project with a file must leave the property out altogether; a stored 0 would fail
        // here.
        ASSERT_EQ(root.hasProperty(IDs::Unsaved), c.unsaved);
        if (c.unsaved)
        {
            EXPECT_TRUE(root[IDs::Unsaved].isInt());
        }
        destroy(processor);
    }
}
