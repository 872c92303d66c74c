#include "handlers/events/LfoEvents.h"

#include "extension/instance/Extension.h"
#include "modulation/modulators/ModulatorLookup.h"
#include "foundation/shared/Identifiers.h"
#include "handlers/events/LfoPropEdit.h"
#include "modulation/modulators/ModulatorProps.h"
#include "modulation/undo/StageLinkUndo.h"

#include <algorithm>
#include <vector>

namespace page_events
{
namespace
{

double coordinate(const juce::var& point, const char* key)
{
    return readNumber(point, key);
}

CurveAnchor anchorFrom(const juce::var& point)
{
    return {(float)coordinate(point, "x"), (float)coordinate(point, "y"),
            (float)coordinate(point, "tension")};
}

juce::Identifier numbered(const char* prefix, int index)
{
    return juce::Identifier(prefix + juce::String(index));
}

void setPoint(juce::ValueTree point, double x, double y, double tension, juce::UndoManager* undo)
{
    point.setProperty(IDs::x, x, undo);
    point.setProperty(IDs::y, y, undo);
    point.setProperty(IDs::tension, tension, undo);
}

bool sameCurve(const std::vector<CurveAnchor>& a, const std::vector<CurveAnchor>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CurveAnchor& p, const CurveAnchor& q)
                      { return p.x == q.x && p.y == q.y && p.tension == q.tension; });
}
} // namespace

void onLfoShapeUpdate(EventContext& context, const juce::var& payload)
{
    if (context.structuralChangeGuard ||
        !numbersAreFiniteInEach(context, readValue(payload, "anchors"), "anchors",
                                {"x", "y", "tension"}, NumberPrecision::single))
        return;
    const bool checkpoint = readBool(payload, "isUndoCheckpoint");
    if (checkpoint)
        context.beginUnnamedTransaction();

    const auto nodeId = readText(payload, "nodeId");
    auto* modulator = firstModulatorNodeWithId(context.modulatorNodes, nodeId);
    const auto& sent = readValue(payload, "anchors");
    if (!sent.isArray())
        return;

    std::vector<CurveAnchor> anchors;
    for (const auto& point : *sent.getArray())
        anchors.push_back(anchorFrom(point));

    // The page's editor sends back, without a checkpoint, the curve this
    // side has just given it (an envelope's anchors after a stage change).
    // Such an echo joins the step that is open. Where none is (an undo or a
    // redo came last) it is no edit of the user's and makes no step, which
    // would drop the steps to redo: a curve the tree already holds is left
    // as it is (its values are wider than the echo's), another one is
    // written without undo. Nor is the echo of a curve a link left, which
    // holds the link's offset in a stage or gave the stage its own value
    // back: the link writes its stage without undo, and so is its curve
    // written. Joined to the step that is open, the curve would go back with
    // its undo while the stage kept the offset (or went without it): the
    // envelope made anew from that curve (a state reload before the next
    // rebuild) gave the stage without the offset, from which the link that
    // went took it once more; the undo of a link's removal gave back the
    // stage with the offset in it, which the link, back too, added again.
    auto* undo = &context.undoManager;
    const auto props = context.findMacro(nodeId).getChildWithName(IDs::Props);
    const bool echo = !checkpoint && modulator != nullptr && sameCurve(modulator->anchors, anchors);
    if (echo &&
        (modulator->curveFromLink || context.undoManager.getNumActionsInCurrentTransaction() == 0))
    {
        if (!props.isValid() || sameCurve(readAnchorPoints(props), anchors))
            return;
        undo = nullptr;
    }

    // The live curve; a node whose modulator is not made yet still gets its
    // curve into the tree, where the modulator will read it.
    const auto stagesBefore = StageLinkUndo::stageValuesOf(props);
    if (modulator != nullptr)
        modulator->setCurve(anchors, undo);

    if (props.isValid())
        writeAnchorPoints(props, anchors, undo);
    // An envelope's stages the edit set: their links' offsets go into its step.
    if (undo != nullptr && props.isValid() && StageLinkUndo::stageValuesOf(props) != stagesBefore)
        context.extension.paramLinkManager.stageLinks.stagesSetInStep(props, stagesBefore);
}

void onLfoPropChanged(EventContext& context, const juce::var& payload)
{
    lfoPropChanged(context, payload);
    // The page shows its own rate until the next batch states the node's.
    context.pageUpdates.sendInFullNext(readText(payload, "nodeId"));
}

void onMidiNoteListen(EventContext& context, const juce::var& payload)
{
    context.extension.noteLearnNodeId = readText(payload, "nodeId");
    context.extension.noteLearnField = readText(payload, "field");
}

void onMidiNoteListenStop(EventContext& context, const juce::var&)
{
    context.extension.noteLearnNodeId.clear();
    context.extension.noteLearnField.clear();
}

void onEnvCcLearn(EventContext& context, const juce::var& payload)
{
    if (!numbersAreFinite(context, payload, {"paramIdx"}))
        return;
    context.extension.envCcLearnNodeId = readText(payload, "nodeId");
    context.extension.envCcLearnStage = readInt(payload, "paramIdx");
}

void onSaveMorphSnapshots(EventContext& context, const juce::var& payload)
{
    const auto& snapshots = readValue(payload, "snapshots");
    if (!snapshots.isArray())
        return;
    for (const auto& curve : *snapshots.getArray())
        if (!numbersAreFiniteInEach(context, curve, "snapshots", {"x", "y", "tension"},
                                    NumberPrecision::single))
            return;

    // A capture, an overwrite or a delete is a step of its own. The page
    // sends it between touch events with the morph value it sets, which
    // then joins it; outside a gesture it opens its step all the same.
    if (!beginGestureWrite(context, "Lfo Change"))
        context.beginNamedTransaction("Lfo Change");

    const auto nodeId = readText(payload, "nodeId");
    auto props = context.findMacro(nodeId).getChildWithName(IDs::Props);
    if (!props.isValid())
        return;

    const auto old = props.getChildWithName(IDs::MorphSnapshots);
    if (old.isValid())
        props.removeChild(old, &context.undoManager);

    juce::ValueTree list(IDs::MorphSnapshots);
    for (int w = 0; w < snapshots.size(); ++w)
    {
        const auto& curve = snapshots[w];
        if (!curve.isArray())
            continue;
        juce::ValueTree snapshot(numbered("Snapshot", w));
        for (int j = 0; j < curve.size(); ++j)
        {
            juce::ValueTree point(numbered("Anchor", j));
            setPoint(point, coordinate(curve[j], "x"), coordinate(curve[j], "y"),
                     coordinate(curve[j], "tension"), nullptr);
            snapshot.appendChild(point, nullptr);
        }
        list.appendChild(snapshot, nullptr);
    }
    props.appendChild(list, &context.undoManager);

    if (auto* modulator = firstModulatorNodeWithId(context.modulatorNodes, nodeId))
        modulator->loadMorphSnapshots();
}

void onEnvCcLearnStop(EventContext& context, const juce::var&)
{
    context.extension.envCcLearnNodeId.clear();
    context.extension.envCcLearnStage = -1;
}

void onMorphCcLearn(EventContext& context, const juce::var& payload)
{
    context.extension.morphCcLearnNodeId = readText(payload, "nodeId");
}

void onMorphCcLearnStop(EventContext& context, const juce::var&)
{
    context.extension.morphCcLearnNodeId.clear();
}
} // namespace page_events
