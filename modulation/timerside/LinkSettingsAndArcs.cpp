// Link entries are read again on every tick: their settings reach the audio
// pass without a rebuild, and the page draws one arc per link.

#include "modulation/timerside/TimerSideUpdateSteps.h"
#include "foundation/shared/Identifiers.h"
#include "pagechannel/protocol/PageUpdateBatch.h"

#include <unordered_map>
#include <utility>

namespace
{
int linkCountWithTrees(const ParamLinkManager& manager)
{
    return juce::jmin(manager.links.size(), manager.linkTrees.size());
}

// The arc's offsets from the knob's base: up to the depth for a unipolar
// link, half of it either way for a bipolar one; a reversed link mirrors.
juce::var modArc(const ParamLinkManager::ArcSource& source)
{
    const double depth = source.depth;
    double maxOffset = source.bipolar ? depth * 0.5 : depth;
    double minOffset = source.bipolar ? -depth * 0.5 : 0.0;
    if (source.reversed)
    {
        maxOffset = -maxOffset;
        minOffset = -minOffset;
    }
    auto* arc = new juce::DynamicObject();
    arc->setProperty(IDs::controlId, source.controlId);
    arc->setProperty(IDs::maxOffset, maxOffset);
    arc->setProperty(IDs::minOffset, minOffset);
    arc->setProperty(IDs::themeId, source.theme);
    return juce::var(arc);
}

// What one link's arc is drawn from, read from its entry.
ParamLinkManager::ArcSource arcSource(const juce::String& target, const juce::ValueTree& entry)
{
    return {target,
            entry[IDs::id].toString(),
            entry[IDs::theme].toString(),
            entry.getProperty(IDs::ModDepth, 0.0),
            entry.getProperty(IDs::Bipolar, false),
            entry.getProperty(IDs::Direction, false)};
}

// The arcs by target, in link order, each target's as one new array.
std::vector<std::pair<juce::String, juce::var>>
buildArcs(const std::vector<ParamLinkManager::ArcSource>& sources)
{
    std::vector<std::pair<juce::String, juce::var>> byTarget;
    std::unordered_map<juce::String, size_t> indexOf;
    for (const auto& source : sources)
    {
        auto [at, added] = indexOf.try_emplace(source.target, byTarget.size());
        if (added)
            byTarget.emplace_back(source.target, juce::var(juce::Array<juce::var>()));
        byTarget[at->second].second.append(modArc(source));
    }
    return byTarget;
}
} // namespace

namespace timer_side_update
{
void copyLinkSettings(ParamLinkManager& manager)
{
    for (int i = 0; i < linkCountWithTrees(manager); ++i)
    {
        auto& link = *manager.links.getUnchecked(i);
        // The audio pass writes the target's total after the user's edit
        // however little it moved, as the edit made it.
        if (link.enabled && link.readSettings(manager.linkTrees.getReference(i)) &&
            juce::isPositiveAndBelow(link.target, manager.nodes.size()))
            manager.nodes.getUnchecked(link.target)->linksEdited.raise();
    }
}

void addModArcs(ParamLinkManager& manager, PageUpdateBatch& pageUpdates)
{
    auto& now = manager.arcSourcesNow;
    now.clear();
    for (int i = 0; i < linkCountWithTrees(manager); ++i)
    {
        const auto& link = *manager.links.getUnchecked(i);
        if (!link.enabled || link.bypass ||
            !juce::isPositiveAndBelow(link.target, manager.bindings.size()))
            continue;
        now.push_back(
            arcSource(manager.bindings.getUnchecked(link.target)->tree[IDs::id].toString(),
                      manager.linkTrees.getReference(i)));
    }
    if (now != manager.arcSources)
    {
        std::swap(manager.arcSources, now);
        manager.arcsByTarget = buildArcs(manager.arcSources);
    }
    for (const auto& [target, arcs] : manager.arcsByTarget)
        pageUpdates.modArcs.set(target, arcs);
}
} // namespace timer_side_update
