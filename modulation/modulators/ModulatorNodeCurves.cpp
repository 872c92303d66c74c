/*
 * Samples curve points or morph snapshots into tables and publishes the one to be heard to the
 * state. buildCurveTable and morphTables both ask blendsSnapshots and back off when the other
 * source applies, so either may be called after a change. Snapshots are sampled on loading, so
 * moving the morph only blends ready tables.
 */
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

bool ModulatorNode::blendsSnapshots() const
{
    return !anchorsShown && snapshotTables.size() >= 2;
}

void ModulatorNode::buildCurveTable()
{
    if (state == nullptr || anchors.empty() || blendsSnapshots())
        return;

    CurveSamples samples;
    // When sampling yields nothing, the table published before stays in use.
    if (sampleCurve(anchors, StepRule::laterPoint, samples))
        publishTable(samples);
}

void ModulatorNode::loadMorphSnapshots()
{
    const auto snapshots = findProps().getChildWithName(IDs::MorphSnapshots);
    // Cleared before the count is checked, so that missing Props or a single snapshot make
    // blendsSnapshots false.
    snapshotTables.clear();
    if (snapshots.getNumChildren() >= 2)
    {
        snapshotTables.assign((size_t)snapshots.getNumChildren(), CurveSamples{});
        for (int i = 0; i < snapshots.getNumChildren(); ++i)
            sampleCurve(readSnapshotPoints(snapshots.getChild(i)), StepRule::earlierPoint,
                        snapshotTables[(size_t)i]);
    }
    publishHeardCurve();
}

void ModulatorNode::setAnchorsShown(bool shown)
{
    anchorsShown = shown;
    publishHeardCurve();
}

void ModulatorNode::publishHeardCurve()
{
    // Exactly one of the two hands a table over.
    if (blendsSnapshots())
        morphTables();
    else
        buildCurveTable();
}

void ModulatorNode::morphTables()
{
    if (state == nullptr || !blendsSnapshots())
        return;

    CurveSamples samples;
    if (blendSnapshots(snapshotTables, morphValue, samples))
        publishTable(samples);
}
