#include "modulation/modulators/ModulatorNode.h"

#include "modulation/modulators/ModulatorProps.h"
#include "modulation/realtime/ModulatorState.h"
#include "modulation/modulators/SnapshotMorph.h"
#include "foundation/shared/Identifiers.h"

void ModulatorNode::publishTable(const CurveSamples& samples)
{
    if (state != nullptr)
        state->curveTable.publish(samples);
}

void ModulatorNode::buildCurveTable()
{
    if (state == nullptr || anchors.empty())
        return;

    CurveSamples samples;
    if (sampleCurve(anchors, StepRule::laterPoint, samples))
        publishTable(samples);
}

void ModulatorNode::loadMorphSnapshots()
{
    const auto snapshots = findProps().getChildWithName(IDs::MorphSnapshots);
    if (snapshots.getNumChildren() < 2)
    {
        snapshotTables.clear();
        return;
    }

    snapshotTables.assign((size_t)snapshots.getNumChildren(), CurveSamples{});
    for (int i = 0; i < snapshots.getNumChildren(); ++i)
        sampleCurve(readSnapshotPoints(snapshots.getChild(i)), StepRule::earlierPoint,
                    snapshotTables[(size_t)i]);

    morphTables();
}

void ModulatorNode::morphTables()
{
    if (state == nullptr)
        return;

    CurveSamples samples;
    if (blendSnapshots(snapshotTables, morphValue, samples))
        publishTable(samples);
}
