// After a project scan every node finds its track and effect again by GUID:
// tracks, items and effects may have moved (a knob's destination, a macro's,
// LFO's or envelope's carrier on its slot track), so the indices the node
// works with are found again.

#include "foundation/host/GuidText.h"
#include "foundation/host/ProjectScan.h"
#include "modulation/graph/KnobTarget.h"
#include "modulation/timerside/TimerSideUpdateSteps.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/TreeValues.h"

#include <unordered_map>

namespace
{
// The first index of each track's GUID text: the project's tracks in order,
// then the master track at the index after the last.
using TrackIndexByGuid = std::unordered_map<juce::String, int>;

TrackIndexByGuid indexTracksByGuid()
{
    TrackIndexByGuid indices;
    const int count = ReaperApi::CountTracks(nullptr);
    for (int i = 0; i <= count; ++i)
    {
        MediaTrack* track =
            i == count ? ReaperApi::GetMasterTrack(nullptr) : ReaperApi::GetTrack(nullptr, i);
        const auto guid = trackGuidHex(track);
        if (guid.isNotEmpty())
            indices.emplace(guid, i);
    }
    return indices;
}

void setFxAddress(juce::ValueTree& tree, const ProjectFxInfo& fx, bool onTake)
{
    tree.setProperty(IDs::FX, fx.fxIndex, nullptr);
    if (!onTake)
        return;
    tree.setProperty(IDs::Item, fx.itemIndex, nullptr);
    tree.setProperty(IDs::Take, fx.takeIndex, nullptr);
}

const ProjectFxInfo* findFx(const std::vector<ProjectFxInfo>& list, const juce::String& guid,
                            int itemIndex, bool anyItem)
{
    for (const auto& fx : list)
        if (fx.guid == guid && (anyItem || fx.itemIndex == itemIndex))
            return &fx;
    return nullptr;
}

// The effect on track `i` (a track FX, or a take FX of the same item), or a
// take FX whose item went to another track, which the knob then follows.
// False when the effect is nowhere.
bool findEffectAgain(ModulationDestination& d, juce::ValueTree& tree, int i,
                     const ProjectScan& scan)
{
    const auto& guid = d.fxGuid();
    if (guid.isEmpty())
        return false;
    const auto& record = scan[(size_t)i];
    if (const auto* fx = findFx(record.trackFx, guid, 0, true))
    {
        setFxAddress(tree, *fx, false);
        return true;
    }
    if (const auto* fx = findFx(record.takeFx, guid, d.itemIndex, false))
    {
        setFxAddress(tree, *fx, true);
        return true;
    }
    if (d.itemIndex < 0)
        return false;
    for (size_t m = 0; m < scan.size(); ++m)
        if ((int)m != i)
            if (const auto* fx = findFx(scan[m].takeFx, guid, 0, true))
            {
                d.setTrackGuid(scan[m].guid);
                tree.setProperty(IDs::Track, (int)m, nullptr);
                setFxAddress(tree, *fx, true);
                return true;
            }
    return false;
}

void readIndicesBack(ModulationDestination& d, const juce::ValueTree& tree)
{
    d.trackIndex = intProperty(tree, IDs::Track);
    d.fxIndex = intProperty(tree, IDs::FX);
    d.paramIndex = intProperty(tree, IDs::Param);
    if (tree.hasProperty(IDs::Item))
        d.itemIndex = intProperty(tree, IDs::Item);
    if (tree.hasProperty(IDs::Take))
        d.takeIndex = intProperty(tree, IDs::Take);
    if (tree.hasProperty(IDs::Sendidx))
        d.sendIndex = intProperty(tree, IDs::Sendidx);
}

// False when the node's track or effect is gone.
bool reResolveNode(ModulationNodeBinding& binding, const TrackIndexByGuid& tracks,
                   const ProjectScan& scan)
{
    auto& d = binding.node->destination;
    auto tree = binding.tree;
    const auto track = tracks.find(d.trackGuid());
    if (track == tracks.end())
        return false;
    const int i = track->second;
    tree.setProperty(IDs::Track, i, nullptr);
    if (d.destKind == DestinationKind::fxParameter && i < (int)scan.size() &&
        !findEffectAgain(d, tree, i, scan))
        return false;
    readIndicesBack(d, tree);
    return true;
}
} // namespace

namespace timer_side_update
{
void reResolveDestinations(ParamLinkManager& manager, const std::vector<ProjectTrackInfo>& scan)
{
    if (!ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack, ReaperApi::GetMasterTrack))
        return;
    for (auto* node : manager.nodes)
        node->active = false;

    const auto tracks = indexTracksByGuid();
    juce::Array<juce::ValueTree> gone;
    for (auto* binding : manager.bindings)
    {
        if (binding->node == nullptr)
            continue;
        const auto& d = binding->node->destination;
        const int trackBefore = d.trackIndex;
        const int fxBefore = d.fxIndex;
        if (!reResolveNode(*binding, tracks, scan))
        {
            // Only knobs go; a carrier that is gone is the stale purge's.
            if (binding->node->type == ModulationNodeType::destination)
                gone.add(binding->tree);
            continue;
        }
        if (binding->node->type == ModulationNodeType::destination)
            keepKnobTargetIdentity(binding->tree, d.trackGuid(), d.fxGuid());
        // A macro whose carrier moved had its slider writes skipped until
        // now: its tree value counts as not yet handed to the slider.
        if (binding->node->type == ModulationNodeType::macro &&
            (d.trackIndex != trackBefore || d.fxIndex != fxBefore))
            binding->lastTreeValue = ModulationNode::notYet;
    }
    // Each removal reaches the tree listener, which asks for a rebuild.
    manager.dropKnobs(gone);

    for (auto* node : manager.nodes)
        node->active = true;
}
} // namespace timer_side_update
