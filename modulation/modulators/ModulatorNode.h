#pragma once

#include "modulation/modulators/CurveAnchor.h"
#include "modulation/realtime/CurveSampling.h"
#include "modulation/modulators/EnvelopeShape.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class ModulationEngine;
struct ModulatorState;

// The live counterpart of one LFO or envelope node of the state tree, on the
// message thread. It reads the node's settings and curve points from the
// node's "Props", keeps the settings later edits change, builds the curve
// tables and copies what the audio pass needs into its ModulatorState, which
// the engine owns.
//
// Message thread only. At most one ModulatorNode may live per id: the
// destructor removes the engine's states by id.
class ModulatorNode
{
public:
    // Registers (or takes over) the state for id with engine, then reads the
    // node's Props under root. engine may be null: the node then has no state.
    ModulatorNode(const juce::String& id, const juce::ValueTree& root, ModulationEngine* engine);
    ~ModulatorNode();
    ModulatorNode(const ModulatorNode&) = delete;
    ModulatorNode& operator=(const ModulatorNode&) = delete;

    // Reads every setting, the curve and the morph snapshots from Props
    // again and hands them to the state, as construction does, without
    // writing Props: for changes of Props that no edit of this node made
    // (undo, redo, a preset load). Nothing when Props are missing.
    void reloadSettings();

    // Copies envelope timing (sustain and end x from points 3 and 4 when
    // there are five points) and the trigger flags into the state.
    void pushTriggerSettings();

    // A stage the user set on the native side (the carrier's stage slider or
    // learned controller). Stage 0 delay, 1 attack, 2 hold, 3 decay, 4
    // sustain, 5 release. Stores the limited value, rebuilds the five
    // envelope points and the table, and writes the points and the six stage
    // values into Props without undo, the stages as the points give them
    // back: Props hold what a restore reads, whether or not a page answers
    // with the curve. Stages outside 0..5 change nothing.
    void setEnvelopeStage(int stage, float value);
    // A stage a property link modulates (or one a link that went gave back):
    // the same, but the six stage values are written as they are, not as the
    // points give them back. The points in Props hold the stage with the
    // offsets in it, as the stage values do, whether or not a page shows
    // the envelope and answers with its curve: a restore reads the stages
    // from the points and takes the links' saved offsets out of them.
    void setModulatedEnvelopeStage(int stage, float value);
    // The same without touching Props, for edits that write Props themselves
    // through the undo manager.
    void applyEnvelopeStage(int stage, float value);

    // Replaces the curve points (as sent, unsorted and unchecked: the table
    // is built from a sanitised copy) and rebuilds the table. An envelope
    // also takes its stage values from the first five points when there are
    // five, writes the six stage values into Props through undoManager and
    // pushes its trigger settings.
    void setCurve(std::vector<CurveAnchor> points, juce::UndoManager* undoManager);

    // which "low" sets the low end, anything else the high end; the note is
    // limited to 0..127 and the other end moves so that low <= high. Both
    // ends are written into Props through undoManager (may be null).
    void setTriggerNoteRange(const juce::String& which, int note, juce::UndoManager* undoManager);

    // Writes "envDelay" .. "envRelease" into Props through undoManager.
    void writeEnvelopeProps(juce::UndoManager* undoManager);

    // The curve heard is the one the editor shows: the blend of the morph
    // snapshots while its anchors are hidden and there are two snapshots or
    // more, otherwise the curve points (which the editor moves with the morph
    // while it shows them). It follows from Props alone, so that a restore
    // and an undo hear what the live node does, whatever came last.
    bool blendsSnapshots() const;

    // Samples anchors into the state's curve table and hands it over. Nothing
    // without a state, without a usable point or while the blend is heard.
    void buildCurveTable();
    // Reads the morph snapshots from Props into snapshotTables, then hands
    // over the curve heard.
    void loadMorphSnapshots();
    // Blends the snapshot tables at morphValue into the curve table. Nothing
    // without a state or while the curve points are heard.
    void morphTables();
    // The editor's anchors shown or hidden ("showAnchors"); then hands over
    // the curve heard.
    void setAnchorsShown(bool shown);

    // Setting updates, applied to the node and its state alike.
    void setFreeRate(double normalisedRate); // rateHz = 15 * v^4
    // A synced LFO's rate control: the state's barsPerCycle follows the
    // division that v picks in the row of `division` (syncDivisionFor);
    // neither the division nor cyclesPerBar changes.
    void setSyncedRateFromControl(double v, const juce::String& division);
    void setSyncDivision(const juce::String& name); // cyclesPerBar, state's barsPerCycle
    void setModeText(const juce::String& modeText); // synced
    void setOneshot(bool shouldBeOneshot);
    void setMorphValue(float newMorphValue); // then morphTables

    // The stage values as one array, in stage order.
    EnvelopeStages getEnvelopeStages() const;

    juce::ValueTree findProps() const;

    juce::ValueTree root;
    ModulationEngine* engine = nullptr;
    ModulatorState* state = nullptr;
    std::vector<CurveAnchor> anchors;
    // The curve is as property links left it: a stage one drives took its
    // offset, or one that went gave it its own value back
    // (setModulatedEnvelopeStage), no edit. The timer tick that applies a
    // link's stage says so; any other change of the curve clears it.
    bool curveFromLink = false;
    juce::String id;
    float cyclesPerBar = 1.0f;
    bool synced = true;
    double rateHz = 1.0;
    float displayOutput = 0.0f; // written only by the timer tick's position step
    bool isEnvelope = false;
    bool triggerPlay = true;
    bool triggerRetrig = true;
    bool triggerGate = true;
    bool oneshot = false;
    bool anchorsShown = true;
    int noteLow = 0;
    int noteHigh = 127;
    float envLength = 2.5f;
    float envDelay = defaultEnvelopeStages[0];
    float envAttack = defaultEnvelopeStages[1];
    float envHold = defaultEnvelopeStages[2];
    float envDecay = defaultEnvelopeStages[3];
    float envSustain = defaultEnvelopeStages[4];
    float envRelease = defaultEnvelopeStages[5];
    float morphValue = 0.0f;
    // Kept for the editor; the audio pass does not read them.
    juce::String triggerType;
    float sidechainThreshold = 0.0f;
    juce::String envTimeUnit;
    std::vector<CurveSamples> snapshotTables;

private:
    void readSettings(const juce::ValueTree& props);
    void setEnvelopeStages(const EnvelopeStages& stages);
    void publishTable(const CurveSamples& samples);
    void publishHeardCurve();
};

// A trigger note range after one end moved to `note` (limited to 0..127):
// which "low" moves the low end and raises the high end to it when below;
// anything else moves the high end and lowers the low end to it when above.
struct TriggerNoteRange
{
    int low = 0;
    int high = 127;
};
TriggerNoteRange movedTriggerNoteRange(TriggerNoteRange range, const juce::String& which, int note);
