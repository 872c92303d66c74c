// Sequences the seeded checker found and shrank, replayed as they were
// printed: one table, a row per sequence named by what the restore or the undo
// showed, and beside it the few that replay with options of their own, in a
// loop, or check the undo model alone.

#include "TruthWorld.h"

#include <gtest/gtest.h>

namespace
{
void expectAgreement(const char* sequence, truth::WorldOptions options = {})
{
    // A sequence that does not read as a list of events would replay nothing
    // and pass: a lost bracket must fail instead.
    const auto events = truth::fromText(sequence);
    ASSERT_FALSE(events.empty()) << "not a list of events:\n" << sequence;
    const auto failure = truth::replay(events, options);
    EXPECT_FALSE(failure.has_value()) << "step " << (failure ? failure->step : 0) << "\n"
                                      << (failure ? failure->report : juce::String());
}

// Clear canvas takes the slot track out, so the pasted filter's knob that
// the undo puts back names a track index one past the last track, which
// resolves to the master track in the live instance and its restore alike
// (the table's row UndoOfClearCanvasGivesBackThePastedKnobs holds what the
// undo gives back).
constexpr const char* knobPutBackPastTheLastTrack = R"([
  {"name": "@TOUCH", "payload": {"param": 3}},
  {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 100, "y": 600}},
  {"name": "COPY_NODES", "payload": {"nodeIds": ["@knob0"]}},
  {"name": "PASTE_NODES", "payload": {"dropX": 0, "dropY": 700, "loadMode": "on-track"}},
  {"name": "CLEAR_CANVAS", "payload": {}},
  {"name": "REQUEST_UNDO", "payload": {}}
])";

struct FoundSequence
{
    const char* name;
    const char* events;
    // Replayed with the checker's page answering only for the nodes it shows.
    bool inView = false;
};

// What a failing row prints: its name, not the struct's bytes.
[[maybe_unused]] void PrintTo(const FoundSequence& found, std::ostream* out)
{
    *out << found.name;
}

// Each row: a name that says what the sequence found, then its events as the
// checker printed them (comments above a row tell what differed).
constexpr FoundSequence foundSequences[] = {
    // After an undo of "Add Slot" the live instance runs none of the first
    // slot's modulators (its graph holds none) while the tree, the page and a
    // restore have them: nothing moves and the page gets no positions.
    {"UndoOfAddSlotKeepsTheFirstSlotsModulatorsRunning", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // Removing a second added slot leaves the first slot's modulators out of
    // the live instance's engine.
    {"RemovingAnotherSlotKeepsTheFirstSlotsModulatorsRunning", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 500, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 800}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOT_REMOVED", "payload": {"slotId": "@6"}}
    ])"},

    // An undone mode change leaves the running LFO synced.
    {"UndoOfAnLfoModeChangeReachesTheRunningLfo", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 300, "y": 300}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@1", "prop": "mode", "val": "SYNC"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro's value gesture: its carrier and the restore agree (the carrier's
    // MIDI input slider, which a new carrier starts from the node's value, is
    // not compared).
    {"AMacroValueGestureAgreesWithTheRestore", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 200, "y": 300}},
        {"name": "@GESTURE", "payload": {"parentId": "@1", "nodeType": "macro", "val": 0.3}}
    ])"},

    // An envelope's stage slider: the page takes the anchors the stage change
    // makes and sends them back as the curve, so the tree's anchors, from which
    // a restore builds the stages, follow the running envelope.
    {"AnEnvelopeStageGestureAgreesWithTheRestore", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 1100, "y": 200}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envDecay", "val": 0.22}}
    ])"},

    // A free LFO driving a knob, the transport played: where the LFO stands is
    // not saved, so the check puts it back to a new LFO's start before it
    // compares what it drives.
    {"AFreeLfoThatPlayedAgreesWithTheRestore", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 900, "y": 200}},
        {"name": "@TOUCH", "payload": {"param": 2}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 1000, "y": 500}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo0", "targetId": "@knob0"}},
        {"name": "@TRANSPORT", "payload": {"playing": true}}
    ])"},

    // The undo of "Clear Canvas" gives back both knobs on the synth's filter
    // (they were dropped: their track indices are one off once the slot track
    // is made again).
    {"UndoOfClearCanvasGivesBackThePastedKnobs", knobPutBackPastTheLastTrack},
    // An envelope gated by notes, its play trigger switched off: it holds at
    // sustain as a restored one does (not as the play trigger left it).
    {"AnEnvelopeWithoutThePlayTriggerHoldsAsTheRestore", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 300}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "triggerGate", "val": true}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "triggerPlay", "val": false}}
    ])"},

    // A macro linked to an envelope's attack. The running envelope and the tree
    // hold the attack with the link's offset in it; a restore read that as the
    // user's attack and added the offset a second time (0.65, live 0.40).
    {"AnEnvelopeStageLinkAgreesWithTheRestore", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 400}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 900, "y": 200}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}}
    ])"},

    // The parameter touched last, whose effect is then removed in REAPER, gave
    // a knob on the effect's old index (no effect there, base -1), which a
    // restore drops: it now gives none.
    {"AKnobForATouchedParameterWhoseEffectWentAgreesWithTheRestore", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "@FX_REMOVE", "payload": {"track": 2, "fx": 0}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 500, "y": 400}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 700, "y": 1100}}
    ])"},

    // A linked knob's base dragged over two ticks (0.27, then 0.18): the
    // running knob ends at 0.18, as the tree and a restore (it stayed at 0.27
    // in a world that ran one audio block per tick).
    {"AKnobBaseDraggedOverTicksRunsItsLastValue", R"([
        {"name": "@TOUCH", "payload": {"param": 3}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 300, "y": 1100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 800}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 900, "y": 600}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@knob0"}},
        {"name": "CONTROL_MOD_DEPTH_CHANGED", "payload": {"id": "@control0", "modDepth": -0.58}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.27, 0.18]}}
    ])"},

    // A knob without links whose parameter the user moves in REAPER: its base
    // follows the move (0.08), so a restore does not write the old one back
    // (it did in a world that ran one audio block per tick, where the knob's
    // base was handed over before every block).
    {"AParameterMovedInReaperUnderAnUnlinkedKnobAgreesWithTheRestore", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 400, "y": 0}},
        {"name": "@SLIDER", "payload": {"track": 2, "fx": 0, "param": 1, "value": 0.08}}
    ])"},

    // A knob copied and pasted onto a new track ("Synth" with its filter): the
    // undo takes the pasted knob back and leaves the track and its effect,
    // which the paste made outside the undo list.
    {"UndoOfAPasteKeepsTheTrackItMade", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 400, "y": 1000}},
        {"name": "COPY_NODES", "payload": {"nodeIds": ["@knob0"]}},
        {"name": "PASTE_NODES", "payload": {"dropX": 800, "dropY": 800, "loadMode": "on-track"}},
        {"name": "@UNDO", "payload": {"times": 4}}
    ])"},

    // A macro linked to an envelope's decay, the link undone: the envelope's
    // new anchors the page sent back after the undo made a step of their own,
    // so the link could not be redone (and float-wide anchors replaced the
    // ones the undo gave back).
    {"AnEnvelopesAnchorsEchoedAfterAnUndoKeepTheRedo", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 700, "y": 0}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 0, "y": 0}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},

    // A macro whose slot is in touch mode: undoing its value gesture puts the
    // tree back to 0.5, and its carrier and the running macro with it (they
    // stayed at 0.66, the slider winning over a change made without a gesture).
    {"UndoOfAMacroGestureInTouchModeGivesBackItsValue", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 900, "y": 400}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@macro0", "mode": "touch"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.66]}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // The same with the slot track put in touch mode in REAPER and an envelope
    // on the slot: the undone gesture left the carrier at 0.88, a restore at 0.5.
    {"UndoOfAMacroGestureOnATrackInTouchModeReachesTheCarrier", R"([
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "@AUTOMATION", "payload": {"track": 2, "mode": 2}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 0, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 900}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.45, 0.06, 0.88]}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // Mapping mode on, a parameter touched, a slot added and the first removed:
    // the undo of the removal gives the mapped filter's cutoff back at 1.0 (it
    // stayed at 0.82 while the touched parameter was held by its indices).
    {"UndoOfASlotRemovalInMappingModeGivesBackTheParameter", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "MACRO_MAP_CHANGED", "payload": {"macroId": "@macro0"}},
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOT_REMOVED", "payload": {"slotId": "@slot0"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A knob takes its new macro's theme when linked; after the macro's delete,
    // the link and the theme change are undone, the knob kept the macro's theme
    // (it was written without undo).
    {"UndoOfALinkGivesBackTheKnobsTheme", R"([
        {"name": "@TOUCH", "payload": {"param": 3}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 400, "y": 800}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1100, "y": 900}},
        {"name": "NODE_THEME_CHANGED", "payload": {"ids": ["@macro0"], "theme": "ocean"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@macro0"}]}},
        {"name": "@UNDO", "payload": {"times": 3}}
    ])"},

    // A slot's theme and then an LFO's link to a knob of another slot, both
    // undone: the knob stayed in the LFO's theme, not the one it had.
    {"UndoOfALinkAfterASlotThemeGivesBackTheKnobsTheme", R"([
        {"name": "@TOUCH", "payload": {"param": 3}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOTS_REORDERED", "payload": {"slotIds": ["@slot1", "@slot0"]}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 300}},
        {"name": "SLOT_SELECTED", "payload": {"slotId": "@slot0"}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 500}},
        {"name": "@UNDO", "payload": {"times": 3}},
        {"name": "@REOPEN", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 1100, "y": 1000}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 400, "y": 700}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 400}},
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 200, "y": 1100}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob1", "nodeType": "knob", "vals": [0.96]}},
        {"name": "SLOT_THEME_CHANGED", "payload": {"slotId": "@slot0", "theme": "default"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@knob1"}},
        {"name": "@UNDO", "payload": {"times": 3}}
    ])"},

    // A macro renamed, its slot removed and the removal undone: the macro's
    // carrier comes back under the name it had. (The checker's own restore in a
    // copy of the project had deleted the script, so it came back under the new
    // label.)
    {"UndoOfASlotRemovalGivesBackItsCarriersUnderTheirNames", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1000, "y": 200}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1000, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 200}},
        {"name": "MACRO_LABEL_CHANGED", "payload": {"id": "@macro2", "label": "M2"}},
        {"name": "SLOT_REMOVED", "payload": {"slotId": "@slot0"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // The parameter touched last, its knob taken away by "Clear Canvas" and
    // brought back by the undo (the slot track made again in between): a new
    // knob for it went onto the track below, where there is no such effect.
    {"AKnobForATouchedParameterAfterTheSlotTrackCameBackAgreesWithTheRestore", R"([
        {"name": "@TOUCH", "payload": {"track": 2, "fx": 0, "param": 2}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 200, "y": 700}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 500, "y": 600}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 500, "y": 900}}
    ])"},

    // A knob mapped to a macro at 0.03 stands at 0.3 + 0.5 × 0.03, on the
    // rounding edge of its parameter's two-decimal text: the restored macro runs
    // at the very value the live one does, so the knob shows the same text.
    {"AKnobMappedToAMacroShowsTheTextOfTheRestore", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1000, "y": 600}},
        {"name": "MACRO_MAP_CHANGED", "payload": {"macroId": "@macro0"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "val": 0.03}},
        {"name": "@TOUCH", "payload": {"param": 1}}
    ])"},

    // An LFO linked to an envelope's decay while the transport runs: the link
    // keeps the decay it put in while the LFO moves within the threshold, and a
    // restore (a link built anew) put in the LFO's value of the moment, a
    // float's last digits apart in the curve. A link built anew onto a stage
    // holding its offset keeps the stage's value within the threshold too.
    {"AnEnvelopeStageLinkedToAMovingLfoHoldsTheStageOfTheRestore", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 300, "y": 600}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 0, "y": 500}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 500, "y": 0}},
        {"name": "COPY_NODES", "payload": {"nodeIds": ["@macro3", "@knob4"]}},
        {"name": "REQUEST_TARGET_VALUE", "payload": {"id": "@knob0", "paramId": "@knob0"}},
        {"name": "REQUEST_ADD_COMMENT", "payload": {"position": {"x": 100, "y": 400}, "width": 600, "height": 1000, "containedNodeIds": ["@macro0"]}},
        {"name": "NODE_SETTING_CHANGED", "payload": {"id": "@knob0", "key": "decimals", "value": 1}},
        {"name": "SLOT_SELECTED", "payload": {"slotId": "@slot0"}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 300, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 600, "y": 100}},
        {"name": "UPDATE_KNOB_CONNECTION", "payload": {"controlId": "@control2", "knobId": "@knob0", "targetHandle": "input"}},
        {"name": "KNOB_LABEL_CHANGED", "payload": {"id": "@knob0", "label": "K0"}},
        {"name": "PASTE_NODES", "payload": {"dropX": 800, "dropY": 800, "loadMode": "on-track"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@comment0"}, {"id": "@control0"}, {"id": "@lfo0"}, {"id": "@macro0"}, {"id": "@control1"}, {"id": "@control2"}, {"id": "@control3"}, {"id": "@lfo1"}, {"id": "@macro1"}, {"id": "@knob0"}]}},
        {"name": "REQUEST_ADD_COMMENT", "payload": {"position": {"x": 200, "y": 600}, "width": 1100, "height": 400, "containedNodeIds": []}},
        {"name": "@MIDI", "payload": {"status": 144, "channel": 0, "cc": 2, "value": 114}},
        {"name": "@TRACK_MOVE", "payload": {"track": 8, "index": 10}},
        {"name": "@TOUCH", "payload": {"param": 2}},
        {"name": "TOGGLE_INFO_MODE", "payload": {"visible": false}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 0, "y": 700}},
        {"name": "TOGGLE_INFO_MODE", "payload": {"visible": false}},
        {"name": "NODE_POSITION_CHANGED", "payload": {"leaderId": "@lfo2", "leaderX": 1100, "leaderY": 800, "nodes": ["@lfo2"]}},
        {"name": "LFO_PRESET_CHANGED", "payload": {"nodeId": "@lfo2", "slotIndex": 0, "isEnv": false}},
        {"name": "LFO_SHAPE_UPDATE", "payload": {"nodeId": "@lfo7", "anchors": [{"x": 0.0, "y": 0.28, "tension": 0}, {"x": 0.3333333333333333, "y": 0.88, "tension": 0}, {"x": 0.6666666666666666, "y": 1.0, "tension": 0}, {"x": 1.0, "y": 0.2, "tension": 0}], "isUndoCheckpoint": true}},
        {"name": "LFO_PRESET_CHANGED", "payload": {"nodeId": "@lfo5", "slotIndex": 0, "isEnv": true}},
        {"name": "MIDI_NOTE_LISTEN", "payload": {"nodeId": "@lfo7", "field": "low"}},
        {"name": "SLOT_VISIBILITY_CHANGED", "payload": {"slotId": "@slot0", "alwaysVisible": false}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 300}},
        {"name": "@TRACK_DELETE", "payload": {"track": 7}},
        {"name": "SLOT_SELECTED", "payload": {"slotId": "@slot0"}},
        {"name": "@REDO", "payload": {"times": 4}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 0, "y": 1000}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@control11"}]}},
        {"name": "SAVE_MORPH_SNAPSHOTS", "payload": {"nodeId": "@lfo2", "snapshots": [[{"x": 0.0, "y": 0.65, "tension": 0}, {"x": 1.0, "y": 0.88, "tension": 0}], [{"x": 0.0, "y": 0.9399999999999999, "tension": 0}, {"x": 0.5, "y": 0.11, "tension": 0}, {"x": 1.0, "y": 0.21, "tension": 0}]]}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 800, "y": 1100}},
        {"name": "SLOT_VISIBILITY_CHANGED", "payload": {"slotId": "@slot0", "alwaysVisible": true}},
        {"name": "MACRO_FLIP_CHILDREN", "payload": {"macroId": "@macro4"}},
        {"name": "REFRESH", "payload": {}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo2", "targetId": "@lfo5", "targetHandle": "env-decay"}}
    ])"},

    // A macro linked to an LFO's rate while it runs free modulates its free
    // rate; switched to synced, the link moves to its division and the LFO's
    // free rate is the tree's again, as in the restore.
    {"ARateLinkedLfoSwitchedToSyncedRunsTheRestoresFreeRate", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 500, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 700, "y": 800}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 1100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 300}},
        {"name": "REQUEST_ADD_COMMENT", "payload": {"position": {"x": 700, "y": 600}, "width": 1100, "height": 700, "containedNodeIds": ["@macro0"]}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 800, "y": 200}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo4", "targetHandle": "input"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo4", "prop": "mode", "val": "SYNC"}}
    ])"},

    // An envelope is made without a free rate. A macro linked to its rate, then
    // undone: the running envelope's free rate came back as 0 Hz from the absent
    // property, where the restore reads 0.5 (0.9375 Hz).
    {"UndoOfARateLinkOnAnEnvelopeGivesBackTheRestoresFreeRate", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 500, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 700, "y": 800}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 1100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 300}},
        {"name": "MACRO_MAP_CHANGED", "payload": {"macroId": "@macro0"}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 800, "y": 1000}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo4", "prop": "triggerMidiNoteLow", "val": 41}},
        {"name": "NODE_COLLAPSED_CHANGED", "payload": {"id": "@lfo4", "isCollapsed": false}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo4", "targetHandle": "input"}},
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "@TOUCH", "payload": {"param": 2}},
        {"name": "@UNDO", "payload": {"times": 5}}
    ])"},

    // A knob held past either end of its range by a macro (its base 0.3 less
    // the macro, then 0.7 plus it), the macro moved from 0.29997 to 0.6: the
    // total went from 0.00003 (0.99997) to the end, less than the write
    // threshold, so the filter's cutoff stayed a hair short of it ("19995.9 Hz"
    // beside the restore's "20000.0 Hz"). Found after links, a paste and a new
    // LFO connected, and shortened by hand; the third leaves the end by as little
    // (the cutoff stayed at 0 where the restore writes 0.00003).
    {"AKnobHeldAtTheLowEndOfItsRangeIsWhereTheRestoreIs", R"([
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 400, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 300}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.3]}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.29997]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},
        {"name": "CONTROL_MOD_DEPTH_CHANGED", "payload": {"id": "@control0", "modDepth": -1.0}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.6]}}
    ])"},
    {"AKnobHeldAtTheHighEndOfItsRangeIsWhereTheRestoreIs", R"([
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 400, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 300}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.7]}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.29997]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},
        {"name": "CONTROL_MOD_DEPTH_CHANGED", "payload": {"id": "@control0", "modDepth": 1.0}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.6]}}
    ])"},
    {"AKnobTakenOffTheLowEndOfItsRangeIsWhereTheRestoreIs", R"([
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 400, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 300}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.3]}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.6]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},
        {"name": "CONTROL_MOD_DEPTH_CHANGED", "payload": {"id": "@control0", "modDepth": -1.0}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.29997]}}
    ])"},

    // A macro given a typed value, then MIDI learned: its carrier's MIDI input
    // still held the value the macro was made with, and the macro took it on as
    // the controller's (without undo), so undoing the learn left it there
    // instead of at the typed value.
    {"UndoOfAMacroLearnGivesBackItsTypedValue", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 300}},
        {"name": "KNOB_VALUE_TEXT_INPUT", "payload": {"parentId": "@macro0", "rawText": "0.25", "nodeType": "macro"}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 700, "y": 800}},
        {"name": "MACRO_MIDI_LEARN", "payload": {"macroId": "@macro0"}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 1, "cc": 1, "value": 77}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // A macro linked to an envelope's hold, then moved: the page's echo of the
    // modulated points joined the gesture's step, and the stages read back from
    // them differed from the ones the envelope held in their last digits, so the
    // step took them in with undo, the link's offset as the value before; the
    // undos left the hold modulated with the link gone.
    {"UndoOfAStageLinkAndItsSourcesMoveGivesBackTheStages", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 600, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 400}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-hold"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.81, 0.13]}},
        {"name": "@UNDO", "payload": {"times": 3}}
    ])"},

    // A knob linked to an LFO so slow that no block moves the total beyond the
    // write threshold: the base the audio pass read back went with the LFO
    // (0.29992 for 0.3), where the restore's is the knob's.
    {"AKnobLinkedToASlowLfoKeepsItsBase", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 700, "y": 100}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 500, "y": 600}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "freeRate", "val": 0.1}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo0", "targetId": "@knob0"}}
    ])"},

    // The same, the project closed and opened again: the parameter holds the
    // total of the LFO a hair past its start, within the write threshold of the
    // total at its start, which the check puts it back to (0.55001 for 0.55).
    {"AKnobLinkedToAnLfoAfterReopeningAgreesWithTheRestore", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 700, "y": 100}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 500, "y": 600}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "freeRate", "val": 0.1}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo0", "targetId": "@knob0"}},
        {"name": "@REOPEN", "payload": {}}
    ])"},

    // A macro and an LFO linked onto one envelope stage, the second link
    // undone: the rebuild took the dropped link for the one kept (both aim at
    // the stage) and left its offset in the stage and the curve.
    {"UndoOfASecondLinkOntoAStageTakesOutItsOffset", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 900}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 900, "y": 400}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro and a running LFO on one envelope's attack, the sustain edited
    // (the LFO link's next write joined that step), the macro link's skew
    // changed, two undos then two redos, each within one tick: the undo gave
    // back the attack as the edit's step held it, with the macro's offset from
    // before the skew, while the macro's link kept the offset it had put in
    // since: the user's attack under them lost the skew's share (the undo's
    // 0.7224 for 0.76 with the LFO rewound).
    {"UndosInABurstUnderTwoStageLinksGiveEachLinkTheOffsetTheStageHeld", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 500}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 800, "y": 0}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.72]}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envSustain", "val": 0.62}},
        {"name": "CONTROL_SKEW_CHANGED", "payload": {"id": "@control1", "skew": 0.63}},
        {"name": "@UNDO", "payload": {"times": 2}},
        {"name": "@REDO", "payload": {"times": 2}}
    ])"},

    // An LFO on an envelope's attack, the sustain edited (the link's next
    // write joined the step), the slot removed, two undos in one tick: the
    // slot came back with the link's entry, and the edit's undo gave back the
    // attack and the entry's offset as the step held them, but the link built
    // anew took the offset its LFO gives now as the one in the attack, so the
    // user's attack took the LFO's drift since the edit (0.40668 for 0.40).
    {"AStageAndItsLinksOffsetGivenBackInOneBurstKeepTheUsersStage", R"([
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 500}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envSustain", "val": 0.65}},
        {"name": "SLOT_REMOVED", "payload": {"slotId": "@slot1"}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // A macro linked to an envelope's decay, the canvas cleared and the clear
    // undone: the envelope came back with its curve holding the link's offset
    // (the page had sent it back) while the clear had taken the offset out of
    // the removed decay and off the link, so the link put it in a second time
    // (decay 0.75 where the link had left 0.5).
    {"UndoOfClearCanvasGivesBackAnEnvelopeStageWithItsLinksOffsetOnce", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 800, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 300, "y": 0}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A curve drawn on an LFO after its morph snapshots were saved, its anchors
    // shown: the live LFO ran the drawn curve, a restore the snapshots' blend.
    {"ACurveDrawnAfterMorphSnapshotsIsTheCurveOfTheRestore", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 400}},
        {"name": "SAVE_MORPH_SNAPSHOTS", "payload": {"nodeId": "@lfo0", "snapshots": [[{"x": 0.0, "y": 0.33, "tension": 0}, {"x": 1.0, "y": 0.57, "tension": 0}], [{"x": 0.0, "y": 0.58, "tension": 0}, {"x": 1.0, "y": 0.65, "tension": 0}]]}},
        {"name": "LFO_SHAPE_UPDATE", "payload": {"nodeId": "@lfo0", "anchors": [{"x": 0.0, "y": 0.2, "tension": 0}, {"x": 1.0, "y": 0.82, "tension": 0}], "isUndoCheckpoint": true}}
    ])"},

    // REAPER's own edits of a slot track (its automation mode) and of a
    // carrier on it (the MIDI channel slider), then the canvas cleared and the
    // clear undone: the slot's track is made anew from the tree, with the
    // slot's automation mode and the node's controller and channel.
    {"UndoOfAClearMakesTheSlotTracksAnewFromTheTree", R"([
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 1100, "y": 400}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 300}},
        {"name": "@SLIDER", "payload": {"track": 4, "fx": 1, "param": 2, "value": 0.07000000000000001}},
        {"name": "@AUTOMATION", "payload": {"track": 3, "mode": 4}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // An LFO's carrier's "MIDI Channel" slider moved in REAPER, the canvas
    // cleared and the clear undone: the carrier made anew for the LFO holds the
    // node's controller (none), not what was moved in REAPER; the undo model
    // leaves such sliders out.
    {"UndoOfClearCanvasMakesACarrierWithTheNodesController", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 800, "y": 600}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 2, "value": 0.5}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // Mapping mode on, a knob for the touched filter's drive, then slots added:
    // each new slot track shifted the synth's index, so the mapping took the
    // drive, untouched, for a new touch and made a second knob on it linked to
    // the mapping macro. The first knob read the second's modulation as its
    // base moved in REAPER (0.25); the undos gave it back at 0.25, not 0.
    {"SlotsAddedInMappingModeMakeNoSecondKnobForTheMappedParameter", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 0}},
        {"name": "@TOUCH", "payload": {"param": 2}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 700, "y": 800}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 800, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 900}},
        {"name": "COPY_NODES", "payload": {"nodeIds": ["@macro0", "@lfo2"]}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1000, "y": 800}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1000, "y": 400}},
        {"name": "PASTE_NODES", "payload": {"dropX": 900, "dropY": 1100, "loadMode": "on-track"}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 1000, "y": 900}},
        {"name": "MACRO_MAP_CHANGED", "payload": {"macroId": "@macro3"}},
        {"name": "TOGGLE_SLOT_SIDEBAR", "payload": {"visible": false}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "PASTE_NODES", "payload": {"dropX": 200, "dropY": 900, "loadMode": "on-track"}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "@UNDO", "payload": {"times": 6}}
    ])"},

    // An LFO linked to an envelope's attack on a slot track in touch mode: the
    // link's offset does not reach the attack slider of the carrier (no gesture
    // on the envelope writes it), while the restore's carrier takes the attack
    // with the offset in it (0.40, live 0.15). The check reads the live slider
    // as the stage it would be attached with.
    {"AnEnvelopeStageLinkedOnATrackInTouchModeAgreesWithTheRestore", R"([
        {"name": "@AUTOMATION", "payload": {"track": 1, "mode": 2}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 1100, "y": 400}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 800, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 200}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo3", "targetId": "@lfo0", "targetHandle": "env-attack"}}
    ])"},

    // An LFO linked to a knob whose total creeps near the top of its range while
    // the self tests run: a total that moved less than the write threshold was
    // left unwritten, and the offset taken from it read the next block's base a
    // little off the user's (0.56630, the restore 0.56632), which the next write
    // put into the filter's cutoff.
    {"ALinkedKnobsBaseStaysTheUsersWhileItsTotalMovesTooLittleToWrite", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 200}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1100, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 500, "y": 800}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 200}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 500}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@lfo2", "targetHandle": "env-attack"}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 200}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo2", "targetHandle": "env-sustain"}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 1000, "y": 1100}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 900, "y": 800}},
        {"name": "CAPTURE_PATCH_DATA", "payload": {"nodeIds": ["@lfo4"], "meta": {"id": "patch-1", "name": "Patch 1"}}},
        {"name": "LOAD_PATCH_DATA", "payload": {"patchId": "patch-1", "dropX": 600, "dropY": 400, "loadMode": "on-track"}},
        {"name": "LOAD_PATCH_DATA", "payload": {"patchId": "patch-1", "dropX": 600, "dropY": 900, "loadMode": "below-track"}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 700, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro3", "targetId": "@lfo8", "targetHandle": "env-attack"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@macro3"}]}},
        {"name": "COPY_NODES", "payload": {"nodeIds": ["@lfo8", "@control2"]}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 1100, "y": 400}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro4", "targetId": "@lfo9", "targetHandle": "env-decay"}},
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 500, "y": 700}},
        {"name": "PASTE_NODES", "payload": {"dropX": 400, "dropY": 600, "loadMode": "on-track"}},
        {"name": "ADD_LFO_AND_CONNECT", "payload": {"x": 200, "y": 800, "targetId": "@control4"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro4", "nodeType": "macro", "vals": [0.94, 0.23, 0.34]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo11", "targetId": "@knob0"}},
        {"name": "@SELF_TEST", "payload": {"selectedTests": [1, 2, 3]}}
    ])"},

    // An LFO linked to a knob, the check rewinding it to where a new one starts:
    // the total the rewind moved by less than the write threshold kept what was
    // written before it (0.64131, the restore 0.64132). The check now has it
    // written anew from the rewound LFO, as a restore writes it.
    {"TargetsOfARewoundLfoAgreeWithTheRestore", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 200}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1100, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 500, "y": 800}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 200}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 500}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@lfo2", "targetHandle": "env-attack"}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 200}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo2", "targetHandle": "env-sustain"}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 1000, "y": 1100}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 900, "y": 800}},
        {"name": "CAPTURE_PATCH_DATA", "payload": {"nodeIds": ["@lfo4"], "meta": {"id": "patch-1", "name": "Patch 1"}}},
        {"name": "LOAD_PATCH_DATA", "payload": {"patchId": "patch-1", "dropX": 600, "dropY": 400, "loadMode": "on-track"}},
        {"name": "LOAD_PATCH_DATA", "payload": {"patchId": "patch-1", "dropX": 600, "dropY": 900, "loadMode": "below-track"}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 700, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro3", "targetId": "@lfo8", "targetHandle": "env-attack"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@macro3"}]}},
        {"name": "COPY_NODES", "payload": {"nodeIds": ["@lfo8", "@control2"]}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 1100, "y": 400}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro4", "targetId": "@lfo9", "targetHandle": "env-decay"}},
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 500, "y": 700}},
        {"name": "PASTE_NODES", "payload": {"dropX": 400, "dropY": 600, "loadMode": "on-track"}},
        {"name": "ADD_LFO_AND_CONNECT", "payload": {"x": 200, "y": 800, "targetId": "@control4"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro4", "nodeType": "macro", "vals": [0.94, 0.23, 0.34]}},
        {"name": "MACRO_FLIP_CHILDREN", "payload": {"macroId": "@macro5"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro4", "nodeType": "macro", "vals": [0.72, 0.03, 0.91]}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 0, "cc": 2, "value": 124}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo11", "targetId": "@knob0"}},
        {"name": "COMMENT_COLLAPSED_CHANGE", "payload": {"id": "@comment7", "collapsed": false}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "@SELF_TEST", "payload": {"selectedTests": [1, 2, 3]}},
        {"name": "NODE_COLLAPSED_CHANGED", "payload": {"id": "@macro4", "isCollapsed": false}},
        {"name": "LFO_SHAPE_UPDATE", "payload": {"nodeId": "@lfo11", "anchors": [{"x": 0.0, "y": 0.15, "tension": 0}, {"x": 0.5, "y": 0.11, "tension": 0}, {"x": 1.0, "y": 0.17, "tension": 0}], "isUndoCheckpoint": true}}
    ])"},

    // An LFO linked to an envelope's decay while the transport runs: the decay
    // moved by less than the exchange threshold since its carrier's slider took
    // it (0.39999, the restore's carrier 0.39998), which the slider does not
    // follow. The check reads such a slider as the stage.
    {"AStageSliderWithinTheExchangeThresholdAgreesWithTheRestore", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 200}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1100, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 500, "y": 800}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 200}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 500}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@lfo2", "targetHandle": "env-attack"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro1", "nodeType": "macro", "vals": [0.11, 0.37, 0.52]}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 200}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo2", "targetHandle": "env-sustain"}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 1000, "y": 1100}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 900, "y": 800}},
        {"name": "CAPTURE_PATCH_DATA", "payload": {"nodeIds": ["@lfo4"], "meta": {"id": "patch-1", "name": "Patch 1"}}},
        {"name": "LOAD_PATCH_DATA", "payload": {"patchId": "patch-1", "dropX": 600, "dropY": 400, "loadMode": "on-track"}},
        {"name": "LOAD_PATCH_DATA", "payload": {"patchId": "patch-1", "dropX": 600, "dropY": 900, "loadMode": "below-track"}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 700, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro3", "targetId": "@lfo8", "targetHandle": "env-attack"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@macro3"}]}},
        {"name": "COPY_NODES", "payload": {"nodeIds": ["@lfo8", "@control2"]}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 1100, "y": 400}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro4", "targetId": "@lfo9", "targetHandle": "env-decay"}},
        {"name": "PASTE_NODES", "payload": {"dropX": 400, "dropY": 600, "loadMode": "on-track"}},
        {"name": "ADD_LFO_AND_CONNECT", "payload": {"x": 200, "y": 800, "targetId": "@control4"}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "@SELF_TEST", "payload": {"selectedTests": [1, 2, 3]}},
        {"name": "LFO_SHAPE_UPDATE", "payload": {"nodeId": "@lfo11", "anchors": [{"x": 0.0, "y": 0.15, "tension": 0}, {"x": 0.5, "y": 0.11, "tension": 0}, {"x": 1.0, "y": 0.17, "tension": 0}], "isUndoCheckpoint": true}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo11", "targetId": "@lfo10", "targetHandle": "env-decay"}},
        {"name": "UPDATE_KNOB_CONNECTION", "payload": {"controlId": "@control4", "knobId": "@knob1", "targetHandle": "input"}},
        {"name": "SLOT_VISIBILITY_CHANGED", "payload": {"slotId": "@slot2", "alwaysVisible": true}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo10", "prop": "triggerPlay", "val": true}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro5", "nodeType": "macro", "vals": [0.55]}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"source": "@control5", "target": "@knob1"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro4", "targetId": "@lfo11", "targetHandle": "morph"}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "MORPH_CC_LEARN_STOP", "payload": {"nodeId": "@lfo11"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo11", "targetId": "@lfo10", "targetHandle": "env-decay"}}
    ])"},

    // A knob's effect parameter moved in REAPER while another slot is shown:
    // the knob's base follows it in the tree at once and in the document when
    // its slot is shown again (after the undos); an undo does not take back
    // what REAPER did.
    {"AKnobsParameterMovedInReaperOutOfViewIsKeptThroughUndo", R"([
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 1100, "y": 700}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 400}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 800, "y": 700}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "@SLIDER", "payload": {"track": 3, "fx": 0, "param": 0, "value": 0.91}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 700, "y": 100}},
        {"name": "@UNDO", "payload": {"times": 3}}
    ])"},

    // A slot track set to write mode in REAPER records lanes on its carriers;
    // the slot removed, two undos make the track anew from the tree (no lanes,
    // the slot's mode) and the redo after them lands on a place whose snapshot
    // still shows the track that went: what REAPER set and recorded there is
    // not held there either.
    {"ARedoAfterASlotTrackWasMadeAnewDoesNotHoldWhatReaperRecordedOnTheOldOne", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 300}},
        {"name": "@AUTOMATION", "payload": {"track": 1, "mode": 3}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 800, "y": 300}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOT_REMOVED", "payload": {"slotId": "@slot0"}},
        {"name": "@UNDO", "payload": {"times": 2}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},

    // A controller learned onto an LFO's morph or an envelope's stage, then the
    // canvas cleared and the clear undone: the carrier made anew holds what the
    // node holds, and the learned controller lived in the carrier alone; the
    // undo model leaves it out on a track made anew.
    {"UndoOfAClearMakesACarrierWithoutTheMorphController", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 400, "y": 300}},
        {"name": "MORPH_CC_LEARN", "payload": {"nodeId": "@lfo0"}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 0, "cc": 2, "value": 41}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},
    {"UndoOfAClearMakesACarrierWithoutTheStageController", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 400, "y": 300}},
        {"name": "ENV_CC_LEARN", "payload": {"nodeId": "@lfo0", "paramIdx": 1}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 0, "cc": 2, "value": 41}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A controller learned onto an envelope's sustain moved it to 0.83, then
    // the sustain was set by hand: the restore's carrier still held the
    // controller's last value in its "MIDI In" slider, which the restore
    // followed on its first tick as a move (0.83 where the user had 0.7).
    {"AStageSetByHandAfterItsControllerSurvivesTheRestore", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 500}},
        {"name": "ENV_CC_LEARN", "payload": {"nodeId": "@lfo0", "paramIdx": 4}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 1, "cc": 3, "value": 46}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 1, "cc": 3, "value": 106}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envSustain", "val": 0.7}}
    ])"},
    // The same with a link onto the sustain whose offset (0.5) the top of the
    // range cut to 0.4: the controller sets the stage to 0.83 with 0.4 of the
    // link in it, and the link then puts its whole offset in (0.93). The
    // restore followed the controller's last value again and lost the 0.1.
    {"AStageControllerUnderAClampedLinkAgreesWithTheRestore", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 500}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 600, "y": 900}},
        {"name": "ENV_CC_LEARN", "payload": {"nodeId": "@lfo0", "paramIdx": 4}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 1, "cc": 3, "value": 46}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [1.0]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 1, "cc": 3, "value": 106}}
    ])"},

    // An LFO's rate linked to a fast LFO with a small depth: the rate a link
    // applied last stays while the source moves it by less than the apply
    // threshold, so the source rewound for the comparison left the rate applied
    // before the rewind (0.06035 Hz against the restore's 0.06049). The check
    // applies rate links anew from where the rewound sources stand.
    {"ARateLinkIsAppliedAnewFromTheRewoundSource", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 400, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 800, "y": 300}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "freeRate", "val": 0.8}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo0", "targetId": "@lfo1", "targetHandle": "input"}},
        {"name": "CONTROL_MOD_DEPTH_CHANGED", "payload": {"id": "@control0", "modDepth": 0.004}}
    ])"},

    // Mapping mode on, the filter's resonance touched last and already a knob
    // that an inverted macro holds down. The refresh's temporary slot track
    // shifts the synth's track and back: the mapping capture took the touched
    // parameter for a new one on each shift and made a second knob on the same
    // parameter, which fought the first (live 0.05, the restore 0.25).
    {"ARefreshInMappingModeMakesNoSecondKnobForTheTouchedParameter", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 0, "y": 0}},
        {"name": "ADD_LAST_TOUCHED_AND_CONNECT", "payload": {"sourceId": "@macro0", "x": 600, "y": 800}},
        {"name": "MACRO_FLIP_CHILDREN", "payload": {"macroId": "@macro0"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [1.0]}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 0, "y": 400}},
        {"name": "MACRO_MAP_CHANGED", "payload": {"macroId": "@macro1"}},
        {"name": "REFRESH", "payload": {}}
    ])"},

    // An envelope's carrier's "MIDI CC" slider moved in REAPER while the
    // transport plays in write mode, so that REAPER writes it a lane; the canvas
    // cleared and the clear undone: the carrier made anew has neither the moved
    // slider nor its lane (the instance keeps the value slider's lane alone).
    {"UndoOfClearCanvasMakesACarrierWithoutTheControllerLaneReaperWrote", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 800, "y": 600}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@lfo0", "mode": "write"}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 1, "value": 0.23}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro's value gesture undone after its delete and the delete's undo
    // (its carrier made anew, the MIDI input slider started from the value of
    // then), a controller moved before, then the macro set to learn and three
    // undos: the learn took the controller at once and the macro jumped to what
    // the carrier's MIDI input held (0.97, without undo); and the pending learn,
    // ended without undo, is left out of the tree as of the document.
    {"UndoOfALearnAfterAnUndoneGestureGivesBackTheMacrosValue", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 0, "y": 500}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 0, "y": 300}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 0, "cc": 2, "value": 9}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1000, "y": 300}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro2", "nodeType": "macro", "vals": [0.69, 0.97]}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@macro2"}]}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "NODE_THEME_CHANGED", "payload": {"ids": ["@macro2"], "theme": "ocean"}},
        {"name": "SLOT_RENAMED", "payload": {"slotId": "@slot0", "name": "S0"}},
        {"name": "MACRO_MIDI_LEARN", "payload": {"macroId": "@macro2"}},
        {"name": "@UNDO", "payload": {"times": 3}}
    ])"},

    // The slot track's automation mode set to latch in REAPER, then the slot's
    // mode chosen on the page and undone: the undo puts the tree's mode (none,
    // trim/read) back on every slot track, as the instance does after an
    // automation mode change is undone, not what REAPER was given.
    {"UndoOfAnAutomationModeChangeGivesTheSlotTrackTheTreesMode", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 200, "y": 300}},
        {"name": "@AUTOMATION", "payload": {"track": 1, "mode": 4}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@macro0", "mode": "read"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro drives a synced LFO's division; the division set to "1", which
    // reads as "Bar" (the column the LFO had), leaves the link's value as it was:
    // the running LFO kept the edited division unmodulated, where the restore
    // runs the link's.
    {"ADivisionEditUnderARateLinkRunsTheRestoresDivision", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 500, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 300}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "input"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.86]}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "mode", "val": "SYNC"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "rate", "val": "1"}}
    ])"},

    // Two macros onto one LFO's free rate of 0.82 at depth 0.5, one pushing
    // it past the top, the other at 0.05 and reversed pulling it back: each
    // link kept only the share of its offset the clamp let in, so the live
    // LFO ran at 15 Hz or 13.55 Hz as the links happened to be made, and a
    // restore at 13.55 Hz.
    {"RateLinksPastTheTopOneReversedRunTheRestoresRate", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 0, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 700, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 0}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.82}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "input"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@lfo0", "targetHandle": "input"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro1", "nodeType": "macro", "vals": [0.05]}},
        {"name": "MACRO_FLIP_CHILDREN", "payload": {"macroId": "@macro1"}}
    ])"},
    {"RateLinksMadeInTheOtherOrderRunTheRestoresRate", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 0, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 700, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 0}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "freeRate", "val": 0.82}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro1", "nodeType": "macro", "vals": [0.05]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@lfo0", "targetHandle": "input"}},
        {"name": "MACRO_FLIP_CHILDREN", "payload": {"macroId": "@macro1"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "input"}},
        {"name": "@REOPEN", "payload": {}}
    ])"},
    // The same with a rate driven by a flipped macro and a running LFO, the
    // macro then dragged.
    {"ARateUnderAMacroAndAnLfoRunsTheRestoresRateAfterAGesture", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 500, "y": 800}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 600, "y": 700}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 900, "y": 600}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@lfo0", "targetHandle": "morph"}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1100, "y": 0}},
        {"name": "@REOPEN", "payload": {}},
        {"name": "COPY_NODES", "payload": {"nodeIds": ["@lfo0", "@control0", "@macro2"]}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 200, "y": 400}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 700}},
        {"name": "PASTE_NODES", "payload": {"dropX": 300, "dropY": 900, "loadMode": "on-track"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo2", "targetHandle": "input"}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 300, "y": 200}},
        {"name": "@SLIDER", "payload": {"track": 2, "fx": 5, "param": 0, "value": 0.92}},
        {"name": "MACRO_FLIP_CHILDREN", "payload": {"macroId": "@macro0"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo3", "targetId": "@lfo2", "targetHandle": "input"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.05, 0.14]}}
    ])"},

    // A macro drives an envelope's decay; the envelope deleted, then undone. The
    // rebuild that dropped the link had given the deleted envelope its own decay
    // and taken the offset out of the link's entry, while its curve kept the
    // modulated one: the envelope came back from the curve with the offset in it,
    // and the link, knowing of none, added it a second time.
    {"UndoOfDeletingAnEnvelopeWithALinkedStageGivesBackItsStage", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 500, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 300}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.86]}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@lfo0"}]}},
        {"name": "@UNDO", "payload": {"times": 1}}
    ])"},

    // A macro linked onto an envelope's decay, then deleted: the link gave the
    // stage its own value back without undo, and the page's echo of the curve so
    // given back joined the delete's undo step. Undoing the delete (five undos,
    // the slot's removal among them) brought back the curve with the offset in
    // it, and the link, back too and its offset taken off it, added it again.
    {"UndoOfALinkedMacrosDeleteGivesTheStageItsOffsetOnce", R"([
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 1000}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 900}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo1", "targetHandle": "env-decay"}},
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 900, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 300, "y": 900}},
        {"name": "SLOT_VISIBILITY_CHANGED", "payload": {"slotId": "@slot0", "alwaysVisible": true}},
        {"name": "LFO_SHAPE_UPDATE", "payload": {"nodeId": "@lfo2", "anchors": [{"x": 0.0, "y": 0.4, "tension": 0}, {"x": 0.5, "y": 0.8100000000000001, "tension": 0}, {"x": 1.0, "y": 0.59, "tension": 0}], "isUndoCheckpoint": true}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@macro0"}]}},
        {"name": "SLOT_REMOVED", "payload": {"slotId": "@slot1"}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 1100}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.96}},
        {"name": "@UNDO", "payload": {"times": 5}}
    ])"},

    // A stage edited on an envelope whose attack a running LFO drives: the
    // redo gave back the curve's last point a float step from where the edit
    // put it (1.25 against 1.2499999), the points and stages worked out from
    // each other along another path. Stages on their grid give the same points
    // whichever way they are reached.
    {"RedoOfAStageEditUnderALinkedAttackGivesBackTheSamePoints", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 0, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 400, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envHold", "val": 0.15}},
        {"name": "GET_ALL_PATCHES", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "GET_ALL_PATCHES", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},

    // A link moved to a macro of another theme, then the move undone: the entry
    // took its new source's theme without undo as it joined it, so the undo
    // left the link back under its source in the other macro's theme.
    {"UndoOfALinkMovedToAnotherMacroGivesBackItsTheme", R"([
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "NODE_THEME_CHANGED", "payload": {"ids": ["@macro1"], "theme": "sunset"}},
        {"name": "ADD_LAST_TOUCHED_AND_CONNECT", "payload": {"sourceId": "@macro1", "x": 700, "y": 400}},
        {"name": "UPDATE_MOD_CONNECTION", "payload": {"macroId": "@macro0", "controlId": "@control0"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // Two macros linked onto one envelope's decay, the second's depth turned
    // negative past the user's value: each link took only its own offset out of
    // the stage, so the second pushed it to 0 and the first then took 0 for its
    // base and put its offset back in (decay 0.11 live, 0 in the restore).
    {"TwoLinksOntoOneStageShareTheUsersValue", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 900}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 900, "y": 400}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "CONTROL_MOD_DEPTH_CHANGED", "payload": {"id": "@control0", "modDepth": 0.22}},
        {"name": "CONTROL_MOD_DEPTH_CHANGED", "payload": {"id": "@control1", "modDepth": -0.98}}
    ])"},

    // Two macros linked onto one LFO's rate, the first's depth changed: the
    // rate was the last written link's alone, the first's live and the
    // second's in the restore, which applies them in order.
    {"TwoLinksOntoOneRateAddUp", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 900}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "input"}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 900, "y": 400}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@lfo0", "targetHandle": "input"}},
        {"name": "CONTROL_MOD_DEPTH_CHANGED", "payload": {"id": "@control0", "modDepth": 0.3}}
    ])"},

    // Two links onto one envelope's decay, one deleted and the delete undone: the
    // stage less the deleted link's offset went into the tree unrounded, the
    // running envelope wrote it back a float step off on its grid, and the
    // remaining link's offset kept the difference, so the user's value under
    // them came back 0.2499999702 instead of 0.25 (and each link's kept offset
    // with it).
    {"ALinkLeavingAStageKeepsTheUsersValueExact", R"([
        {"name": "@TOUCH", "payload": {"param": 3}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 300, "y": 500}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 1000}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 900}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo1", "targetHandle": "env-decay"}},
        {"name": "CONTROL_MOD_DEPTH_CHANGED", "payload": {"id": "@control0", "modDepth": 0.1799999999999999}},
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 900, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 300, "y": 900}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 600, "y": 1000}},
        {"name": "ADD_LFO_AND_CONNECT", "payload": {"x": 900, "y": 400, "targetId": "@knob2"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo3", "targetId": "@lfo1", "targetHandle": "env-decay"}},
        {"name": "KNOB_VALUE_TEXT_INPUT", "payload": {"parentId": "@macro0", "rawText": "50", "nodeType": "macro"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"source": "@lfo2", "target": "@control2"}},
        {"name": "@UNDO", "payload": {"times": 3}}
    ])"},

    // The same two links after a reopen: the undo had the links apply in another
    // order than before, so the other one carried the float step of the stage's
    // rounding (0.0899999738 and 0.25 for 0.0900000036 and 0.2499999702), the
    // stage and the user's value under it the same.
    {"WhichLinkCarriesAStagesRoundingIsNotCompared", R"([
        {"name": "@TOUCH", "payload": {"param": 3}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 300, "y": 500}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 1000}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 900}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo1", "targetHandle": "env-decay"}},
        {"name": "CONTROL_MOD_DEPTH_CHANGED", "payload": {"id": "@control0", "modDepth": 0.1799999999999999}},
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 900, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 300, "y": 900}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 600, "y": 1000}},
        {"name": "ADD_LFO_AND_CONNECT", "payload": {"x": 900, "y": 400, "targetId": "@knob2"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo3", "targetId": "@lfo1", "targetHandle": "env-decay"}},
        {"name": "@REOPEN", "payload": {}},
        {"name": "KNOB_VALUE_TEXT_INPUT", "payload": {"parentId": "@macro0", "rawText": "50", "nodeType": "macro"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"source": "@lfo2", "target": "@control2"}},
        {"name": "@UNDO", "payload": {"times": 3}}
    ])"},

    // A macro linked to the synth's filter, its track put in touch mode in REAPER
    // while the transport runs, then the macro moved and the move undone: REAPER
    // recorded a lane of the filter's parameter from the knob's writes, which
    // the undo of the move rightly leaves (the instance makes lanes on its
    // carriers only).
    {"ALaneReaperRecordedOnAKnobsEffectOutlivesTheUndo", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 200, "y": 300}},
        {"name": "@TOUCH", "payload": {"param": 2}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 1000, "y": 500}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "@AUTOMATION", "payload": {"track": 2, "mode": 2}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "val": 0.7}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // In mapping mode a knob's gesture widens its new link's range to where it
    // took the target, without undo: the undo of the gesture keeps the wider
    // range (it held the range from before the gesture).
    {"UndoInMappingModeKeepsTheRangeTheMappingWidened", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "MACRO_MAP_CHANGED", "payload": {"macroId": "@macro0"}},
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.99]}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // An LFO linked twice onto an envelope's attack, the transport started: the
    // comparison's rewind took the links a tick more to settle than the stage's
    // carrier slider had to follow it (each applied over the other's offset from
    // before the rewind), so the live slider still held the attack of the tick
    // before (0.65167 for 0.65).
    {"TwoLinksOntoOneStageReachTheCarrierSliderAfterTheRewind", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 600, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo0", "targetId": "@lfo1", "targetHandle": "env-attack"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo0", "targetId": "@lfo1", "targetHandle": "env-attack"}},
        {"name": "@TRANSPORT", "payload": {"playing": true}}
    ])"},

    // A macro and an LFO linked onto an envelope's decay, the transport playing;
    // the macro deleted, then the envelope's slot removed, and both undone at
    // once. The page's echo of the curve the deleted link gave back joined the
    // delete's step (the LFO's link moved the stage in the same tick, and on each
    // tick after), so the undo gave back the curve with the macro's offset in it;
    // the envelope, made anew by the same undo, read its decay from that curve,
    // and the macro's link, back with its offset taken off it, added it again.
    {"UndoOfALinkedMacrosDeleteWithAMovingLinkBesideItGivesTheOffsetOnce", R"([
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 800, "y": 400}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@macro0"}]}},
        {"name": "SLOT_REMOVED", "payload": {"slotId": "@slot1"}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // A macro linked onto an envelope's decay and moved, then the envelope's
    // slot removed, and both undone at once: the page's echo of the curve the
    // link moved joined the gesture's step, so the undo gave back that curve,
    // the decay in it as the link had moved it; the envelope, made anew by the
    // same undo, read its decay from it while the link's kept offset was the
    // one it held when the slot went.
    {"UndoOfAStageLinksSourceMoveAndTheSlotsRemovalKeepsTheUsersStage", R"([
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 900}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.9]}},
        {"name": "SLOT_REMOVED", "payload": {"slotId": "@slot1"}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // An envelope's sustain moved on its slot track in touch mode, then undone:
    // the stage came back to 0.6 while its carrier's slider stayed at 0.68 (the
    // touch rule keeps a change made without a gesture off the slider), which a
    // restore's carrier does not.
    {"UndoOfAStageGestureInTouchModeGivesBackItsSlider", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 900}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@macro0", "mode": "touch"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envSustain", "val": 0.68}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro and, after a reopen, an LFO linked onto one envelope's sustain,
    // their sum cut short at 1; the macro then lowered so that its own offset no
    // longer reached the end. The LFO's link, whose own value was 1 as before,
    // took the sustain to hold it still and left it at the macro's 0.97 (1 in the
    // restore, which applies the links in another order).
    {"LinksClampedTogetherOntoAStageKeepItAtTheEnd", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 500}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1100, "y": 100}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.82]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "@REOPEN", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 0, "y": 900}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.74]}}
    ])"},

    // An envelope's slot track in write mode while the transport runs, so that
    // REAPER records lanes of the stage sliders the instance writes, then read
    // mode, the envelope deleted and the delete undone: its carrier made anew
    // on the track that stayed has the value slider's lane alone (the instance
    // keeps that one), not the stage lanes REAPER recorded on the one that went.
    {"UndoOfAnEnvelopesDeleteMakesItsCarrierWithoutTheStageLanesReaperRecorded", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 800, "y": 600}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@lfo0", "mode": "write"}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@lfo0", "mode": "read"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@lfo0"}]}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro linked to an envelope's attack (and moved), a slot added, then
    // two undos at once: the page's echo of the curve the link made had joined
    // the link's (or the move's) step, so its undo gave back the curve while the
    // attack kept the link's offset, and the undone slot's state reload made the
    // envelope anew from that curve before the rebuild took the offset out (or
    // put the earlier one in) once more: the attack went to 0 (0.25 for 0.4).
    {"TwoUndosAtOnceWithAReloadGiveALinkedStageBackOnce", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 500}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 600, "y": 1000}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},
    {"TwoUndosAtOnceWithAReloadGiveAMovedLinksStageBackOnce", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 500}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 600, "y": 1000}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.8]}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // A controller learned onto an envelope's stage or an LFO's morph while an
    // LFO moves another envelope's decay: the page's echo of that envelope's
    // curve joins the open undo step (the link's), and the learn lands in the
    // same step, in the carrier alone, without undo. The undo of the link rightly
    // keeps the learned controller. The first learns from the controller moved
    // after it was armed, the second from one moved just before it.
    {"UndoOfAStepAStageLearnLandedInKeepsTheLearnedController", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 600, "y": 300}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "ENV_CC_LEARN", "payload": {"nodeId": "@lfo0", "paramIdx": 4}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 0, "cc": 2, "value": 58}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},
    {"UndoOfAStepAMorphLearnLandedInKeepsTheLearnedController", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 600, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 600, "y": 700}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 0, "cc": 2, "value": 58}},
        {"name": "MORPH_CC_LEARN", "payload": {"nodeId": "@lfo2"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A running LFO linked twice onto an envelope's sustain, their sum held at
    // the top: as the LFO moved, the first link took the stage below the top
    // with its own offset, and the second, its value unchanged, took the stage
    // for still holding what it put in last (0.9933 where a restore has 1.0).
    {"TwoLinksOntoAHeldStageApplyAgainWhenTheOtherMovesIt", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 500}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 600, "y": 1000}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-sustain"}}
    ])"},

    // An LFO added in mapping mode and linked onto an envelope's decay: the tick
    // publishes no positions in mapping mode, so the link reads none and leaves
    // the decay, while a restore (out of mapping mode) publishes the LFO's and
    // the link adds its offset. The comparison publishes them as a tick out of
    // mapping mode does.
    {"ALinkFromAnLfoInMappingModeReadsItsPositionAsARestoreDoes", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 900}},
        {"name": "MACRO_MAP_CHANGED", "payload": {"macroId": "@macro0"}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 400, "y": 600}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-decay"}}
    ])"},

    // A macro on a slot track in touch mode, deleted, and the delete undone while
    // the transport plays: its new carrier takes the macro's value, and REAPER
    // records that write as a lane the carrier had not had before (the instance
    // gives back only a lane it kept).
    {"ALaneReaperRecordsOnACarrierAnUndoMadeIsNotHeldByTheUndo", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 500}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@macro0", "mode": "touch"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@macro0"}]}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro following its learned controller while an LFO moves an envelope's
    // decay: the controller's value is written without undo, and the page's
    // echo of the envelope's curve joins the open undo step (the link's) in the
    // same step. The undo of the link rightly keeps the controller's value.
    {"UndoOfAStepAMacroFollowedItsControllerInKeepsTheControllersValue", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "MACRO_MIDI_LEARN", "payload": {"macroId": "@macro0"}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 0, "cc": 2, "value": 30}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 600, "y": 300}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 0, "cc": 2, "value": 102}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A refresh joins the step in progress, here the selection of the first
    // slot: the redo of that step selected the temporary slot's neighbour, the
    // last slot, and showed its track in place of the first slot's.
    {"RedoOfAStepARefreshJoinedKeepsTheSelectedSlot", R"([
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOT_SELECTED", "payload": {"slotId": "@slot0"}},
        {"name": "REFRESH", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},

    // An envelope's hold moved by the page with the slot track in touch mode,
    // then undone: the envelope took its hold back, the carrier's hold slider
    // stayed where the gesture left it (a change without a gesture stays off the
    // slider in touch mode), where a restore writes the envelope's.
    {"UndoOfAStageInTouchModeReachesTheCarrier", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "@AUTOMATION", "payload": {"track": 1, "mode": 2}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envHold", "val": 0.64}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro linked to an envelope's attack, its slot track in latch preview
    // mode, the macro moved and the move undone: the undo gave back the curve
    // the page had echoed with the link's offset in it, and that stage was
    // written to the attack slider, where the link's offset stays off it and the
    // slider held the attack from before the move.
    {"UndoOfAMoveOfAMacroLinkedToAStageLeavesTheStageSlider", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "@AUTOMATION", "payload": {"track": 1, "mode": 5}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.35, 0.76, 0.96]}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A controller learned onto an LFO's morph, the LFO deleted and the delete
    // undone: the carrier made anew on the track that stayed has no learned
    // morph controller, nor the channel the learn wrote (the carrier that went
    // alone held them).
    {"UndoOfAnLfosDeleteMakesItsCarrierWithoutTheLearnedMorphController", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 900}},
        {"name": "MORPH_CC_LEARN", "payload": {"nodeId": "@lfo0"}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 1, "cc": 2, "value": 79}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@lfo0"}]}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro that learned a controller, its carrier's controller slider then
    // moved in REAPER: the live carrier keeps REAPER's controller, a restore
    // writes the macro's learned one there (the tree holds it).
    {"AControllerSliderMovedInReaperOnALearnedMacroIsReapersAlone", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 200, "y": 900}},
        {"name": "MACRO_MIDI_LEARN", "payload": {"macroId": "@macro0"}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 0, "cc": 2, "value": 79}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 1, "value": 0.05}}
    ])"},

    // An LFO's carrier's "Free Rate" slider moved in REAPER to a rate no float
    // holds: the live LFO ran the rate through a float, a few millionths of a
    // hertz off the speed a restore reads from the tree.
    {"AFreeRateSliderMovedInReaperRunsTheRateARestoreReads", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 800, "y": 600}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.92}}
    ])"},

    // A slow LFO linked to an envelope's attack: the attack slider took the
    // stage as the link first put it in (0.40018), and the stage the link gives
    // at the LFO's start (0.4) is within the exchange threshold of it, so the
    // slider stays there. The canvas cleared and the clear undone: the carrier
    // made anew starts from the stage (0.4). Either slider is read as the stage.
    {"UndoOfAClearGivesBackAStageSliderWithinTheThresholdOfItsStage", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 700, "y": 600}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo1", "prop": "mode", "val": "FREE"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo1", "prop": "freeRate", "val": 0.12}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // "0.25" typed into a knob on the filter's drive (0 to 24 dB, one decimal
    // shown): REAPER took the value as a float (0.3 dB), the tree kept the
    // double, which the audio pass wrote back (0.2 dB, right on the rounding
    // boundary), and the saved text of that double read back a step above it
    // (0.3 dB again after a reopen).
    {"AValueTypedOntoADisplayRoundingBoundaryShowsTheSameAfterARestore", R"([
        {"name": "@TOUCH", "payload": {"param": 2}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 700, "y": 600}},
        {"name": "KNOB_VALUE_TEXT_INPUT", "payload": {"parentId": "@knob0", "rawText": "0.25", "nodeType": "knob"}}
    ])"},

    // "abc" (read as 0 dB) typed into a knob on a gain at 0 dB: the knob's
    // base became the float nearest 0 dB, a hair below the value REAPER held,
    // which the audio pass left unwritten as less than its threshold, so the
    // gain showed "0.0 dB" where a restore, which writes the base, showed
    // "-0.0 dB".
    {"ATypedValueAHairOffTheParameterReachesItAsARestoreWritesIt", R"([
        {"name": "@FX_ADD", "payload": {"track": 2, "name": "VST3: SimGain"}},
        {"name": "@TOUCH", "payload": {"track": 2, "fx": 1, "param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 1100, "y": 800}},
        {"name": "KNOB_VALUE_TEXT_INPUT", "payload": {"parentId": "@knob0", "rawText": "abc", "nodeType": "knob"}}
    ])"},

    // The transport playing, a macro's slot track set to write mode and that
    // change undone: REAPER recorded the macro's value slider as a lane while
    // the mode was write, and that lane, with the page's lane shown for the
    // macro, stays after the undo; it is REAPER's, outside the undo history.
    {"ALaneReaperRecordedStaysAfterTheUndoOfTheWritingMode", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 200, "y": 900}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@macro0", "mode": "write"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // An LFO linked to an envelope's sustain, copied and pasted, the paste
    // undone: the pasted link took the offset the copied one keeps in the stage
    // as its own, without putting any in, so the undo took it out of the stage
    // with the pasted link, and the sustain fell to the user's value under the
    // link still there (0.6 for 0.85).
    {"UndoOfAPastedLinkOntoAStageKeepsTheCopiedLinksOffset", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 800, "y": 300}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "COPY_NODES", "payload": {"nodeIds": ["@lfo1"]}},
        {"name": "PASTE_NODES", "payload": {"dropX": 700, "dropY": 800, "loadMode": "on-track"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro's slot put in write mode while the transport plays, then undone:
    // REAPER recorded the instance's write of the macro's carrier as a lane on
    // the slot track, which the undo of the mode change does not take back (it
    // is REAPER's own, as the lanes it records on any other effect).
    {"ALaneRecordedInWriteModeIsReapersAfterTheModesUndo", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 600, "y": 900}},
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@macro0", "mode": "write"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // An LFO's or envelope's preset loaded with its slot track in touch or latch
    // mode: the node took the preset's free rate and stages, its carrier's rate
    // and stage sliders stayed where they were before the load (those rules
    // leave a slider where no gesture moved it), and a restore writes the
    // preset's there.
    {"ALfoPresetLoadedInTouchModeReachesTheCarriersRateSlider", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 900}},
        {"name": "SAVE_LFO_PRESET", "payload": {"nodeId": "@lfo0", "slotIndex": 1, "isEnv": false}},
        {"name": "@AUTOMATION", "payload": {"track": 1, "mode": 2}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "freeRate", "val": 0.73}},
        {"name": "LFO_PRESET_CHANGED", "payload": {"nodeId": "@lfo0", "slotIndex": 1, "isEnv": false}}
    ])"},
    {"AnEnvelopePresetLoadedInLatchModeReachesTheCarriersStageSliders", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "SAVE_LFO_PRESET", "payload": {"nodeId": "@lfo0", "slotIndex": 1, "isEnv": true}},
        {"name": "@AUTOMATION", "payload": {"track": 1, "mode": 4}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envHold", "val": 0.64}},
        {"name": "LFO_PRESET_CHANGED", "payload": {"nodeId": "@lfo0", "slotIndex": 1, "isEnv": true}}
    ])"},

    // A macro linked to an envelope's attack, copied with its link and pasted,
    // the paste undone: the pasted link came with the offset the copied one
    // keeps in the attack, which the attack never took, so the user's attack
    // under the links lost it once the pasted link went (the undo gave back the
    // attack less that offset).
    {"UndoOfAPastedLinkOntoAStageGivesTheStageBack", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.5]}},
        {"name": "COPY_NODES", "payload": {"nodeIds": ["@macro0", "@control0"]}},
        {"name": "PASTE_NODES", "payload": {"dropX": 0, "dropY": 200, "loadMode": "on-track"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // An LFO with a trigger note range, deleted, the delete undone: the carrier
    // made anew for it gated on the script's full range (its "Note Low" at 0),
    // where the carrier that went had the node's.
    {"UndoOfAnLfosDeleteGivesItsCarrierTheNoteRange", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 200, "y": 900}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "triggerMidiNoteLow", "val": 94}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@lfo0"}]}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro's edge to its link onto an envelope's sustain cut, the link given
    // the macro again, then that undone: the entry went up without its source as
    // a copy keeping the offset the link had in the sustain, which the cut took
    // out of it. Given the macro again, the link took that offset for its own
    // without putting any in (the sustain stayed 0.6 where it is 0.85 with the
    // link), and its undo took it out of the sustain (0.35 for 0.6).
    {"ALinkGivenItsSourceAgainPutsItsOffsetIntoTheStage", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"source": "@macro0", "target": "@control0"}},
        {"name": "UPDATE_MOD_CONNECTION", "payload": {"macroId": "@macro0", "controlId": "@control0"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A free link put under a macro after another slot was added (and shown),
    // then undone: the link took the slot shown as it joined the macro, without
    // undo, and the undo put it back at the top level in that slot, not in its
    // own.
    {"UndoOfALinkPutUnderASourceGivesItsOwnSlotBack", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "control", "x": 200, "y": 300}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "UPDATE_MOD_CONNECTION", "payload": {"macroId": "@macro0", "controlId": "@control0"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A parameter moved in REAPER while a macro maps, then the capture undone:
    // the knob that went left the parameter at its base, and mapping mode took
    // that write of the instance's own for a touch and mapped the parameter
    // anew, so the undo seemed to do nothing and the knob came back under
    // another id.
    {"UndoOfAMappedCaptureIsNotMappedAgainFromTheBase", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.8]}},
        {"name": "MACRO_MAP_CHANGED", "payload": {"macroId": "@macro0"}},
        {"name": "@SLIDER", "payload": {"track": 2, "fx": 0, "param": 0, "value": 0.3}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},

    // A macro linked to an envelope's attack while its slot track reads (the
    // link's offset reached the attack slider), the track then put in touch
    // mode and the link cut, undone and redone: the attack went back to the
    // user's, the slider kept the offset (those rules leave a slider where no
    // gesture moved it), and a restore writes the user's attack there. The undo
    // bringing the link back leaves the slider at the user's attack.
    {"AStageALinkGivesBackInTouchModeReachesItsSlider", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.5]}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@macro0", "mode": "touch"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"source": "@macro0", "target": "@control0"}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},

    // A macro linked to an envelope's decay, the link's step and the envelope's
    // add undone in a row, the add redone: both went before one rebuild, which
    // left the offset in the removed decay and its curve for an undo bringing
    // both back; the redo brought back the envelope alone, its decay holding
    // the offset of a link it no longer had (0.5 for 0.25).
    {"AnEnvelopeRedoneAloneHoldsNoOffsetOfALinkUndoneWithIt", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 300, "y": 0}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 800, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "@UNDO", "payload": {"times": 2}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},

    // A knob on the filter's parameter moved, then the move and the knob's add
    // undone in a row: the knob went in the rebuild after both, with the base
    // the first undo gave back unwritten, so the parameter stayed where the
    // move had left it (0.23 for 0.30).
    {"UndoOfAKnobsMoveAndAddInARowGivesTheParameterBack", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 600, "y": 1100}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.23, 0.23]}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // Seed 404 (step 1376): a macro that follows a controller and drives an
    // envelope's attack, a second macro set to learn and the same controller
    // moved: the learn made a step of its own, and the first macro took the
    // controller's value beside it without undo (so did the attack through the
    // link). The undos take back the learns alone; the model held them to the
    // first macro's value and the attack from before the message.
    {"UndoOfALearnKeepsWhatTheSameMessageMovedBesideIt", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 300}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "MACRO_MIDI_LEARN", "payload": {"macroId": "@macro0"}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 0, "cc": 3, "value": 5}},
        {"name": "MACRO_MIDI_LEARN", "payload": {"macroId": "@macro1"}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 0, "cc": 3, "value": 122}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // Seed 404 (step 2349): a controller learned onto an envelope's stage on
    // channel 2, then a macro's learn undone: the undo writes every node's
    // learned controller into its carrier again, "none" for the envelope, whose
    // channel slider went to 0 with it, so that the stage no longer followed
    // its controller.
    {"UndoOfAMacroLearnKeepsTheChannelOfAStagesController", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 300}},
        {"name": "ENV_CC_LEARN", "payload": {"nodeId": "@lfo0", "paramIdx": 1}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 1, "cc": 3, "value": 30}},
        {"name": "MACRO_MIDI_LEARN", "payload": {"macroId": "@macro0"}},
        {"name": "@MIDI", "payload": {"status": 176, "channel": 0, "cc": 5, "value": 60}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro's link onto an envelope's sustain given to another macro, then
    // undone: the link keeps its offset in the sustain through both. While the
    // entry joined the other macro as a copy, the offset went out of the sustain
    // with the link that went and the copy counted it as its own without
    // putting any in (0.6 where the link holds 0.85), and so did the entry the
    // undo gave back.
    {"AStageLinkGivenToAnotherSourceKeepsItsOffsetInTheStage", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 600}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "UPDATE_MOD_CONNECTION", "payload": {"macroId": "@macro1", "controlId": "@control0"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // Links from a macro onto an envelope's sustain (made in read mode, so its
    // slider took the offset) and, with the slot track in touch mode, onto its
    // decay (whose slider the offset does not reach there); a gesture on the
    // sustain, then undone: the gesture wrote every stage slider of the carrier,
    // the decay's with its link's offset, and the undo gave back the sustain and
    // no slider (in touch mode a stage a link drives reaches its slider only
    // through a gesture on the node). The undo model reads those sliders as
    // their stages.
    {"UndoOfAGestureOnALinkedStageInTouchModeLeavesTheSlidersItWrote", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 800, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 300, "y": 0}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "@AUTOMATION", "payload": {"track": 1, "mode": 2}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envSustain", "val": 0.48}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A link onto an envelope's sustain made with its slot track in touch mode,
    // the slot removed, the removal undone: the carrier that went held the
    // user's sustain under the link's offset (touch mode keeps the offset off
    // the slider), the one the undo made anew starts from the sustain itself.
    {"UndoOfASlotsRemovalMakesItsLinkedStageSliderFromTheStage", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "@AUTOMATION", "payload": {"track": 1, "mode": 2}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOT_REMOVED", "payload": {"slotId": "@slot0"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro linked to an envelope's decay, the canvas cleared, then two undos
    // in a row, before a tick: the first gave back the envelope with the link's
    // offset in its decay and the link, the second took the link out again. The
    // graph never built that link, so its offset stayed in the decay (0.5 where
    // the user had 0.25).
    {"UndosInARowBackPastALinkOntoAStageGiveTheStageBack", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1100, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // A macro's link onto an envelope's sustain given to the same macro again
    // (a link re-homed), then undone: the copy under the source kept the offset
    // the link that left had in the sustain, and, built anew, took it for its own
    // without putting it in; the link that left took it out, so the sustain fell
    // to the user's value (0.6 for 0.715) and the user's value under the link
    // fell by the offset.
    {"UndoOfALinkReHomedOntoAStageGivesTheStageBack", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 1100, "y": 700}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 1000, "y": 400}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.19, 0.23]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "UPDATE_MOD_CONNECTION", "payload": {"macroId": "@macro0", "controlId": "@control0"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro linked to an envelope's sustain on a slot track in touch mode, the
    // canvas cleared and the clear undone: the link's offset never reached the
    // sustain slider in touch mode (0.6), and the carrier made anew for the
    // envelope took the sustain as it is attached, offset and all (1.0).
    {"ACarrierMadeAnewTakesTheStageALinkKeptOffTheOldSlider", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 400}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 900, "y": 100}},
        {"name": "@AUTOMATION", "payload": {"track": 1, "mode": 2}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.8]}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro linked to an envelope's decay, its slot then put in touch mode and
    // the link deleted: the decay slider took the link's offset before touch
    // mode (0.65), and in touch mode the decay given back does not reach it; a
    // restore's carrier starts from the decay (0.25).
    {"ASliderALinkLeftInTouchModeIsReadAsTheStage", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 400}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 900, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-decay"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.8]}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@macro0", "mode": "touch"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@control0"}]}}
    ])"},

    // An envelope's attack linked to a macro on a slot track in touch mode, the
    // attack slider written by a gesture on the envelope, then the link's depth
    // changed: the link's offset stays off the slider there, which holds the
    // attack from before (0.305 where the attack is 0). The slot removed and
    // the removal undone: the carrier made anew takes the attack from the tree,
    // and the link's offset stays off it again; it cannot give back what the
    // carrier that went held.
    {"ACarrierMadeAnewByAnUndoTakesTheStageALinkHeldApart", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 800, "y": 300}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@macro0", "mode": "touch"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.31]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envRelease", "val": 0.54}},
        {"name": "CONTROL_MOD_DEPTH_CHANGED", "payload": {"id": "@control0", "modDepth": -0.6}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOT_REMOVED", "payload": {"slotId": "@slot0"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // Seed 101 (step 7313): a macro linked to a knob on the filter's resonance,
    // mapping mode started, the knob's add undone. The knob went and
    // the rebuild wrote the resonance back to its base (0.30 from 0.55, where the
    // link had it); mapping mode took that write for the user's move of the last
    // touched parameter and mapped it to the macro as a new knob, whose step
    // took the undone one's place: after the undo a knob on the resonance under
    // another id, its link's range 0.30 to 0.55.
    {"MappingModeTakesNoKnobsReleaseForTheUsersMove", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 0, "y": 200}},
        {"name": "ADD_LAST_TOUCHED_AND_CONNECT", "payload": {"sourceId": "@macro0", "x": 300, "y": 400}},
        {"name": "MACRO_MAP_CHANGED", "payload": {"macroId": "@macro0"}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A link cut loose from its macro, copied, the canvas cleared and the copy
    // pasted: the pasted entry kept the type of its knob, gone with the clear,
    // so the next knob made took that type and with it the link; the undo of
    // that knob's add took the entry along without undo (the link became
    // unassigned where it had stood). The pasted entry now drives nothing.
    {"UndoOfANewKnobsAddKeepsAPastedLinkWhoseKnobWasCleared", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 400, "y": 300}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 300}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"source": "@macro0", "target": "@control0"}},
        {"name": "COPY_NODES", "payload": {"nodeIds": ["@control0"]}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "PASTE_NODES", "payload": {"dropX": 600, "dropY": 700, "loadMode": "on-track"}},
        {"name": "@TOUCH", "payload": {"param": 2}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 400, "y": 400}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A knob two macros drive, a value typed into it, then undos (3,425 events
    // after a project reopen, reduced to its gestures): the typed base was
    // written without undo, so it made no step, and the undo after it took
    // away the link made before, leaving the typed value in place.
    {"AValueTypedIntoAKnobIsAnUndoStepOfItsOwn", R"([
        {"name": "@TOUCH", "payload": {"param": 2}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 800, "y": 300}},
        {"name": "ADD_MACRO_AND_CONNECT", "payload": {"x": 200, "y": 0, "targetId": "@knob0", "targetHandle": "input"}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 600}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@knob0"}},
        {"name": "KNOB_VALUE_TEXT_INPUT", "payload": {"parentId": "@knob0", "rawText": "50", "nodeType": "knob"}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A value typed into a macro right after its label changed joined the
    // label's step: one undo took both back.
    {"AValueTypedIntoAMacroJoinsNoOtherStep", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 200, "y": 300}},
        {"name": "MACRO_LABEL_CHANGED", "payload": {"id": "@macro0", "label": "M3"}},
        {"name": "KNOB_VALUE_TEXT_INPUT", "payload": {"parentId": "@macro0", "rawText": "0.25", "nodeType": "macro"}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A knob on a gain added, dragged 0.78 to 0.59 and deleted, then three
    // undos before a tick: the knob came back and went again before the graph
    // gave it a node, so the base the drag's undo gave back never reached the
    // gain, which stayed at 0.59 where undos a tick apart leave it at 0.8333.
    {"UndosInARowBeforeATickGiveBackWhatSpacedUndosDo", R"([
        {"name": "@FX_ADD", "payload": {"track": 2, "name": "VST3: SimGain"}},
        {"name": "@TOUCH", "payload": {"track": 2, "fx": 1, "param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 1100, "y": 800}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.78, 0.59]}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@knob0"}]}},
        {"name": "@UNDO", "payload": {"times": 3}}
    ])"},

    // An envelope's attack dragged to 0.79, then linked to a macro, and both
    // undone before a tick: the drag's undo gave the attack its 0.15 back,
    // then the link that went took its offset out of that too, leaving an
    // attack of 0.
    {"UndosInARowTakeALinksOffsetOnlyOutOfTheStageItPutItInto", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.5]}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envAttack", "val": 0.79}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // The same two steps the other way round: the attack dragged while the
    // link held its offset in it. The drag's undo gives back a stage with the
    // offset in, which the link's going takes out.
    {"UndosInARowTakeALinksOffsetOutOfTheStageADragUnderItGaveBack", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.5]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envAttack", "val": 0.79}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // Seeds 101 and 202: an envelope's sustain dragged with its slot track in
    // touch mode, a slot added, and both undone before a tick. The slot's
    // undo reloads the state, which takes the envelopes away until the
    // graph's rebuild on the next tick; the stage slider's sync on that tick
    // found no envelope and dropped the mark that the undo gave the stages
    // back, so the carrier's sustain slider kept 0.85 where the tree and a
    // restore hold 0.6.
    {"UndosInARowOfAStageAndAnAddedSlotGiveTheStageSliderBack", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 900}},
        {"name": "@AUTOMATION", "payload": {"track": 1, "mode": 2}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envSustain", "val": 0.85}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // An envelope's attack linked to an LFO and dragged, then the envelope,
    // the LFO and the link deleted, and the delete and the drag undone before
    // a tick: the delete took the link's offset out of the stage, the drag's
    // undo gave back a stage with that offset in it, and the link that came
    // back put its offset in once more (attack 0.65 where it was 0.4).
    {"UndosInARowKeepTheOffsetInAStageGivenBackAfterItsLinkCameBack", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "CONTROL_RANGE_CHANGED", "payload": {"id": "@control0", "rangeMin": 0.53, "rangeMax": 0.8}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envAttack", "val": 0.51}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@lfo0"}, {"id": "@lfo1"}, {"id": "@control0"}]}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // An envelope's attack linked to an LFO that plays, then dragged, and the
    // drag undone: the stage given back holds the offset the LFO put in when
    // the drag began, and the undo took out the one it puts in now (here an
    // attack of 0.407 where it was 0.4; the further the LFO has moved, the
    // more).
    {"UndoOfALinkedStagesEditTakesOutTheOffsetTheStageHeldThen", R"([
        {"name": "@TRANSPORT", "payload": {"playing": true}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo1", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envAttack", "val": 0.51}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // Seed 61 (step 3634): a macro-linked knob on the filter's drive set to
    // 0.92 and cleared away, then a knob on its mix added and linked to a new
    // macro, and four undos before a tick. The mix's knob went and the
    // drive's came back in one rebuild, both "Param1": the one that came took
    // the other's offset, and the audio pass took the drive less that offset
    // for a base set in REAPER, so the knob came back at 0.68.
    {"UndosInARowGiveAKnobBackWithoutTheOffsetOfOneOfItsTypeThatWent", R"([
        {"name": "@TOUCH", "payload": {"param": 2}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 200, "y": 0}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 500, "y": 300}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.92]}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "@TOUCH", "payload": {"param": 3}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 300, "y": 1100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 300}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@knob1"}},
        {"name": "@UNDO", "payload": {"times": 4}}
    ])"},

    // Seed 61, after its stop at step 3634 was mended, stopped at step 9473 on six
    // undos that look alike: an envelope's release dragged to 0.32 while a
    // macro's link held its offset in it, then the macro moved from 0.5 to 0.13,
    // and both undone before a tick. The drag's undo gave back a release with the
    // offset of the macro at 0.5 in it, which the macro's undo gave back in the
    // same burst, but the link still counted the offset of 0.13 as applied and
    // added the difference on the next tick: 0.885 where undos a tick apart leave
    // 0.7.
    {"UndosInARowKeepAStageADragUnderALinkGaveBackWhenItsSourceMovedBack", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.5]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-release"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envRelease", "val": 0.32}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.99, 0.13]}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // An envelope's attack linked to a macro, its release dragged to 0.91,
    // the envelope deleted and both undone before a tick: the deletion took
    // the attack's offset out of its stage and shifted every later curve
    // point, then the drag's undo gave the end point back as it stood with
    // the offset in. The curve read 0.25 more release than the 0.45 given
    // back.
    {"UndosInARowGiveAnEnvelopeTheReleaseTheyGaveBackUnderAnAttackOffset", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.5]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envRelease", "val": 0.91}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@lfo0"}]}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},
    // An envelope's release linked to a macro (offset 0.25), then dragged to
    // 0.91, the envelope deleted and both undone before a tick: the deletion
    // took the offset out of the release and the link's entry, the drag's
    // undo gave back the 0.70 that held it, and the link brought back put it
    // in once more (0.95).
    {"UndosInARowLetALinkBroughtBackFindItsOffsetInTheStageALaterUndoGaveBack", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.5]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-release"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envRelease", "val": 0.91}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@lfo0"}]}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // The same with a third undo that takes the link away again: it came
    // back and went within the burst without being built, so no rebuild took
    // its offset out of the release the drag's undo gave back (0.70 where it
    // was 0.45).
    {"UndosInARowTakeTheOffsetOfAReleaseLinkBroughtBackAndTakenAwayAgain", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.5]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-release"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envRelease", "val": 0.91}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@lfo0"}, {"id": "@macro0"}]}},
        {"name": "@UNDO", "payload": {"times": 3}}
    ])"},

    // Seed 606 (step 7516): an envelope's sustain set (a drag, a preset
    // loaded) under a macro's link that the clamp holds at the top: the link
    // applied again with a larger offset (0.04 for 0.02), written without
    // undo. The set's undo gave back the stage from before (with 0.02 in it)
    // while the link kept 0.04, so that its own undo took the stage to 0.96
    // where it was 0.98.
    {"UndosInARowGiveAStageSetUnderAClampedLinkTheOffsetItHeldBefore", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envSustain", "val": 0.98}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.9]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envSustain", "val": 0.98}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // The same with the envelope's slot removed and given back by the same
    // undos: the removal took the link's offset out of the stage, and the
    // link, brought back with the slot and taken away again before the graph
    // was built with it, left the offset the set's undo gave back in the
    // stage (1 where it was 0.98).
    {"UndosInARowTakeTheOffsetOfALinkTheyBroughtBackAndTookAwayAgain", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 900, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envSustain", "val": 0.98}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.9]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envSustain", "val": 0.98}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOT_REMOVED", "payload": {"slotId": "@slot0"}},
        {"name": "@UNDO", "payload": {"times": 4}}
    ])"},

    // Seed 404 (step 9077): a macro's gesture and the envelope added before
    // it undone in a row, the slot track in latch mode, the macro's carrier
    // after the envelope's on it (its delete undone, the carrier was made
    // anew at the end of the track). The rebuild took the envelope's carrier
    // away, so the macro's slider was not where its node knew it for the rest
    // of the tick: the value the undo gave back (0.5) was lost there, and once
    // the scan found the carrier again the latch rule left the slider and the
    // running macro at the undone 0.69.
    {"UndosInARowGiveAMacroInLatchModeItsValueWhereACarrierBeforeItWent", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 300, "y": 1000}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@macro0", "mode": "latch"}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 500, "y": 1000}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@macro0"}]}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.69]}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},

    // Three macros linked onto an envelope's sustain, one moved up and back in
    // a gesture, the gesture undone: the stage is rounded to single precision
    // and each link kept that rounding in its offset, so the value the last one
    // put in hung on which link moved last, and the undo gave back a sustain one
    // float step from the one before the gesture (0.7000000477 for 0.6999999285).
    {"ASustainUnderSeveralLinksComesOutTheSameWhicheverLinkMovedLast", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 200, "y": 500}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 0, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 300, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 600, "y": 100}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envSustain", "val": 0.11}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.2]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro1", "nodeType": "macro", "vals": [0.43]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro2", "nodeType": "macro", "vals": [0.25]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro2", "targetId": "@lfo0", "targetHandle": "env-sustain"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.5]}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro2", "nodeType": "macro", "vals": [0.51, 0.25]}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A macro linked onto the sustain of an envelope placed outside the view:
    // the link wrote the stage (0.6 to 0.8) and left the curve to the page's
    // echo, which a page that does not show the envelope never sends, so a
    // restore read 0.6 from the curve and took the saved offset out of it.
    {"AStageLinkOnAnEnvelopeOutOfViewKeepsItsCurveWithTheStage", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 500, "y": 500}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 3000, "y": 3000}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-sustain"}}
    ])",
     true},

    // The delay of an envelope placed outside the view set by the user, undone
    // and redone: the stage went into the tree and the curve was left to the
    // page's echo, which a page that does not show the envelope never sends,
    // so a restore read the delay from the curve as it was before the edit.
    {"AStageSetOnAnEnvelopeOutOfViewKeepsItsCurveWithTheStage", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 3000, "y": 3000}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envDelay", "val": 0.3}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envSustain", "val": 0.35}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])",
     true},

    // The hold of an envelope outside the view set by the user, the canvas
    // cleared and the clear undone: the tree kept the hold as the page sent
    // it, and the envelope made anew wrote it back as it runs it, in single
    // precision and without undo, so a redo of the clear and its undo gave
    // back another tree than the one the user had.
    {"AStageSetOnAnEnvelopeOutOfViewIsKeptAsItRunsAcrossAClearAndItsUndo", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 3000, "y": 3000}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envHold", "val": 0.37}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])",
     true},

    // A slot added, undone and redone within one tick, then a macro added: the
    // redo left the slot's track to the deletion its undo had queued, so the
    // slot came back without a track and the new macro's carrier went onto
    // the track that took its place.
    {"AnAddedSlotUndoneAndRedoneInOneTickKeepsItsTrack", R"([
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "@UNDO", "payload": {"times": 1, "then": 1}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 300, "y": 500}}
    ])"},

    // A macro linked onto an envelope's attack, the macro moved, the attack set
    // to 0.25, both undone and both redone within one tick: the redo gave the
    // stage back while the link still held the offset of the macro's value
    // between the redos, and took that out of it (0.05 for 0.25).
    {"TwoRedosInOneTickUnderAStageLinkGiveBackTheStageTheUserSet", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 800, "y": 1000}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.1]}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envAttack", "val": 0.25}},
        {"name": "@UNDO", "payload": {"times": 2}},
        {"name": "@REDO", "payload": {"times": 2}}
    ])"},

    // Two links onto one attack, the first pushing it against the stage's limit
    // (its offset cut short), the second's depth then pulling it back, the
    // envelope deleted and the delete undone: their offsets went out of the
    // deleted envelope one by one, the clamp of the first keeping what the
    // second made up, so the undo gave back 0.5 for 0.55.
    {"StageLinksAtTheLimitGoOutOfADeletedEnvelopeTogether", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 800, "y": 1000}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envAttack", "val": 0.8}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [1.0]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro1", "targetId": "@lfo0", "targetHandle": "env-attack"}},
        {"name": "CONTROL_MOD_DEPTH_CHANGED", "payload": {"id": "@control0", "modDepth": -0.5}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@lfo0"}]}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // Seed 3141 (step 7327), reduced: a link onto an LFO's rate, given a theme
    // of its own, its end dragged onto a knob, then undone and redone. The new
    // entry had taken its source's theme without undo as it joined it, so the
    // redo gave it the copied one, which the knob had taken ("sunset" where it
    // had "cyberpunk"); it keeps "destProp" "freeRate" either way.
    {"ALinkDraggedOntoAKnobIsRedoneInItsSourcesTheme", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 600, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 600, "y": 900}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "input"}},
        {"name": "NODE_THEME_CHANGED", "payload": {"ids": ["@control0"], "theme": "sunset"}},
        {"name": "UPDATE_KNOB_CONNECTION", "payload": {"controlId": "@control0", "knobId": "@knob0", "targetHandle": "input"}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},

    // A macro's value typed 0.0006 off the one it had: the tree took it, but
    // the carrier's slider and what the macro drives kept the old value, as
    // less than the exchange threshold, where a restore writes the typed one.
    {"ASmallTypedMacroValueReachesItsCarrier", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "KNOB_VALUE_TEXT_INPUT", "payload": {"parentId": "@macro0", "rawText": "0.4994", "nodeType": "macro"}}
    ])"},

    // The same for a macro that drives a knob: its new base reaches the
    // running graph, its carrier and the knob's parameter.
    {"ASmallTypedValueOfALinkedMacroReachesWhatItDrives", R"([
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 600, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},
        {"name": "KNOB_VALUE_TEXT_INPUT", "payload": {"parentId": "@macro0", "rawText": "0.5006", "nodeType": "macro"}}
    ])"},

    // An LFO's free rate dragged 0.523 then 0.522: the last step, less than
    // the exchange threshold, stayed off the carrier's rate slider.
    {"ASmallFreeRateMoveReachesTheCarrier", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 1400}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "freeRate", "vals": [0.523, 0.522]}}
    ])"},

    // A macro's carrier slider moved 0.89 to 0.8896 in REAPER: the macro
    // played 0.8896 and its slider kept it, while the tree, less than the
    // exchange threshold off, kept 0.89, which a restore wrote back.
    {"AMacrosCarrierSliderMovedALittleInReaperReachesTheTree", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.89}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.8896}}
    ])"},

    // The same for a macro an LFO drives: its base moved with the slider in
    // the running graph (the slider less the link's offset), the tree kept
    // the one before.
    {"ALinkedMacrosCarrierSliderMovedALittleInReaperReachesTheTree", R"([
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 600, "y": 600}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 500, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo0", "targetId": "@macro0"}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.89}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.8896}}
    ])"},

    // A knob's parameter moved 0.0004 in REAPER after a drag: the running
    // graph took it as the knob's base, the tree kept the drag's 0.3, which a
    // restore wrote back into the parameter.
    {"AKnobsParameterMovedALittleInReaperReachesItsBase", R"([
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 600, "y": 600}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.3]}},
        {"name": "@SLIDER", "payload": {"track": 2, "fx": 0, "param": 0, "value": 0.3004}}
    ])"},

    // An LFO's morph dragged 0.5 to 0.501: the carrier's morph slider kept
    // 0.5, where a restore writes 0.501.
    {"ASmallMorphMoveReachesTheCarrier", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 500, "y": 600}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "morphValue", "vals": [0.501]}}
    ])"},

    // A knob dragged to 0.3, its parameter then moved to 0.746 in REAPER (the
    // knob's base follows without undo), one undo and one redo: the redo gave
    // back the drag's 0.3 and wrote it over REAPER's value, where the user had
    // 0.746.
    {"AReaperEditAfterAKnobsGestureSurvivesUndoAndRedo", R"([
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 600, "y": 600}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.3]}},
        {"name": "@SLIDER", "payload": {"track": 2, "fx": 0, "param": 0, "value": 0.746}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},

    // A knob's add undone, its parameter moved in REAPER, the add redone: the
    // knob wrote its old base over REAPER's value, which the undo after
    // that left in the parameter.
    {"AKnobRedoneAfterAReaperEditTakesReapersValueAsItsBase", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 600, "y": 600}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "@SLIDER", "payload": {"track": 2, "fx": 0, "param": 1, "value": 0.954}},
        {"name": "REQUEST_REDO", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // The plug-in's own carriers moved in REAPER after a gesture, then one
    // undo and one redo: the redo gave back the gesture's value over
    // REAPER's, for a macro's value slider, an envelope's stage slider and an
    // LFO's rate slider alike.
    {"AMacroCarrierMovedInReaperSurvivesUndoAndRedo", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.3]}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.8}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},
    // A knob added after a clear canvas took the slot track, deleted, then
    // four undos in one tick: the theme, its delete, its add and the clear
    // canvas (which made the slot track anew) undone. The knob brought back and taken away
    // again in the tick never had a node, and its base went to the indices
    // its return resolved, one track above its own: another pasted filter's
    // resonance took REAPER's 0.57.
    {"UndosInOneTickPutAKnobTheyBroughtBackAndTookAwayOnItsOwnTrack", R"([
        {"name": "@TOUCH", "payload": {"track": "@track2", "fx": "@fx1", "param": 2}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 0, "y": 600}},
        {"name": "COPY_NODES", "payload": {"nodeIds": ["@knob0"]}},
        {"name": "PASTE_NODES", "payload": {"dropX": 600, "dropY": 200, "loadMode": "on-track"}},
        {"name": "PASTE_NODES", "payload": {"dropX": 100, "dropY": 200, "loadMode": "on-track"}},
        {"name": "@SLIDER", "payload": {"track": "@track5", "fx": "@fx3", "param": 1, "value": 0.57}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 200}},
        {"name": "MACRO_AUTOMATION_CHANGED", "payload": {"macroId": "@macro0", "mode": "read"}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 800, "y": 0}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@knob3"}]}},
        {"name": "THEME_CHANGED", "payload": {"theme": "ocean"}},
        {"name": "@UNDO", "payload": {"times": 4}}
    ])"},
    // An effect removed in REAPER under a pasted knob cleared the history;
    // the refresh after it made a step of its own under the name begun last,
    // "Add Slot", and its undo deleted the track of the last slot, which
    // stayed: the added slot's track went with no slot added.
    {"UndoOfARefreshAfterTheHistoryWasClearedKeepsEverySlotsTrack", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 300, "y": 900}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 900, "y": 400}},
        {"name": "COPY_NODES", "payload": {"nodeIds": ["@knob0", "@lfo0"]}},
        {"name": "PASTE_NODES", "payload": {"dropX": 1100, "dropY": 1000, "loadMode": "on-track"}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "@FX_REMOVE", "payload": {"track": "@track4", "fx": "@fx4"}},
        {"name": "REFRESH", "payload": {}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},
    // A knob's base on a boundary of the fifth decimal, the live binding's
    // and the restore's a rounding apart: printed to five decimals first they
    // parted (0.03012 and 0.03011); numbers within a millionth are alike.
    {"AKnobBaseOnTheFiveDecimalRoundingBoundaryAgrees", R"([
        {"name": "@TRACK_INSERT", "payload": {"index": 6, "name": "T6"}},
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "CLEAR_CANVAS", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 1000, "y": 400}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 0, "y": 900}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@knob0"}]}},
        {"name": "@FX_ADD", "payload": {"track": 4, "name": "VST3: SimFilter"}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "TOGGLE_SLOT_SIDEBAR", "payload": {"visible": false}},
        {"name": "@UNDO", "payload": {"times": 4}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 400}},
        {"name": "ADD_LFO_AND_CONNECT", "payload": {"x": 200, "y": 900, "targetId": "@knob0"}},
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 400, "y": 700}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 1100, "y": 100}},
        {"name": "ADD_MACRO_AND_CONNECT", "payload": {"x": 100, "y": 900, "targetId": "@knob0", "targetHandle": "input"}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 5, "param": 0, "value": 0.4099}},
        {"name": "MACRO_MAP_CHANGED", "payload": {"macroId": "@macro2"}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "@TOUCH", "payload": {"track": 7, "fx": 0, "param": 2}},
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 900, "y": 1000}},
        {"name": "ADD_MACRO_AND_CONNECT", "payload": {"x": 300, "y": 1000, "targetId": "@knob1", "targetHandle": "input"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@control4"}]}},
        {"name": "ADD_LFO_AND_CONNECT", "payload": {"x": 1100, "y": 600, "targetId": "@knob1"}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@control5"}]}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo4", "targetId": "@knob1"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo3", "targetId": "@knob1"}},
        {"name": "@UNDO", "payload": {"times": 4}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOTS_REORDERED", "payload": {"slotIds": ["@slot1", "@slot3", "@slot4", "@slot6", "@slot5"]}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOT_SELECTED", "payload": {"slotId": "@slot5"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro3", "targetId": "@knob1"}},
        {"name": "ADD_MACRO_AND_CONNECT", "payload": {"x": 200, "y": 1000, "targetId": "@knob1", "targetHandle": "input"}},
        {"name": "ADD_LFO_AND_CONNECT", "payload": {"x": 0, "y": 1000, "targetId": "@control8"}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@lfo5", "targetId": "@knob1"}},
        {"name": "@SLIDER", "payload": {"track": 5, "fx": 2, "param": 0, "value": 0.16987}},
        {"name": "@SLIDER", "payload": {"track": 11, "fx": 0, "param": 2, "value": 0.82}}
    ])"},
    // A knob's link cut while the macro at 0.00014 held its parameter 0.00007
    // over the base, under the audio pass's write threshold: the parameter
    // stayed there, where a restore writes the base.
    {"ALinkCutUnderTheWriteThresholdLeavesTheParameterAtItsBase", R"([
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 500, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.00014]}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"source": "@control0", "target": "@knob0"}}
    ])"},
    // Seed 314159 (step 5086): a knob's total exactly on its display's
    // rounding edge (0.815), the live base and the restore's 1e-16 apart
    // (0.29000000000000004 and 0.29), displayed "0.82" live and "0.81" in the
    // restore while the engine and REAPER agree.
    {"ADisplayTextOnARoundingEdgeAgreesWithTheRestore", R"([
        {"name": "@TOUCH", "payload": {"param": 1}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 500, "y": 100}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},
        {"name": "ADD_MACRO_AND_CONNECT", "payload": {"x": 200, "y": 500, "targetId": "@knob0", "targetHandle": "input"}},
        {"name": "@SLIDER", "payload": {"track": 2, "fx": 0, "param": 1, "value": 0.79}},
        {"name": "ADD_LAST_TOUCHED_AND_CONNECT", "payload": {"sourceId": "@macro1", "x": 700, "y": 200}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.47, 0.85, 0.55]}}
    ])"},
    // Seed 11235 (step 5463): a free rate set to 0.85, a macro linked to it
    // holding it at the 15 Hz top, REAPER's Free Rate set to 0.94, two undos.
    // The undo keeps REAPER's setting and the rate drawn from it; the model
    // held the running rate of the step before, as the clamp left its line
    // unchanged at REAPER's edit.
    {"ARateEditHiddenByAClampThenUndonePastIsNotHeldToTheRateBefore", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 100}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "mode", "val": "FREE"}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "freeRate", "val": 0.85}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 100}},
        {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "input"}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.94}},
        {"name": "@UNDO", "payload": {"times": 2}}
    ])"},
    {"AnEnvelopeStageSliderMovedInReaperSurvivesUndoAndRedo", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 100}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envAttack", "val": 0.3}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 20, "value": 0.7}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},
    // The same for a stage slider moved in REAPER by less than the exchange
    // threshold (a decay of 0.43 set to 0.4299): the redo put REAPER's stage
    // back into Props, but the curve, within the threshold of it, kept the
    // points of the gesture's 0.43, which the envelope and its slider took.
    {"AStageSliderMovedALittleInReaperSurvivesUndoAndRedo", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 100}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envDecay", "val": 0.43}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 22, "value": 0.4299}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},
    {"AnLfoRateSliderMovedInReaperSurvivesUndoAndRedo", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 100}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "freeRate", "vals": [0.3]}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.8}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},
    // A macro's carrier moved in REAPER while the page dragged the macro:
    // the tree kept the drag's value while the carrier and the running graph
    // held REAPER's, and a restore played the tree's.
    // Redos with nothing to redo, then undos and redos back to the place of
    // REAPER's edit of a macro's carrier: a place told by the steps the
    // instance counts must not take a redo that did nothing for a new step.
    {"RedosWithNothingToRedoLeaveTheDeletesPlaceAsItWas", R"([
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 700, "y": 800}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.63996, 0.63896]}},
        {"name": "@SLIDER", "payload": {"track": 3, "fx": 0, "param": 0, "value": 0.79}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@macro0"}]}},
        {"name": "@REDO", "payload": {"times": 6}},
        {"name": "@UNDO", "payload": {"times": 4}},
        {"name": "@REDO", "payload": {"times": 3}}
    ])"},
    {"AMacroCarrierMovedInReaperDuringADragIsTheMacrosValue", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "PARAM_EDIT_STARTED", "payload": {"parentId": "@macro0", "nodeType": "macro"}},
        {"name": "REACT_PARAM_CHANGED", "payload": {"parentId": "@macro0", "nodeType": "macro", "val": 0.6}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.2}},
        {"name": "PARAM_EDIT_ENDED", "payload": {"parentId": "@macro0", "nodeType": "macro"}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},
    // The same, REAPER moving the carrier again after the drag went on and
    // ended: the kept edit held the drag's value at REAPER's first move as
    // the one it replaced, so the redo (the drag's last value, 0.65) did not
    // give REAPER's last move back.
    {"AMacroCarrierMovedAgainAfterTheDragIsWhatItsRedoGivesBack", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "PARAM_EDIT_STARTED", "payload": {"parentId": "@macro0", "nodeType": "macro"}},
        {"name": "REACT_PARAM_CHANGED", "payload": {"parentId": "@macro0", "nodeType": "macro", "val": 0.6}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.2}},
        {"name": "REACT_PARAM_CHANGED", "payload": {"parentId": "@macro0", "nodeType": "macro", "val": 0.65}},
        {"name": "PARAM_EDIT_ENDED", "payload": {"parentId": "@macro0", "nodeType": "macro"}},
        {"name": "@SLIDER", "payload": {"track": 1, "fx": 0, "param": 0, "value": 0.25}},
        {"name": "REQUEST_UNDO", "payload": {}},
        {"name": "REQUEST_REDO", "payload": {}}
    ])"},
    // A learned controller's move after a gesture (a macro's, a morph's, an
    // envelope stage's, a free rate's) was not kept as REAPER's edits are:
    // the redo gave back the gesture's value.
    {"ALearnedControllersMoveOfAMacroSurvivesUndoAndRedo", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "MACRO_MIDI_LEARN", "payload": {"macroId": "@macro0"}},
        {"name": "@MIDI", "payload": {"channel": 0, "cc": 20, "value": 64}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.3]}},
        {"name": "@MIDI", "payload": {"channel": 0, "cc": 20, "value": 5}},
        {"name": "@UNDO", "payload": {"times": 1}},
        {"name": "@REDO", "payload": {"times": 1}}
    ])"},
    {"ALearnedControllersMoveOfAMorphSurvivesUndoAndRedo", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 100}},
        {"name": "MORPH_CC_LEARN", "payload": {"nodeId": "@lfo0"}},
        {"name": "@MIDI", "payload": {"channel": 0, "cc": 20, "value": 64}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "morphValue", "vals": [0.3]}},
        {"name": "@MIDI", "payload": {"channel": 0, "cc": 20, "value": 5}},
        {"name": "@UNDO", "payload": {"times": 1}},
        {"name": "@REDO", "payload": {"times": 1}}
    ])"},
    {"ALearnedControllersMoveOfAStageSurvivesUndoAndRedo", R"([
        {"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 100}},
        {"name": "ENV_CC_LEARN", "payload": {"nodeId": "@lfo0", "paramIdx": 1}},
        {"name": "@MIDI", "payload": {"channel": 0, "cc": 20, "value": 64}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envAttack", "vals": [0.3]}},
        {"name": "@MIDI", "payload": {"channel": 0, "cc": 20, "value": 5}},
        {"name": "@UNDO", "payload": {"times": 1}},
        {"name": "@REDO", "payload": {"times": 1}}
    ])"},
    {"ALearnedControllersMoveOfAFreeRateSurvivesUndoAndRedo", R"([
        {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 100}},
        {"name": "MACRO_MIDI_LEARN", "payload": {"macroId": "@lfo0"}},
        {"name": "@MIDI", "payload": {"channel": 0, "cc": 20, "value": 64}},
        {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "freeRate", "vals": [0.3]}},
        {"name": "@MIDI", "payload": {"channel": 0, "cc": 20, "value": 5}},
        {"name": "@UNDO", "payload": {"times": 1}},
        {"name": "@REDO", "payload": {"times": 1}}
    ])"},
    // A knob deleted, its parameter then set in REAPER, and the delete
    // undone and redone before the next tick: the knob back and away again
    // never had a node, and its stale base went over REAPER's 0.77.
    {"AKnobBackAndAwayInOneTickLeavesReapersValue", R"([
        {"name": "@TOUCH", "payload": {"param": 2}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 500, "y": 100}},
        {"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@knob0"}]}},
        {"name": "@SLIDER", "payload": {"track": 2, "fx": 0, "param": 2, "value": 0.77}},
        {"name": "@UNDO", "payload": {"times": 1, "then": 1}}
    ])"},

    // A knob at 0.8 that a macro's link pushes past the top of its range,
    // its parameter then set to 0.9992 in REAPER: the running graph took the
    // base off the offset the clamp cut short, and with the total left at the
    // end it played, the base crept down by 0.0008 block after block; the
    // tree held where it stood, and a restore another base.
    {"AKnobsParameterSetInReaperOffTheEndItsLinksHoldItAt", R"([
        {"name": "@TOUCH", "payload": {"param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 600, "y": 600}},
        {"name": "ADD_MACRO_AND_CONNECT", "payload": {"x": 600, "y": 400, "targetId": "@knob0", "targetHandle": "input"}},
        {"name": "@GESTURE", "payload": {"parentId": "@macro1", "nodeType": "macro", "vals": [0.9]}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.8]}},
        {"name": "@SLIDER", "payload": {"track": 2, "fx": 0, "param": 0, "value": 0.9992}}
    ])"},

    // A macro's automation bypassed, then undone: the tree gave the bypass
    // back, and the envelope of the carrier's value slider stayed bypassed
    // in REAPER.
    {"UndoOfAnAutomationBypassMakesTheLaneActiveAgain", R"([
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
        {"name": "MACRO_AUTOMATION_LANE_VISIBLE", "payload": {"macroId": "@macro0", "visible": true}},
        {"name": "MACRO_AUTOMATION_BYPASS_CHANGED", "payload": {"macroId": "@macro0", "bypassed": true}},
        {"name": "REQUEST_UNDO", "payload": {}}
    ])"},

    // A knob moved from 0.93 to 0.9301, then undone in a burst with the
    // undos of slots added after it: the pass wrote the undone base while
    // the knob's track stood at another index (a slot track on its way out),
    // the write missed, and once the track was found again the total stood
    // within the write threshold of the value written before it: REAPER
    // kept 0.9301.
    {"AKnobsTenThousandthUndoneWhileItsTrackShiftsReachesItsParameter", R"([
        {"name": "@TRACK_INSERT", "payload": {"index": 2, "name": "T7"}},
        {"name": "@FX_ADD", "payload": {"track": "@track4", "name": "VST3: SimGain"}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "requestAddComponent", "payload": {"type": "macro", "x": 500, "y": 500}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOT_RENAMED", "payload": {"slotId": "@slot2", "name": "S3"}},
        {"name": "@TOUCH", "payload": {"track": "@track4", "fx": "@fx2", "param": 0}},
        {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 0, "y": 200}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.27, 0.93]}},
        {"name": "MACRO_COLOR_CHANGED", "payload": {"idx": 0, "color": "#ff0000"}},
        {"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.9301]}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOT_RENAMED", "payload": {"slotId": "@slot3", "name": "S6"}},
        {"name": "ADD_SLOT", "payload": {}},
        {"name": "SLOTS_REORDERED", "payload": {"slotIds": ["@slot2", "@slot1", "@slot3"]}},
        {"name": "@UNDO", "payload": {"times": 6}}
    ])"},
};
} // namespace

class OneTruthFoundSequence : public testing::TestWithParam<FoundSequence>
{
};

TEST_P(OneTruthFoundSequence, AgreesWithTheRestoreAndTheUndo)
{
    truth::WorldOptions options;
    options.echoOnlyInView = GetParam().inView;
    expectAgreement(GetParam().events, options);
}

INSTANTIATE_TEST_SUITE_P(Found, OneTruthFoundSequence, testing::ValuesIn(foundSequences),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(OneTruthFound, AKnobPutBackPastTheLastTrackAgreesWithTheRestore)
{
    truth::WorldOptions restoreOnly;
    restoreOnly.undoModel = false;
    expectAgreement(knobPutBackPastTheLastTrack, restoreOnly);
}

// The last link onto a knob's parameter or an LFO's free rate goes (its
// edge cut, its macro deleted) while the macro holds it 0.00007 off the
// user's value (dragged to 0.5, then to 0.00014), under the write threshold:
// the offset goes out however small, as a restore plays the value without
// it.
TEST(OneTruthFound, TheLastLinkGoingTakesOutAnOffsetUnderTheThreshold)
{
    const struct
    {
        const char* what;
        const char* made; // the target, a macro and the link
    } targets[] = {
        {"knob", R"(
          {"name": "@TOUCH", "payload": {"param": 0}},
          {"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 500, "y": 100}},
          {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
          {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@knob0"}},)"},
        {"free rate", R"(
          {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 500, "y": 100}},
          {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "mode", "val": "FREE"}},
          {"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}},
          {"name": "DIRECT_KNOB_CONNECTION", "payload": {"sourceId": "@macro0", "targetId": "@lfo0", "targetHandle": "input"}},)"},
    };
    const struct
    {
        const char* what;
        const char* event;
    } goings[] = {
        {"edge cut",
         R"({"name": "REQUEST_DELETE_ITEMS", "payload": {"source": "@macro0", "target": "@control0"}})"},
        {"macro deleted",
         R"({"name": "REQUEST_DELETE_ITEMS", "payload": {"nodes": [{"id": "@macro0"}]}})"},
    };
    for (const auto& target : targets)
        for (const auto& going : goings)
        {
            SCOPED_TRACE(juce::String(target.what) + ", " + going.what);
            expectAgreement((juce::String("[") + target.made + R"(
              {"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.5, 0.00014]}},
              )" + going.event +
                             "]")
                                .toRawUTF8());
        }
}

// A macro's value typed while its slot track is in touch, latch or latch
// preview mode in REAPER: the touch and latch rules took the tree's new
// value for one made elsewhere and left the carrier's slider (and the
// running macro) at the old one, where a restore writes the typed value.
TEST(OneTruthFound, AMacroValueTypedInTouchOrLatchModeReachesItsCarrier)
{
    for (const char* mode : {"2", "4", "5"})
    {
        SCOPED_TRACE(mode);
        expectAgreement((R"([
          {"name": "requestAddComponent", "payload": {"type": "macro", "x": 400, "y": 300}},
          {"name": "@TRANSPORT", "payload": {"playing": true}},
          {"name": "@AUTOMATION", "payload": {"track": 1, "mode": )" +
                         juce::String(mode) + R"(}},
          {"name": "KNOB_VALUE_TEXT_INPUT", "payload": {"parentId": "@macro0", "rawText": "0.8", "nodeType": "macro"}}
        ])")
                            .toRawUTF8());
    }
}

// An LFO's free rate dragged while its slot track is in touch, latch or
// latch preview mode in REAPER, then the drag undone: the rate went back in
// the node while the rate slider kept the undone one (a change without a
// gesture stays off it in those modes), where a restore writes the node's.
TEST(OneTruthFound, AnUndoneLfoRateInTouchOrLatchModeReachesItsCarrier)
{
    for (const char* mode : {"2", "4", "5"})
    {
        SCOPED_TRACE(mode);
        expectAgreement((R"([
          {"name": "requestAddComponent", "payload": {"type": "lfo", "x": 400, "y": 300}},
          {"name": "@AUTOMATION", "payload": {"track": 1, "mode": )" +
                         juce::String(mode) + R"(}},
          {"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "freeRate", "val": 0.66}},
          {"name": "REQUEST_UNDO", "payload": {}}
        ])")
                            .toRawUTF8());
    }
}

// Seed 707 (step 373): a knob's parameter moved in REAPER while the page's
// echo of an envelope curve a running link moved joined the open step, so the
// undo list grew during the REAPER edit. The knob followed its parameter
// without undo, and the model held the undo of that step to the knob's value
// from before the edit (0.61 for the 0.42 REAPER had). The sequence needs
// some 250 steps; the model's rule is kept here on its own.
TEST(OneTruthFound, AReaperEditDuringWhichTheUndoListGrewIsNotHeldToTheStepBefore)
{
    using Step = truth::UndoModel::Step;
    truth::UndoModel model;
    model.start({{"tree", "knob 0.61"}}, {1, 0, 10});
    EXPECT_EQ(model.after(Step::gesture, {1, 0, 10}, {2, 0, 20}, {{"tree", "knob 0.61 moved"}}),
              "");
    EXPECT_EQ(model.after(Step::reaperEdit, {2, 0, 20}, {2, 0, 30}, {{"tree", "knob 0.42 moved"}}),
              "");
    EXPECT_EQ(model.after(Step::undoRedo, {2, 0, 30}, {1, 1, 30}, {{"tree", "knob 0.42"}}), "");
}

// Seed 11235's rule on its own: REAPER's edit of a free rate that a link
// holds at the top of its range changes the tree's setting and leaves the
// running rate's line as it was. An undo past the edit keeps REAPER's
// setting, and so the rate drawn from it, at the places before, where the
// model then holds neither. A tree left as it was keeps the rate held.
TEST(OneTruthFound, ARunningRateDrawnFromAForgottenSettingIsNotHeld)
{
    using Step = truth::UndoModel::Step;
    const struct
    {
        const char* what;
        const char* setting;
        bool reported;
    } cases[] = {
        {"the setting moved under the clamp", "freeRate=0.94", false},
        {"the setting as it was", "freeRate=0.85", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // No knob: REAPER's edit moves no effect a knob is on.
        const auto snapshot = [](const juce::String& tree, const char* rate)
        {
            return truth::Snapshot{{"tree", "lfo " + tree},
                                   {"modulator", juce::String("lfo rateHz=") + rate},
                                   {"target", ""}};
        };
        const juce::String setting(c.setting);
        truth::UndoModel model;
        model.start(snapshot("freeRate=0.85", "7.83"), {1, 0, 10});
        EXPECT_EQ(model.after(Step::gesture, {1, 0, 10}, {2, 0, 20},
                              snapshot("freeRate=0.85 linked", "15")),
                  "");
        EXPECT_EQ(model.after(Step::reaperEdit, {2, 0, 20}, {2, 0, 20},
                              snapshot(setting + " linked", "15")),
                  "");
        const auto report =
            model.after(Step::undoRedo, {2, 0, 20}, {1, 1, 20}, snapshot(setting, "11.7"));
        EXPECT_EQ(report.contains("modulator"), c.reported) << report;
    }
}

// The model's rule for a typed value, on its own: one that changed the tree
// is one undo step of its own (one step more, nothing to redo); one that
// joined the newest step, made none or changed nothing is told apart.
TEST(OneTruthFound, ATypedValueThatChangedTheTreeIsHeldToOneStepOfItsOwn)
{
    using Step = truth::UndoModel::Step;
    const struct
    {
        const char* what;
        truth::UndoModel::Place after;
        const char* tree;
        bool reported;
    } cases[] = {
        {"a step of its own", {2, 0, 20}, "macro 0.25", false},
        {"joined the newest step", {1, 0, 20}, "macro 0.25", true},
        {"no step", {1, 0, 10}, "macro 0.25", true},
        {"two steps", {3, 0, 30}, "macro 0.25", true},
        {"nothing changed, no step", {1, 0, 10}, "macro 0.5", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        truth::UndoModel model;
        model.start({{"tree", "macro 0.5"}}, {1, 0, 10});
        const auto report = model.after(Step::typedValue, {1, 0, 10}, c.after, {{"tree", c.tree}});
        EXPECT_EQ(report.contains("the typed value one undo step of its own"), c.reported)
            << report;
    }
}
