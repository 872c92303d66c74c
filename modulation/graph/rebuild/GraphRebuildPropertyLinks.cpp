// Links from macros, LFOs and envelopes to properties of LFOs and envelopes.
// They are built anew on every rebuild; a property whose link went away gets
// its unmodulated value back.

#include "modulation/graph/rebuild/GraphRebuild.h"

#include "modulation/graph/GraphTreeNames.h"
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/timerside/PropertyLinkRelease.h"
#include "foundation/shared/Identifiers.h"

namespace
{
// The entry's "destProp"; "freeRate" when absent or empty.
juce::Identifier targetPropertyOf(const juce::ValueTree& entry)
{
    const auto name = entry[IDs::destProp].toString();
    return name.isEmpty() ? IDs::freeRate : juce::Identifier(name);
}

PropertyLink* findSame(std::vector<PropertyLink>& links, const PropertyLink& kept)
{
    for (auto& link : links)
        if (link.targetProps == kept.targetProps && link.prop == kept.prop)
            return &link;
    return nullptr;
}
} // namespace

void GraphRebuild::buildPropertyLinks()
{
    const auto kept = std::move(graph.propertyLinks);
    graph.propertyLinks.clear();

    forEachLinkEntry(true,
                     [this](int source, const juce::ValueTree& entry, int target)
                     {
                         const auto props = target < 0
                                                ? juce::ValueTree()
                                                : treeOf(target).getChildWithName(IDs::Props);
                         if (!props.isValid())
                             return;

                         PropertyLink link;
                         link.sourceIndex = source;
                         link.linkEntry = entry;
                         link.targetProps = props;
                         link.prop = targetPropertyOf(entry);
                         link.targetState = graph.nodes.getUnchecked(target)->modulatorState;
                         // A stage restored with the link's offset in it.
                         if (envelopeStageOf(link.prop) >= 0)
                             link.appliedOffset = entry.getProperty(IDs::StageOffset, 0.0);
                         graph.propertyLinks.push_back(link);
                     });

    for (const auto& link : kept)
    {
        if (auto* same = findSame(graph.propertyLinks, link))
        {
            same->appliedOffset = link.appliedOffset;
            same->appliedSynced = link.appliedSynced;
            same->lastApplied = PropertyLink::applyAgain;
        }
        else
        {
            releaseDroppedPropertyLink(link);
        }
    }
}

// Takes the modulation of a link that went away out of its property. The
// rate goes to the state found by the node's id now: the kept state pointer
// may belong to a node this rebuild deleted. The stage of an envelope that
// left the tree (deleted, or its slot removed) is left as it went: the undo
// history keeps the envelope and the entry, and an undo brings the stage,
// the curve holding it and the link's offset back together, as they were.
void GraphRebuild::releaseDroppedPropertyLink(const PropertyLink& dropped)
{
    if (envelopeStageOf(dropped.prop) >= 0 && dropped.targetProps.getRoot() != graph.rootTree)
        return;
    const auto nodeId = GraphTreeNames::idOf(dropped.targetProps.getParent());
    releasePropertyModulation(graph, dropped,
                              nodeId.isNotEmpty() ? engine.findState(nodeId) : nullptr);
}
