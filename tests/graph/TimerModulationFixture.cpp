/*
 * Runs one timer-side modulation pass per call and lets a test inspect the result. The graph's
 * queues are emptied only at the start of a tick, so what a pass queued stays readable until the
 * next one. Lookups go from a tree node to its id and from there to the queued pushes or the
 * running modulator.
 */
#include "TimerModulationFixture.h"

#include "modulation/realtime/ModulatorState.h"
#include "foundation/host/ReaperApi.h"

void TimerModulation::tick()
{
    graph.treeWrites.clear();
    graph.valuePushes.clear();
    graph.lfoPropPushes.clear();
    graph.envStageUpdates.clear();
    if (graph.needsRebuild)
    {
        // A failed rebuild is recorded but does not stop the tick; the pass still runs.
        EXPECT_TRUE(rebuild());
    }
    graph.applyModulation();
    // The copy is needed because setProperty is not const; it refers to the same shared node, so
    // the graph's tree changes. The null undo manager keeps the write out of undo.
    for (const auto& write : graph.treeWrites)
        juce::ValueTree(write.tree).setProperty(write.property, write.value, nullptr);
    // An update whose id matches no running modulator is skipped.
    for (const auto& update : graph.envStageUpdates)
        if (auto* modulator = modulatorWithId(update.nodeId))
            modulator->setModulatedEnvelopeStage(update.stage, update.value);
}

std::vector<ValuePush> TimerModulation::pushesFor(const juce::ValueTree& node) const
{
    std::vector<ValuePush> found;
    for (const auto& push : graph.valuePushes)
        if (push.id == idOf(node))
            found.push_back(push);
    return found;
}

std::vector<LfoPropPush> TimerModulation::propPushesFor(const juce::ValueTree& node) const
{
    std::vector<LfoPropPush> found;
    for (const auto& push : graph.lfoPropPushes)
        if (push.nodeId == idOf(node))
            found.push_back(push);
    return found;
}

// Matches the whole description exactly; tick() itself does not clear these points, so the count
// can span several ticks.
int TimerModulation::undoPointsNamed(const std::string& description) const
{
    int count = 0;
    for (const auto& point : sim.undoPoints())
        count += point.description == description ? 1 : 0;
    return count;
}

ModulatorNode* TimerModulation::modulatorWithId(const juce::String& id) const
{
    for (auto* modulator : modulatorNodes)
        if (modulator->id == id)
            return modulator;
    return nullptr;
}

ModulatorNode* TimerModulation::modulatorOf(const juce::ValueTree& node) const
{
    return modulatorWithId(idOf(node));
}

// Null means either that no modulator runs for the node or that its state pointer is null.
ModulatorState* TimerModulation::stateOf(const juce::ValueTree& node) const
{
    auto* modulator = modulatorOf(node);
    return modulator != nullptr ? modulator->state : nullptr;
}

double TimerModulation::macroSlider(const juce::ValueTree& macro) const
{
    // The macro must already have a graph node, so rebuild first. Only the effect index comes from
    // it; the track is taken to be slotTrack.
    const auto& destination = nodeOf(macro)->destination;
    return ReaperApi::TrackFX_GetParamNormalized(slotTrack, destination.fxIndex, 0);
}

void TimerModulation::moveMacroSlider(const juce::ValueTree& macro, double value) const
{
    const auto& destination = nodeOf(macro)->destination;
    ReaperApi::TrackFX_SetParamNormalized(slotTrack, destination.fxIndex, 0, value);
}

void TimerModulation::sliderMovedAndReported(const juce::ValueTree& macro, double value) const
{
    moveMacroSlider(macro, value);
    auto* node = nodeOf(macro);
    node->externalValue = value;
    // Raised after the value is stored, so a reader that sees the flag does not pick up the
    // previous value.
    node->externalValueSet.raise();
}
