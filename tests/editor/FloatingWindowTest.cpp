/*
 * Checks how the stored editor size reaches the floating REAPER window around the plug-in. A scan
 * lists the FX of a simulated project, findHostFx picks the plug-in from it by name, and resize
 * looks up that FX's window and sets its size. Most tests pass in the simulated functions
 * directly; the last two take the longer way, through the table filled by binding and through a
 * processor that opens its editor.
 */
#include "foundation/host/FloatingWindow.h"
#include "platform/reaper/SimulatedReaper.h"
#include "platform/vst3host/HostContext.h"
#include "foundation/host/ReaperApi.h"
#include "shell/processor/PluginProcessor.h"
#include "window/TopLevelWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// findHostFx accepts these types although they are private to this test, so it works on whatever
// has the right fields. Their names must therefore stay those it reads.
struct ScannedFx
{
    juce::String name;
    int fxIndex = 0;
};

struct ScannedTrack
{
    std::vector<ScannedFx> trackFx;
};

using Scan = std::vector<ScannedTrack>;

// A simulated REAPER project and the REAPER functions the resize uses.
struct Project
{
    Project() : reaper(std::filesystem::temp_directory_path().string()) {}

    // The initialisers go by position and must follow the order of the members in Functions. Each
    // call returns a new set, so a test can blank one function without affecting the project.
    floating_window::Functions functions() const
    {
        return {
            reaper.function<reaper::fn::CountTracks>("CountTracks"),
            reaper.function<reaper::fn::GetTrack>("GetTrack"),
            reaper.function<reaper::fn::GetMasterTrack>("GetMasterTrack"),
            reaper.function<reaper::fn::TrackFX_GetCount>("TrackFX_GetCount"),
            reaper.function<reaper::fn::TrackFX_GetFXName>("TrackFX_GetFXName"),
            reaper.function<reaper::fn::TrackFX_GetFloatingWindow>("TrackFX_GetFloatingWindow")};
    }

    MediaTrack* master() const { return functions().getMasterTrack(nullptr); }

    // Hosted ids count up from 1, so after a call lastHostedId belongs to the FX just added. The 3
    // asks TrackFX_Show for a floating window; without it the FX has none.
    int addFx(MediaTrack* track, const std::string& name, bool floating)
    {
        const int index = reaper.addHostedFx(track, name, ++lastHostedId);
        if (floating)
            reaper.function<reaper::fn::TrackFX_Show>("TrackFX_Show")(track, index, 3);
        return index;
    }

    // The tracks' FX as a project scan lists them, the master track last.
    Scan scan() const
    {
        const auto api = functions();
        Scan result;
        const int count = api.countTracks(nullptr);
        // Runs one step past the last track to add the master: with two tracks, positions 0 and 1
        // are tracks and 2 is the master.
        for (int position = 0; position <= count; ++position)
        {
            auto* track = position == count ? master() : api.getTrack(nullptr, position);
            ScannedTrack record;
            for (int fx = 0; fx < api.trackFxGetCount(track); ++fx)
            {
                char name[512] = {};
                api.trackFxGetFxName(track, fx, name, sizeof(name));
                record.trackFx.push_back({name, fx});
            }
            result.push_back(record);
        }
        return result;
    }

    // The outer size of the FX's floating window, or nothing without one.
    std::optional<juce::Point<int>> windowSize(MediaTrack* track, int fx) const
    {
        const auto bounds =
            ferrulo::window::getWindowBounds(functions().trackFxGetFloatingWindow(track, fx));
        if (!bounds)
            return std::nullopt;
        return juce::Point<int>{bounds->width, bounds->height};
    }

    simreaper::SimulatedReaper reaper;
    int lastHostedId = 0;
};

// This is also the size a new plug-in instance keeps in its state, which the last test relies on.
const juce::Point<int> stored{1300, 800};
// A simulated window has no size until someone sets one, so 0 by 0 shows that resize left it
// alone.
const juce::Point<int> untouched{0, 0};

void resizeFromScan(Project& project, const Scan& scan)
{
    // The search result may be empty, as with an empty scan, and is handed on unchecked because
    // resize has to cope with that.
    floating_window::resize(project.functions(), floating_window::findHostFx(scan), stored);
}
} // namespace

// The scan goes track by track and, within a track, FX by FX. The match is therefore the second FX
// of the second track, after a name in the wrong case and another plug-in.
TEST(FloatingWindow, TheFirstPlugInInScanOrderTakesTheSize)
{
    Project project;
    auto* other = project.reaper.addTrack("Other");
    project.addFx(other, "VST3: ferrulo lower case (Someone)", true);
    auto* first = project.reaper.addTrack("First");
    project.addFx(first, "VST3: SimGain", true);
    const int firstFx = project.addFx(first, "VST3: Ferrulo (Quorvel)", true);
    auto* second = project.reaper.addTrack("Second");
    const int secondFx = project.addFx(second, "VST3: Ferrulo (Quorvel)", true);

    resizeFromScan(project, project.scan());

    EXPECT_EQ(project.windowSize(first, firstFx), stored);
    EXPECT_EQ(project.windowSize(second, secondFx), untouched) << "only the first is resized";
    EXPECT_EQ(project.windowSize(other, 0), untouched) << "the name test is case-sensitive";
    EXPECT_EQ(project.windowSize(first, 0), untouched);
}

// The master is not among the counted tracks, so resize has to read the scan position one past the
// last track, here 1, as the master.
TEST(FloatingWindow, ThePlugInOnTheMasterTrackIsReached)
{
    Project project;
    project.reaper.addTrack("Plain");
    const int fx = project.addFx(project.master(), "VST3: Ferrulo (Quorvel)", true);

    resizeFromScan(project, project.scan());

    EXPECT_EQ(project.windowSize(project.master(), fx), stored);
}

// The first FX found decides even when it cannot be resized; a later one is
// never tried.
TEST(FloatingWindow, WithoutAWindowForTheFirstPlugInNothingIsResized)
{
    Project project;
    auto* first = project.reaper.addTrack("First");
    project.addFx(first, "VST3: Ferrulo (Quorvel)", false);
    auto* second = project.reaper.addTrack("Second");
    const int secondFx = project.addFx(second, "VST3: Ferrulo (Quorvel)", true);

    resizeFromScan(project, project.scan());
    EXPECT_EQ(project.windowSize(second, secondFx), untouched) << "first FX not floating";

    auto scan = project.scan();
    // The name still matches, so the search still stops at this record and hands resize an index
    // it cannot use.
    scan[0].trackFx[0].fxIndex = -1;
    resizeFromScan(project, scan);
    EXPECT_EQ(project.windowSize(second, secondFx), untouched) << "negative FX index";

    resizeFromScan(project, Scan{});
    EXPECT_EQ(project.windowSize(second, secondFx), untouched) << "no scan yet";
}

TEST(FloatingWindow, NothingHappensWhileAFunctionIsMissing)
{
    Project project;
    auto* track = project.reaper.addTrack("Host");
    const int fx = project.addFx(track, "VST3: Ferrulo (Quorvel)", true);
    // The search is done once with everything in place, so the passes below test resize alone.
    const auto hostFx = floating_window::findHostFx(project.scan());
    ASSERT_TRUE(hostFx);

    using Functions = floating_window::Functions;
    const std::function<void(Functions&)> removals[] = {
        [](Functions& f) { f.trackFxGetFloatingWindow = nullptr; },
        [](Functions& f) { f.trackFxGetCount = nullptr; },
        [](Functions& f) { f.trackFxGetFxName = nullptr; },
        [](Functions& f) { f.countTracks = nullptr; },
    };
    for (const auto& remove : removals)
    {
        // Starting from a full set leaves exactly one function missing in each pass.
        auto functions = project.functions();
        remove(functions);
        floating_window::resize(functions, hostFx, stored);
        EXPECT_EQ(project.windowSize(track, fx), untouched);
    }
    // The same target with the full set is resized, so it was the missing function that stopped
    // the earlier passes.
    floating_window::resize(project.functions(), hostFx, stored);
    EXPECT_EQ(project.windowSize(track, fx), stored);
}

TEST(FloatingWindow, AClosedWindowAnswersNoCall)
{
    Project project;
    auto* track = project.reaper.addTrack("Host");
    const int fx = project.addFx(track, "VST3: Ferrulo (Quorvel)", true);
    const HWND window = project.functions().trackFxGetFloatingWindow(track, fx);
    ASSERT_NE(window, nullptr);
    // Shows that the handle works while the window is open, so the refusals below come from
    // closing it.
    EXPECT_TRUE(ferrulo::window::setWindowSize(window, 400, 300));

    // The 2 hides the floating window. The handle kept from before then no longer names a window,
    // and calls with it must fail quietly.
    project.reaper.function<reaper::fn::TrackFX_Show>("TrackFX_Show")(track, fx, 2);

    EXPECT_FALSE(ferrulo::window::getWindowBounds(window));
    EXPECT_FALSE(ferrulo::window::setWindowSize(window, 500, 500));
    EXPECT_FALSE(ferrulo::window::getWindowBounds(nullptr));
    EXPECT_FALSE(ferrulo::window::setWindowSize(nullptr, 500, 500));
}

// In the plug-in the functions come from the process-wide table that binding
// to REAPER fills.
TEST(FloatingWindow, TheFunctionsComeFromTheBoundReaperTable)
{
    Project project;
    auto* track = project.reaper.addTrack("Host");
    const int fx = project.addFx(track, "VST3: Ferrulo (Quorvel)", true);
    ASSERT_TRUE(
        ReaperApi::bindAll([&](const char* name) { return project.reaper.getReaperApi(name); }));

    // The set is read from the shared table, so the binding has to come first.
    const auto functions = floating_window::Functions::fromReaperApi();
    ASSERT_TRUE(functions.complete());
    floating_window::resize(functions, floating_window::findHostFx(project.scan()), stored);

    EXPECT_EQ(project.windowSize(track, fx), stored);
}

// A plug-in instance bound to REAPER opens its editor in REAPER's floating
// window of its FX; that window takes the size the state tree keeps.
TEST(FloatingWindow, OpeningTheEditorGivesThePlugInsFloatingWindowTheStoredSize)
{
    Project project;
    auto* track = project.reaper.addTrack("Host");
    project.addFx(track, "VST3: SimGain", true);
    const int fx = project.addFx(track, "VST3: Ferrulo (Quorvel)", true);
    // Read before another FX is added, as that would change it. Through this id the host services
    // tell the processor which track and FX it sits in.
    const int hostedId = project.lastHostedId;
    const vst3host::ReaperServices services{
        [&](const char* name) { return project.reaper.getReaperApi(name); },
        [&](vst3host::uint32 what) { return project.reaper.hostedFxParent(hostedId, what); }};
    // Declared before the processor so that it is destroyed after it, since the processor is given
    // a pointer to it.
    vst3host::HostContext context(&services);
    AudioPluginAudioProcessor processor;
    processor.setIHostApplication(&context);
    // Connecting to the host has not resized the window, so the new size seen below comes from
    // opening the editor.
    ASSERT_EQ(project.windowSize(track, fx), untouched);

    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());

    EXPECT_EQ(project.windowSize(track, fx), stored) << "the new instance's 1300 x 800";
    EXPECT_EQ(project.windowSize(track, 0), untouched);
    // JUCE expects the processor to be told before its editor is deleted, which the unique_ptr
    // does at the end of the test.
    processor.editorBeingDeleted(editor.get());
}
