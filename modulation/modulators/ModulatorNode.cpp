/*
 * Keeps a modulator's settings in step across its Props, its own fields and the ModulatorState the
 * audio pass reads. Loading runs from Props to fields to state; edits change the fields first,
 * then the state, and some also write Props. An envelope's points and its six stage values
 * describe one shape, so an edit of either derives the other. The state is null without an engine,
 * so it is checked before each use.
 */
#include "modulation/modulators/ModulatorNode.h"

#include "modulation/realtime/ModulationEngine.h"
#include "modulation/modulators/ModulatorProps.h"
#include "modulation/modulators/RateRules.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <cmath>

ModulatorNode::ModulatorNode(const juce::String& nodeId, const juce::ValueTree& rootTree,
                             ModulationEngine* e)
    : root(rootTree), engine(e), id(nodeId)
{
    // Registered before Props are read, so that the reload below has a state to fill. Without
    // Props the node keeps this state and its default fields.
    if (engine != nullptr)
        state = engine->registerState(id);

    if (!findProps().isValid())
        return;

    reloadSettings();
    // The reload took the stages from the points when there were five; writing them back makes
    // Props agree. With one to four points the default stages are written instead.
    if (isEnvelope && !anchors.empty())
        writeEnvelopeProps(nullptr);
}

// The order matters: readSettings fills the points and flags that the stages, the trigger settings
// and the choice of the heard curve are then worked out from.
void ModulatorNode::reloadSettings()
{
    const auto props = findProps();
    if (!props.isValid())
        return;

    readSettings(props);

    // The stage values stored in Props are not read here: the points decide. With fewer than five
    // points the stages stay as they were.
    if (isEnvelope && anchors.size() >= 5)
        setEnvelopeStages(envelopeStagesFromAnchors(anchors));

    if (state != nullptr)
    {
        state->isEnvelope = isEnvelope;
        state->oneshot = oneshot;
        pushTriggerSettings();
    }

    // The snapshots, then the curve heard: the points' table or the blend.
    loadMorphSnapshots();
}

ModulatorNode::~ModulatorNode()
{
    if (engine != nullptr)
        engine->removeStates(id);
    state = nullptr;
}

void ModulatorNode::readSettings(const juce::ValueTree& props)
{
    // A missing rate counts as 0.5, which gives 15 * 0.0625 = 0.9375 Hz.
    rateHz = freeRateToHz((double)props.getProperty(IDs::freeRate, 0.5));
    synced = isSyncModeText(props.getProperty(IDs::mode, "SYNC").toString());
    cyclesPerBar = cyclesPerBarFor(props.getProperty(IDs::rate, "Bar").toString());
    if (state != nullptr)
    {
        state->synced = synced;
        state->rateHz = rateHz;
        // The state holds the reciprocal: 4 cycles per bar become 0.25 bars per cycle.
        state->barsPerCycle = 1.0 / (double)cyclesPerBar;
    }

    anchors = readAnchorPoints(props);
    curveFromLink = false;

    isEnvelope = props.getProperty(IDs::nodeMode, "LFO").toString() == "ENV";
    triggerPlay = (bool)props.getProperty(IDs::triggerPlay, true);
    // Props without this key or the gate's give false, although both fields start out true in a
    // node that has no Props.
    triggerRetrig = (bool)props.getProperty(IDs::triggerRetrig, false);
    triggerGate = (bool)props.getProperty(IDs::triggerGate, false);
    noteLow = (int)props.getProperty(IDs::triggerMidiNoteLow, 0);
    noteHigh = (int)props.getProperty(IDs::triggerMidiNoteHigh, 127);
    envLength = (float)(double)props.getProperty(IDs::envLength, 2.5);
    oneshot = (bool)props.getProperty(IDs::oneshot, false);
    anchorsShown = (bool)props.getProperty(IDs::showAnchors, true);
    morphValue = (float)(double)props.getProperty(IDs::morphValue, 0.0);
    triggerType = props[IDs::triggerType].toString();
    sidechainThreshold = (float)(double)props[IDs::triggerSidechainThreshold];
    envTimeUnit = props[IDs::envTimeUnit].toString();
}

juce::ValueTree ModulatorNode::findProps() const
{
    return findModulatorProps(root, id);
}

void ModulatorNode::pushTriggerSettings()
{
    if (state == nullptr)
        return;

    if (anchors.size() >= 5)
    {
        // Point 3 ends the decay and point 4 the release: the default stages put them at 0.55 and
        // 1.0. Both must be finite or neither is copied, so the state never mixes an old x with a
        // new one.
        const float sustainX = anchors[3].x;
        const float endX = anchors[4].x;
        if (std::isfinite(sustainX) && std::isfinite(endX))
        {
            state->sustainX = sustainX;
            state->endX = endX;
        }
    }
    state->envDuration = envLength;
    state->triggerPlay = triggerPlay;
    state->triggerRetrig = triggerRetrig;
    state->triggerGate = triggerGate;
}

EnvelopeStages ModulatorNode::getEnvelopeStages() const
{
    return {envDelay, envAttack, envHold, envDecay, envSustain, envRelease};
}

void ModulatorNode::setEnvelopeStages(const EnvelopeStages& s)
{
    envDelay = s[0];
    envAttack = s[1];
    envHold = s[2];
    envDecay = s[3];
    envSustain = s[4];
    envRelease = s[5];
}

void ModulatorNode::setEnvelopeStage(int stage, float value)
{
    if (stage < 0 || stage >= envelopeStageCount)
        return;

    applyEnvelopeStage(stage, value);
    // Reading the stages back from the new points gives the fields the values a later reload would
    // derive from the same points.
    setEnvelopeStages(envelopeStagesFromAnchors(anchors));
    if (auto props = findProps(); props.isValid())
        writeAnchorPoints(props, anchors, nullptr);
    writeEnvelopeProps(nullptr);
}

void ModulatorNode::setModulatedEnvelopeStage(int stage, float value)
{
    if (stage < 0 || stage >= envelopeStageCount)
        return;

    // This clears curveFromLink, so a caller that marks the curve as left by a link has to set the
    // flag after this call.
    applyEnvelopeStage(stage, value);
    if (auto props = findProps(); props.isValid())
        writeAnchorPoints(props, anchors, nullptr);
    writeEnvelopeProps(nullptr);
}

void ModulatorNode::applyEnvelopeStage(int stage, float value)
{
    if (stage < 0 || stage >= envelopeStageCount)
        return;

    EnvelopeStages stages = getEnvelopeStages();
    stages[(size_t)stage] = limitStageValue(stage, value);
    setEnvelopeStages(stages);

    // All points are placed anew, so points past the fifth and bent segments are lost, and a
    // longer stage shifts what follows. From the defaults, an attack of 0.30 gives x = 0, 0.30,
    // 0.45, 0.70 and 1.15.
    anchors = envelopeAnchors(stages);
    curveFromLink = false;
    buildCurveTable();
    if (isEnvelope && state != nullptr)
        pushTriggerSettings();
}

void ModulatorNode::setCurve(std::vector<CurveAnchor> points, juce::UndoManager* undoManager)
{
    anchors = std::move(points);
    curveFromLink = false;
    buildCurveTable();
    if (!isEnvelope)
        return;

    // With fewer than five points the earlier stages stay and are written to Props again. The
    // points themselves are not written here.
    if (anchors.size() >= 5)
        setEnvelopeStages(envelopeStagesFromAnchors(anchors));
    writeEnvelopeProps(undoManager);
    pushTriggerSettings();
}

TriggerNoteRange movedTriggerNoteRange(TriggerNoteRange range, const juce::String& which, int note)
{
    // Limited first, so the end pushed along stays in range too: from 40..60, moving low to 72
    // gives 72..72, and moving high to 20 gives 20..20.
    note = std::clamp(note, 0, 127);
    if (which == "low")
    {
        range.low = note;
        range.high = std::max(range.high, note);
    }
    else
    {
        range.high = note;
        range.low = std::min(range.low, note);
    }
    return range;
}

void ModulatorNode::setTriggerNoteRange(const juce::String& which, int note,
                                        juce::UndoManager* undoManager)
{
    const auto range = movedTriggerNoteRange({noteLow, noteHigh}, which, note);
    noteLow = range.low;
    noteHigh = range.high;

    auto props = findProps();
    if (props.isValid())
    {
        props.setProperty(IDs::triggerMidiNoteLow, noteLow, undoManager);
        props.setProperty(IDs::triggerMidiNoteHigh, noteHigh, undoManager);
    }
    pushTriggerSettings();
}

void ModulatorNode::writeEnvelopeProps(juce::UndoManager* undoManager)
{
    auto props = findProps();
    if (!props.isValid())
        return;

    const EnvelopeStages stages = getEnvelopeStages();
    // Names and values are paired by index, so IDs::envStages must keep the order of
    // getEnvelopeStages.
    for (size_t stage = 0; stage < stages.size(); ++stage)
        props.setProperty(*IDs::envStages[stage], (double)stages[stage], undoManager);
}

void ModulatorNode::setFreeRate(double normalisedRate)
{
    rateHz = freeRateToHz(normalisedRate);
    if (state != nullptr)
        state->rateHz = rateHz;
}

void ModulatorNode::setSyncedRateFromControl(double v, const juce::String& division)
{
    // Only the state changes, so a later setSyncDivision or reload replaces this rate with the
    // division's own.
    if (state != nullptr)
        state->barsPerCycle = 1.0 / (double)cyclesPerBarFor(syncDivisionFor(v, division));
}

void ModulatorNode::setSyncDivision(const juce::String& name)
{
    cyclesPerBar = cyclesPerBarFor(name);
    if (state != nullptr)
        state->barsPerCycle = 1.0 / (double)cyclesPerBar;
}

void ModulatorNode::setModeText(const juce::String& modeText)
{
    synced = isSyncModeText(modeText);
    if (state != nullptr)
        state->synced = synced;
}

void ModulatorNode::setOneshot(bool shouldBeOneshot)
{
    oneshot = shouldBeOneshot;
    if (state != nullptr)
        state->oneshot = oneshot;
}

void ModulatorNode::setMorphValue(float newMorphValue)
{
    morphValue = newMorphValue;
    // Does nothing while the curve points are heard; the stored value is then used once the blend
    // is heard again.
    morphTables();
}
