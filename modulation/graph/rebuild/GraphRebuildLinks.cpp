// Links from macros, LFOs and envelopes to knobs and macros, built anew on
// every rebuild and stored grouped by target.

#include "modulation/graph/rebuild/GraphRebuild.h"

#include "modulation/graph/GraphTreeNames.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>

namespace
{
struct FoundLink
{
    int source;
    int target;
    juce::ValueTree entry;
};
} // namespace

// The first node other than the source whose tree has the entry's type:
// a knob or macro for a link, an LFO or envelope for a property link.
int GraphRebuild::findTarget(const juce::Identifier& entryType, int source,
                             bool propertyTarget) const
{
    for (int i = 0; i < graph.nodes.size(); ++i)
    {
        if (i == source)
            continue;
        const int type = graph.nodes.getUnchecked(i)->type;
        const bool fits = propertyTarget ? type == ModulationNodeType::modulator
                                         : graph_roles::isLinkTarget(*graph.nodes.getUnchecked(i));
        if (fits && treeOf(i).getType() == entryType)
            return i;
    }
    return -1;
}

void GraphRebuild::buildLinks()
{
    for (auto* link : graph.links)
        link->enabled = false;
    graph.linkTrees.clear();
    graph.links.clear();

    std::vector<FoundLink> found;
    std::vector<int> targetRank((size_t)graph.nodes.size(), -1);
    int nextRank = 0;
    forEachLinkEntry(false,
                     [&](int source, const juce::ValueTree& entry, int target)
                     {
                         if (target < 0)
                             return;
                         found.push_back({source, target, entry});
                         if (targetRank[(size_t)target] < 0)
                             targetRank[(size_t)target] = nextRank++;
                     });

    // Grouped by target in order of first appearance, in collection order
    // within a target.
    std::stable_sort(found.begin(), found.end(),
                     [&targetRank](const FoundLink& a, const FoundLink& b)
                     { return targetRank[(size_t)a.target] < targetRank[(size_t)b.target]; });
    for (const auto& link : found)
    {
        graph.links.add(new ModulationLink(link.source, link.target, link.entry));
        graph.linkTrees.add(link.entry);
    }
}

void GraphRebuild::assignLinkRanges()
{
    for (auto* node : graph.nodes)
    {
        node->firstLink = -1;
        node->linkCount = 0;
    }
    for (int i = 0; i < graph.links.size(); ++i)
    {
        auto& target = *graph.nodes.getUnchecked(graph.links.getUnchecked(i)->target);
        if (target.firstLink < 0)
            target.firstLink = i;
        ++target.linkCount;
    }
}

void GraphRebuild::forEachLinkEntry(
    bool propertyTargets,
    const std::function<void(int source, const juce::ValueTree& entry, int target)>& visit) const
{
    for (int source = 0; source < graph.nodes.size(); ++source)
    {
        if (!graph_roles::isLinkSource(*graph.nodes.getUnchecked(source)))
            continue;
        for (const auto& entry : treeOf(source))
            if (graph_roles::isLinkEntry(entry))
                visit(source, entry, findTarget(entry.getType(), source, propertyTargets));
    }
}
