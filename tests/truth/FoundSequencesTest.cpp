// Sequences the seeded checker found and shrank, replayed as they were
// printed. Each names what the restore showed; those still open are
// disabled until their mend lands (run them with
// --gtest_also_run_disabled_tests).

#include "TruthWorld.h"

#include <gtest/gtest.h>

namespace
{
void expectAgreement(const char* sequence)
{
    const auto failure = truth::replay(truth::fromText(sequence));
    EXPECT_FALSE(failure.has_value()) << "step " << (failure ? failure->step : 0) << "\n"
                                      << (failure ? failure->report : juce::String());
}
} // namespace

// After an undo of "Add Slot" the live instance runs none of the first
// slot's modulators (its graph holds none) while the tree, the page and a
// restore have them: nothing moves and the page gets no positions.
TEST(OneTruthFound, UndoOfAddSlotKeepsTheFirstSlotsModulatorsRunning)
{
    expectAgreement(R"([
      {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
      {"name": "ADD_SLOT", "payload": {}},
      {"name": "REQUEST_UNDO", "payload": {}}
    ])");
}

// Removing a second added slot leaves the first slot's modulators out of
// the live instance's engine.
TEST(OneTruthFound, RemovingAnotherSlotKeepsTheFirstSlotsModulatorsRunning)
{
    expectAgreement(R"([
      {"name": "requestAddComponent", "payload": {"type": "env", "x": 500, "y": 600}},
      {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 800}},
      {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 300}},
      {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
      {"name": "ADD_SLOT", "payload": {}},
      {"name": "ADD_SLOT", "payload": {}},
      {"name": "SLOT_REMOVED", "payload": {"slotId": "@6"}}
    ])");
}

// An undone mode change leaves the running LFO synced.
TEST(OneTruthFound, UndoOfAnLfoModeChangeReachesTheRunningLfo)
{
    expectAgreement(R"([
      {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 300, "y": 300}},
      {"name": "@LFO_GESTURE", "payload": {"nodeId": "@1", "prop": "mode", "val": "SYNC"}},
      {"name": "REQUEST_UNDO", "payload": {}}
    ])");
}

// A macro's value gesture: its carrier and the restore agree (the carrier's
// MIDI input slider, which a new carrier starts from the node's value, is
// not compared).
TEST(OneTruthFound, AMacroValueGestureAgreesWithTheRestore)
{
    expectAgreement(R"([
      {"name": "requestAddComponent", "payload": {"type": "macro", "x": 200, "y": 300}},
      {"name": "@GESTURE", "payload": {"parentId": "@1", "nodeType": "macro", "val": 0.3}}
    ])");
}

// An envelope's stage slider: the page takes the anchors the stage change
// makes and sends them back as the curve, so the tree's anchors, from which
// a restore builds the stages, follow the running envelope.
TEST(OneTruthFound, AnEnvelopeStageGestureAgreesWithTheRestore)
{
    expectAgreement(R"([
      {"name": "requestAddComponent", "payload": {"type": "env", "x": 1100, "y": 200}},
      {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envDecay", "val": 0.22}}
    ])");
}

// A free LFO driving a knob, the transport played: where the LFO stands is
// not saved, so the check puts it back to a new LFO's start before it
// compares what it drives.
TEST(OneTruthFound, AFreeLfoThatPlayedAgreesWithTheRestore)
{
    expectAgreement(R"([
      {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 900, "y": 200}},
      {"name": "@TOUCH", "payload": {"param": 2}},
      {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 1000, "y": 500}},
      {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo0", "targetId": "@knob0"}},
      {"name": "@TRANSPORT", "payload": {"playing": true}}
    ])");
}

// Clear canvas takes the slot track out, so the pasted filter's knob that
// the undo puts back names a track index one past the last track, which
// resolves to the master track in the live instance and its restore alike.
TEST(OneTruthFound, AKnobPutBackPastTheLastTrackAgreesWithTheRestore)
{
    expectAgreement(R"([
      {"name": "@TOUCH", "payload": {"param": 3}},
      {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 100, "y": 600}},
      {"name": "COPY_NODES", "payload": {"nodeIds": ["@knob0"]}},
      {"name": "PASTE_NODES", "payload": {"dropX": 0, "dropY": 700, "loadMode": "on-track"}},
      {"name": "CLEAR_CANVAS", "payload": {}},
      {"name": "REQUEST_UNDO", "payload": {}}
    ])");
}

// An envelope gated by notes, its play trigger switched off: it holds at
// sustain as a restored one does (not as the play trigger left it).
TEST(OneTruthFound, AnEnvelopeWithoutThePlayTriggerHoldsAsTheRestore)
{
    expectAgreement(R"([
      {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 300}},
      {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "triggerGate", "val": true}},
      {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "triggerPlay", "val": false}}
    ])");
}

// A knob mapped to a macro at 0.03 stands at 0.3 + 0.5 × 0.03, on the
// rounding edge of its parameter's two-decimal text: the restored macro runs
// at the very value the live one does, so the knob shows the same text.
TEST(OneTruthFound, AKnobMappedToAMacroShowsTheTextOfTheRestore)
{
    expectAgreement(R"([
      {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1000, "y": 600}},
      {"name": "MACRO_MAP_CHANGED", "payload": {"macroId": "@macro0"}},
      {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "val": 0.03}},
      {"name": "@TOUCH", "payload": {"param": 1}}
    ])");
}
