// REAPER's hooks driven by the simulator: which instance they reach, the
// transport and save commands, the keyboard hook and the custom action.

#include "InProcessReaper.h"

#include "platform/reaper/Api.h"
#include "shell/host/ReaperHooks.h"
#include "support/RecordingWebView.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

namespace
{
// Sends timer ticks, commands and keys through the simulated REAPER and checks what the plug-in's
// hooks do with them. The hooks' answer depends on state the tests set first: the current project
// tab, textInputHasFocus and the web view in an extension's pageUpdates. A true from runCommand
// means that a hook kept the command from REAPER; transport commands are kept while a text field
// has focus, whereas save commands are noticed and passed on.
constexpr int transportCommands[] = {1007, 1008, 40044, 40073};

std::string projectPath(const simreaper::SimulatedReaper& reaper)
{
    char path[1024] = {};
    // Index -1 asks REAPER for the current project. The zeroed buffer reads as an empty path if
    // nothing is written to it.
    reaper.function<reaper::fn::EnumProjects>("EnumProjects")(-1, path, sizeof(path));
    return path;
}
} // namespace

using ReaperHooks = InProcessReaper;

TEST_F(ReaperHooks, ReachTheBoundInstanceAtTheLowestAddressInTheCurrentProject)
{
    ReaProject* const first = reaper.currentProject();
    // Never bound and left out of inFirst, so the checks below fail if this instance is picked,
    // even when its address is the lowest.
    createUnbound();
    std::vector<AudioPluginAudioProcessor*> inFirst{&bindNew(), &bindNew(), &bindNew()};
    // std::less<> gives a total order over unrelated pointers, which the plain < operator does not
    // promise. inFirst[0] is then the lowest address.
    std::sort(inFirst.begin(), inFirst.end(), std::less<>());
    ReaProject* const second = reaper.openProjectTab("");
    AudioPluginAudioProcessor* const inSecond = &bindNew();
    ReaProject* const withoutInstance = reaper.openProjectTab("");

    struct Step
    {
        ReaProject* current;
        AudioPluginAudioProcessor* expected;
    };
    // Coming back to the first project at the end shows that the answer follows the tab and is not
    // kept from an earlier step.
    for (const Step step : {Step{first, inFirst[0]}, Step{second, inSecond},
                            Step{withoutInstance, nullptr}, Step{first, inFirst[0]}})
    {
        reaper.switchToProject(step.current);
        EXPECT_EQ(instanceOfCurrentProject(), step.expected);
        // No result is checked here: the tick runs the timer hook in each situation, including a
        // tab without an instance.
        reaper.fireTimer();
    }

    destroy(*inFirst[0]);
    EXPECT_EQ(instanceOfCurrentProject(), inFirst[1]);
    reaper.fireTimer();
}

TEST_F(ReaperHooks, TransportCommandsTypeASpaceInThePageWhileATextFieldHasFocus)
{
    auto& processor = bindNew();
    RecordingWebView page;
    for (const int command : transportCommands)
        for (const bool focus : {false, true})
            for (const bool editorOpen : {false, true})
            {
                SCOPED_TRACE(testing::Message()
                             << command << " focus " << focus << " editor " << editorOpen);
                // A command that got through in an earlier round has changed the play state, so
                // each round starts again from stopped.
                reaper.setPlayState(0);
                page.scripts.clear();
                processor.getExtension().pageUpdates.webView = editorOpen ? &page : nullptr;
                textInputHasFocus = focus;

                EXPECT_EQ(reaper.runCommand(command), focus);
                // Focus alone decides whether REAPER gets the command; the editor only decides
                // whether a space is typed. With 1007, focus and no editor, the command is kept,
                // the state stays 0 and no script runs.
                EXPECT_EQ(playState() == 0, focus);
                const bool typed = focus && editorOpen;
                EXPECT_EQ(page.scripts,
                          typed ? juce::StringArray{spaceInsertionScript} : juce::StringArray{});
            }
}

TEST_F(ReaperHooks, WithFocusTransportIsKeptFromReaperEvenWithoutAnInstanceInTheProject)
{
    auto& processor = bindNew();
    RecordingWebView page;
    processor.getExtension().pageUpdates.webView = &page;
    // The new tab becomes the current project, so the instance with the open page now belongs to
    // another one and its page must receive nothing.
    reaper.openProjectTab("");
    textInputHasFocus = true;

    EXPECT_TRUE(reaper.runCommand(40044));
    EXPECT_EQ(playState(), 0);
    EXPECT_TRUE(page.scripts.isEmpty());
    // Neither id is in transportCommands, so both pass on to REAPER in spite of the focus.
    for (const int otherCommand : {1016, 40001})
    {
        EXPECT_FALSE(reaper.runCommand(otherCommand)) << otherCommand;
    }
}

TEST_F(ReaperHooks, ClosingTheEditorWhileATextFieldHasFocusHandsTransportBackToReaper)
{
    auto& processor = bindNew();
    auto page = std::make_unique<RecordingWebView>();
    processor.getExtension().pageUpdates.webView = page.get();
    textInputHasFocus = true;
    ASSERT_TRUE(reaper.runCommand(40044));

    // The test leaves textInputHasFocus set. Destroying the page is the only change between the
    // two runs of 40044, so it alone must give transport and keys back to REAPER.
    page.reset();
    EXPECT_FALSE(reaper.runCommand(40044));
    EXPECT_EQ(playState(), 1);
    MSG key{};
    EXPECT_EQ(reaper.pressKey(key), 0);
}

TEST_F(ReaperHooks, SaveCommandsClearUnsavedOnlyForTheInstanceOfTheSavedProject)
{
    for (const int command : {40026, 40022})
        for (const bool focus : {false, true})
        {
            SCOPED_TRACE(testing::Message() << command << " focus " << focus);
            // Each round needs two new tabs without a file: saving gives the project a path, and
            // an instance bound to it afterwards would not start out as unsaved.
            ReaProject* const saved = reaper.openProjectTab("");
            auto& inSaved = bindNew();
            reaper.openProjectTab("");
            auto& inOther = bindNew();
            ASSERT_EQ(unsaved(inSaved), juce::var(1));
            ASSERT_EQ(unsaved(inOther), juce::var(1));
            reaper.switchToProject(saved);
            textInputHasFocus = focus;
            // Cleared on both instances right before the command, so that a set flag afterwards
            // can only come from the save.
            inSaved.getExtension().paramLinkManager.needsRebuild = false;
            inOther.getExtension().paramLinkManager.needsRebuild = false;

            // False lets the command go on to REAPER, which does the saving; the path that the
            // project has afterwards proves it.
            EXPECT_FALSE(reaper.runCommand(command));
            EXPECT_FALSE(projectPath(reaper).empty());
            EXPECT_TRUE(unsaved(inSaved).isVoid());
            EXPECT_EQ(unsaved(inOther), juce::var(1));
            EXPECT_TRUE(inSaved.getExtension().paramLinkManager.needsRebuild);
            EXPECT_FALSE(inOther.getExtension().paramLinkManager.needsRebuild);
            destroy(inSaved);
            destroy(inOther);
        }
}

TEST_F(ReaperHooks, KeysGoToThePageInsteadOfReaperShortcutsWhileATextFieldHasFocus)
{
    bindNew();
    MSG key{};
    key.message = 0x0100; // key down
    key.wParam = ' ';
    for (const bool focus : {false, true})
    {
        textInputHasFocus = focus;
        // In REAPER's accelerator protocol -1 passes the key on to the focused window, while 0
        // disclaims it and lets the shortcuts have it.
        EXPECT_EQ(reaper.pressKey(key), focus ? -1 : 0) << "focus " << focus;
    }
}

namespace
{
// plugin_register of a REAPER that gives custom actions no command id.
int registerWithoutCustomActions(const char* name, void* record)
{
    // Matching the end of the name also covers "-custom_action", the form REAPER uses to take a
    // registration back.
    if (std::string_view(name).ends_with("custom_action"))
        return 0;
    return simreaper::api::plugin_register(name, record);
}
} // namespace

// Differs from listing plugin_register in `missing`: the function is found, so binding completes
// and the other hooks are registered, but the custom action gets the id 0.
class ReaperRefusingCustomActions : public InProcessReaper
{
protected:
    void* lookUp(const char* name) override
    {
        if (std::string_view(name) == "plugin_register")
            return reinterpret_cast<void*>(&registerWithoutCustomActions);
        return InProcessReaper::lookUp(name);
    }
};

TEST_F(ReaperRefusingCustomActions, NoCommandIsTakenForTheCustomAction)
{
    MediaTrack* const track = reaper.addTrack("Plug-in");
    // Gives a wrongly taken command something to show: a plug-in window on this track.
    reaper.addHostedFx(track, "VST3: Ferrulo", 1);
    bindNew();
    ASSERT_EQ(toggleUiCommandId(), 0);

    // Command 0 equals the id kept for the refused action, so a hook that compared ids without
    // excluding 0 would take it and toggle the window.
    EXPECT_FALSE(reaper.runCommand(0));
    EXPECT_FALSE(pluginWindowOpen(track));
}
