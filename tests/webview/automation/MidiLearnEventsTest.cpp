// MIDI learn and clear, parameter mapping mode and the flip of link
// directions, as the page's events leave the tree, the undo history, the
// instance's modes and the carriers in the simulated REAPER.

#include "support/PageEventProject.h"

#include "foundation/shared/Identifiers.h"

namespace
{
// Root tree property that mirrors the extension's own midiLearnMacroId; the learn tests read both,
// so a change that updates only one of them fails.
const juce::Identifier midiLearnMacro{"MidiLearnMacro"};

// Builds a link child for a macro or LFO. A void direction leaves the property off altogether,
// which is a different starting state from a stored 0. The null undo manager keeps test setup out
// of the undo history.
juce::ValueTree linkEntry(const juce::String& type, const juce::String& id,
                          const juce::var& direction)
{
    juce::ValueTree entry(type);
    entry.setProperty("id", id, nullptr);
    if (!direction.isVoid())
        entry.setProperty(IDs::Direction, direction, nullptr);
    return entry;
}
} // namespace

// Gives each test a host, a slot and two macro nodes. Two are needed so that a test can show the
// mode moving from one macro to the other, or the second one staying untouched.
class MidiLearnEvents : public PageEventProject
{
protected:
    MidiLearnEvents()
    {
        addHostAndSlot();
        macroA = addNode("Macro1", "macro-a");
        macroB = addNode("Macro2", "macro-b");
    }

    juce::String learning() const { return extension.midiLearnMacroId; }
    // A property that was never set reads as an empty string here, so "not learning" looks the
    // same whether the property is absent or blank.
    juce::String learningInTree() const { return extension.rootTree[midiLearnMacro].toString(); }

    juce::ValueTree macroA, macroB;
};

TEST_F(MidiLearnEvents, LearnMovesToTheMacroPressedAndPressingItAgainEndsIt)
{
    // Rows run in order on the same state: macro-a arms, macro-b takes the mode over without a
    // clear in between, and the second press of macro-b leaves an empty id.
    const struct
    {
        const char* pressed;
        const char* learning;
    } presses[] = {{"macro-a", "macro-a"}, {"macro-b", "macro-b"}, {"macro-b", ""}};
    for (const auto& press : presses)
    {
        SCOPED_TRACE(press.pressed);
        sendFor("MACRO_MIDI_LEARN", press.pressed);
        EXPECT_EQ(learning(), press.learning);
        EXPECT_EQ(learningInTree(), press.learning);
    }
    // Exactly one refresh for each press, including the one that ends the learn.
    EXPECT_EQ(page.refreshes,
              juce::StringArray({"handleMidiLearn", "handleMidiLearn", "handleMidiLearn"}));
    EXPECT_FALSE(undoManager.canUndo()) << "the learn mode is no undo step";
}

// The page arms the learn; the timer takes the next controller that reaches
// REAPER and writes it into the node and its carrier.
TEST_F(MidiLearnEvents, AControllerArrivingInREAPERCompletesTheLearnThroughTheTimer)
{
    auto& carrier = addCarrier(macroB);
    sendFor("MACRO_MIDI_LEARN", "macro-b");
    // In the status byte 0xB3 the high half, B, marks a control change and the low half, 3, is the
    // channel counted from zero, hence channel 4 in the expectations.
    sim.injectMidi({0xB3, 21, 64}); // controller 21 on channel 4

    // The test drives the timer by hand; the learn is completed in this call.
    extension.timerTick();

    EXPECT_EQ(static_cast<int>(macroB[IDs::MidiCC]), 21);
    EXPECT_EQ(static_cast<int>(macroB[IDs::MidiChannel]), 4);
    // Slider 1 of the carrier holds the controller number and slider 2 the channel; both must
    // agree with the node's properties.
    EXPECT_EQ(slider(slotTrack, fxOf(carrier), 1), 21);
    EXPECT_EQ(slider(slotTrack, fxOf(carrier), 2), 4);
    EXPECT_EQ(learning(), "");
    EXPECT_EQ(learningInTree(), "");
    EXPECT_FALSE(macroA.hasProperty(IDs::MidiCC));
    EXPECT_EQ(steps(), juce::StringArray{"MIDI Learn"});
    // Checked with contains because the press that armed the learn has already added a refresh of
    // its own.
    EXPECT_TRUE(page.refreshes.contains("midiLearnUpdate"));
}

TEST_F(MidiLearnEvents, ClearForgetsTheControllerOnTheNodeAndItsCarrierInOneStep)
{
    auto& carrier = addCarrier(macroA);
    const int fx = fxOf(carrier);
    // Node and carrier sliders are set by hand to the same state, controller 74 on channel 3,
    // without the undo manager, so that the clear is the only step listed later.
    macroA.setProperty(IDs::MidiCC, 74, nullptr);
    macroA.setProperty(IDs::MidiChannel, 3, nullptr);
    ReaperApi::TrackFX_SetParam(slotTrack, fx, 1, 74);
    ReaperApi::TrackFX_SetParam(slotTrack, fx, 2, 3);
    carrier.lastMidiInput = 0.6;
    // Any mode other than 0 would do: it lets the test tell the temporary switch to 0 from the
    // mode that must come back.
    ReaperApi::SetTrackAutomationMode(slotTrack, 3);
    // Taken once the controller is on the node, so the comparison after undo proves that both
    // properties return.
    const auto before = extension.rootTree.toXmlString();
    // Installed after the setup writes, so the record holds just what the clear itself writes.
    spyOnSliderWrites();

    sendFor("MACRO_MIDI_CLEAR", "macro-a");

    EXPECT_FALSE(macroA.hasProperty(IDs::MidiCC));
    EXPECT_FALSE(macroA.hasProperty(IDs::MidiChannel));
    // Each entry is slider, value and the automation mode at the moment of writing. A controller
    // of -1 stands for none assigned, since 0 is a valid controller number.
    const std::vector<SliderWrite> bracketed = {{1, -1.0, 0}, {2, 0.0, 0}};
    EXPECT_EQ(sliderWrites, bracketed) << "written with the track's automation mode at 0";
    EXPECT_EQ(slider(slotTrack, fx, 1), -1);
    EXPECT_EQ(slider(slotTrack, fx, 2), 0);
    EXPECT_EQ(ReaperApi::GetTrackAutomationMode(slotTrack), 3) << "the mode is put back";
    EXPECT_EQ(carrier.lastMidiInput, 0.0);
    EXPECT_EQ(steps(), juce::StringArray{"MIDI Clear"});
    EXPECT_EQ(page.refreshes, juce::StringArray{"handleMidiClear"});

    // Undo brings the controller back to the tree; the carrier gets it again
    // from the routine the undo handler runs after such a step.
    undoManager.undo();
    EXPECT_EQ(extension.rootTree.toXmlString(), before);
    // Called directly because undoing on the manager restores the tree only; without this the
    // sliders would still read -1 and 0.
    extension.pushMidiLearnToJsfx();
    EXPECT_EQ(slider(slotTrack, fx, 1), 74);
    EXPECT_EQ(slider(slotTrack, fx, 2), 3);
    EXPECT_EQ(ReaperApi::GetTrackAutomationMode(slotTrack), 3);
}

TEST_F(MidiLearnEvents, ClearWithoutAMacroOrWithoutItsEffectStillRefreshes)
{
    auto& carrier = addCarrier(macroB);
    macroB.setProperty(IDs::MidiCC, 5, nullptr);
    ReaperApi::TrackFX_SetParam(slotTrack, fxOf(carrier), 1, 5);
    carrier.lastMidiInput = 0.3;
    // Removes the effect but keeps the carrier object, so the clear meets a carrier with no
    // sliders to write to.
    ReaperApi::TrackFX_Delete(slotTrack, fxOf(carrier));
    spyOnSliderWrites();

    sendFor("MACRO_MIDI_CLEAR", "macro-none");
    EXPECT_FALSE(undoManager.canUndo()) << "no node, no step";

    sendFor("MACRO_MIDI_CLEAR", "macro-b");
    EXPECT_FALSE(macroB.hasProperty(IDs::MidiCC));
    EXPECT_TRUE(sliderWrites.empty()) << "the carrier's effect is gone";
    // The remembered input is reset even though no slider could be written, so that reset must not
    // depend on finding the effect.
    EXPECT_EQ(carrier.lastMidiInput, 0.0);
    EXPECT_EQ(steps(), juce::StringArray{"MIDI Clear"});
    EXPECT_EQ(page.refreshes, juce::StringArray({"handleMidiClear", "handleMidiClear"}));
}

TEST_F(MidiLearnEvents, MapSwitchesMappingModeToTheMacroPressedWithAFreshSnapshotOrOff)
{
    auto* fxTrack = sim.addTrack("Synth");
    const int fx = ReaperApi::TrackFX_AddByName(fxTrack, "SimGain", false, -1);
    auto& capture = extension.parameterCapture;
    // Compared at the end to show that switching the mapping mode changes nothing in the tree.
    const auto tree = extension.rootTree.toXmlString();

    // The touch comes before the event because the snapshot is taken when the event is handled.
    // Parameter 0 here and 1 for the next macro show that it is taken anew.
    sim.touchParam(fxTrack, fx, 0);
    sendFor("MACRO_MAP_CHANGED", "macro-a");
    EXPECT_EQ(capture.mappingMode, 1);
    EXPECT_EQ(capture.mappingMacroId, "macro-a");
    EXPECT_EQ(capture.touchedParam, 0);

    // Another macro takes the mode over with a snapshot of its own.
    capture.placeX = 40;
    // Leftovers of a half-finished mapping, planted so that the checks below fail if the takeover
    // keeps any of them.
    capture.pendingKind = TouchKind::fxParameter;
    capture.widenTargets.add(macroA);
    sim.touchParam(fxTrack, fx, 1);
    sendFor("MACRO_MAP_CHANGED", "macro-b");
    EXPECT_EQ(capture.mappingMode, 1);
    EXPECT_EQ(capture.mappingMacroId, "macro-b");
    EXPECT_EQ(capture.touchedParam, 1);
    EXPECT_EQ(capture.placeX, 0);
    EXPECT_EQ(capture.pendingKind, TouchKind::none);
    EXPECT_TRUE(capture.widenTargets.isEmpty());

    // The same macro again: off, and nothing left of the mapping.
    capture.placeY = 70;
    capture.pendingKind = TouchKind::trackVolume;
    capture.widenTargets.add(macroB);
    sendFor("MACRO_MAP_CHANGED", "macro-b");
    EXPECT_EQ(capture.mappingMode, 0);
    EXPECT_EQ(capture.mappingMacroId, "");
    EXPECT_EQ(capture.placeY, 0);
    EXPECT_EQ(capture.pendingKind, TouchKind::none);
    EXPECT_TRUE(capture.widenTargets.isEmpty());

    EXPECT_EQ(page.refreshes,
              juce::StringArray({"macroMapChanged", "macroMapChanged", "macroMapChanged"}));
    EXPECT_EQ(extension.rootTree.toXmlString(), tree);
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(MidiLearnEvents, FlipInvertsEveryLinkOfAMacroOrLfoButNotItsPropsInOneStep)
{
    auto lfo = addNode("LFO1", "lfo-l", "LFO");
    // The directions start as 0, 1, absent and, on the LFO, text, so the flip has to read each
    // form as a boolean before inverting it.
    macroA.appendChild(linkEntry("Param1", "control-1", 0), nullptr);
    macroA.appendChild(linkEntry("Param2", "control-2", 1), nullptr);
    macroA.appendChild(linkEntry("UnAssigned", "control-3", {}), nullptr);
    macroA.appendChild(juce::ValueTree(IDs::Props), nullptr);
    // This link is child 1, not 0, because the LFO node already has a child when addNode returns
    // it; the macros start with none.
    lfo.appendChild(linkEntry("Macro2", "control-4", "1"), nullptr); // as restored: text
    const auto before = extension.rootTree.toXmlString();

    sendFor("MACRO_FLIP_CHILDREN", "macro-a");
    EXPECT_EQ(macroA.getChild(0)[IDs::Direction], juce::var(true));
    EXPECT_EQ(macroA.getChild(1)[IDs::Direction], juce::var(false));
    EXPECT_EQ(macroA.getChild(2)[IDs::Direction], juce::var(true)) << "absent reads as false";
    EXPECT_FALSE(macroA.getChildWithName(IDs::Props).hasProperty(IDs::Direction));
    EXPECT_EQ(lfo.getChild(1)[IDs::Direction], juce::var("1")) << "another node's link";

    sendFor("MACRO_FLIP_CHILDREN", "lfo-l");
    // The text "1" reads as true, so its flip gives false.
    EXPECT_EQ(lfo.getChild(1)[IDs::Direction], juce::var(false));
    EXPECT_FALSE(lfo.getChildWithName(IDs::Props).hasProperty(IDs::Direction));

    EXPECT_EQ(steps(), juce::StringArray({"Flip Children Direction", "Flip Children Direction"}));
    EXPECT_EQ(page.refreshes, juce::StringArray({"macroFlipChildren", "macroFlipChildren"}));
    // One undo for each flip. The match with the earlier XML also requires the direction added to
    // control-3 to be gone again, not set to false.
    undoManager.undo();
    undoManager.undo();
    EXPECT_EQ(extension.rootTree.toXmlString(), before);
}

// The first id belongs to a link entry inside macro-a, the second is empty; neither names a node.
// Unlike a clear for an unknown macro, which still refreshes, a flip here leaves the page alone.
TEST_F(MidiLearnEvents, FlipForAnIdWithoutANodeDoesNothing)
{
    macroA.appendChild(linkEntry("Param1", "control-1", 0), nullptr);
    sendFor("MACRO_FLIP_CHILDREN", "control-1");
    sendFor("MACRO_FLIP_CHILDREN", "");
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_TRUE(page.refreshes.isEmpty());
}
