// Links from macros, LFOs and envelopes to properties of LFOs and envelopes.
// They are built anew on every rebuild; a property whose link went away gets
// its unmodulated value back.

#include "modulation/graph/rebuild/GraphRebuild.h"

#include "modulation/graph/GraphTreeNames.h"
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/timerside/PropertyLinkRelease.h"
#include "modulation/modulators/EnvelopeShape.h"
#include "modulation/modulators/ModulatorProps.h"
#include "foundation/shared/ChangeThreshold.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The entry's "destProp"; "freeRate" when absent or empty.
juce::Identifier targetPropertyOf(const juce::ValueTree& entry)
{
    const auto name = entry[IDs::destProp].toString();
    return name.isEmpty() ? IDs::freeRate : juce::Identifier(name);
}

// The same link built anew: its entry onto the same property. Several links
// may drive one property, each with the offset it put in.
PropertyLink* findSame(std::vector<PropertyLink>& links, const PropertyLink& kept)
{
    for (auto& link : links)
        if (link.linkEntry == kept.linkEntry && link.targetProps == kept.targetProps &&
            link.prop == kept.prop)
            return &link;
    return nullptr;
}

// An undo or redo took the link away, and a later one of the same burst gave
// the stage another value: that value is from a step before the link's
// (undos) or after its removal (redos), with no offset of this link in it to
// take out.
bool stageGivenAnotherValue(const PropertyLink& link)
{
    return envelopeStageOf(link.prop) >= 0 && link.heldWhenTakenAway != PropertyLink::applyAgain &&
           std::abs((double)link.targetProps[link.prop] - link.heldWhenTakenAway) >
               valueChangeThreshold;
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

    // The links kept first: a dropped one's offset going out of a clamped
    // stage may leave part of it with them.
    for (const auto& link : kept)
        if (auto* same = findSame(graph.propertyLinks, link))
        {
            same->appliedOffset = link.appliedOffset;
            same->roundingHeld = link.roundingHeld;
            same->appliedSynced = link.appliedSynced;
            same->lastApplied = PropertyLink::applyAgain;
        }
    // Which stages were given another value since their links went is read
    // before any offset goes out of one. The links that went from one stage
    // go out of it together, the sum of their offsets at once: one by one, a
    // clamp that cut the first one's offset short would take out of the
    // user's value what the others' offsets made up (two links pushing a
    // stage against its limit, then one pulling it back), whichever went
    // first, and their envelope, brought back, would come back without it.
    std::vector<PropertyLink> going;
    std::vector<juce::Array<juce::ValueTree>> entriesGoingWith;
    for (const auto& link : kept)
    {
        if (findSame(graph.propertyLinks, link) != nullptr || stageGivenAnotherValue(link))
            continue;
        const auto entryStays = [this](const PropertyLink& l)
        { return l.linkEntry.getRoot() == graph.rootTree; };
        const auto together = std::find_if(going.begin(), going.end(),
                                           [&](const PropertyLink& other)
                                           {
                                               return envelopeStageOf(link.prop) >= 0 &&
                                                      onSameProperty(other, link) &&
                                                      entryStays(other) == entryStays(link);
                                           });
        if (together == going.end())
        {
            going.push_back(link);
            entriesGoingWith.emplace_back();
            continue;
        }
        together->appliedOffset += link.appliedOffset;
        together->roundingHeld += link.roundingHeld;
        entriesGoingWith[(size_t)(together - going.begin())].add(link.linkEntry);
    }
    for (size_t i = 0; i < going.size(); ++i)
    {
        const auto& link = going[i];
        const bool held = link.linkEntry.hasProperty(IDs::StageOffset);
        const auto before = link.targetProps[link.prop];
        releaseDroppedPropertyLink(link);
        const bool released = link.targetProps[link.prop] != before ||
                              (held && !link.linkEntry.hasProperty(IDs::StageOffset));
        if (released)
            for (auto entry : entriesGoingWith[i])
                entry.removeProperty(IDs::StageOffset, nullptr);
    }
    // A link whose entry an undo or redo brought back, onto a stage a later
    // one of the same burst gave a value from a step the link was in: the
    // stage holds its offset, which its return found taken out.
    for (auto& link : graph.propertyLinks)
    {
        const bool builtAnew = std::none_of(kept.begin(), kept.end(),
                                            [&link](const PropertyLink& before)
                                            {
                                                return before.linkEntry == link.linkEntry &&
                                                       before.targetProps == link.targetProps &&
                                                       before.prop == link.prop;
                                            });
        link.stageHoldsOffset = builtAnew && graph.stageLinks.stageHeldItsOffset(link);
    }
    graph.stageLinks.rebuilt();
}

// Takes the modulation of a link that went away out of its property. The
// rate goes to the state found by the node's id now: the kept state pointer
// may belong to a node this rebuild deleted. An envelope that went with the
// link (the node deleted with it, its slot removed, the canvas cleared, or
// undos taking back the link and the envelope before one rebuild) has the
// offset taken out of its stage and its curve alike: what brings the
// envelope back may bring it back alone (a redo of its add), and with the
// link the link puts its offset in again. An envelope's Props gone while the
// link's entry stays keep the stage as it went.
void GraphRebuild::releaseDroppedPropertyLink(const PropertyLink& dropped)
{
    const int stage = envelopeStageOf(dropped.prop);
    if (stage >= 0 && dropped.targetProps.getRoot() != graph.rootTree)
    {
        if (dropped.linkEntry.getRoot() == graph.rootTree || ontoStageOfNoEnvelope(dropped))
            return;
        const auto before = dropped.targetProps[dropped.prop];
        releasePropertyModulation(graph, dropped, nullptr);
        if (dropped.targetProps[dropped.prop] != before)
            writeStageIntoCurve(dropped.targetProps, stage, dropped.prop);
        return;
    }
    const auto nodeId = GraphTreeNames::idOf(dropped.targetProps.getParent());
    releasePropertyModulation(graph, dropped,
                              nodeId.isNotEmpty() ? engine.findState(nodeId) : nullptr);
}
