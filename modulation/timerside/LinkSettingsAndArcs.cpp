// Link entries are read again on every tick: their settings reach the audio
// pass without a rebuild, and the page draws one arc per link.

#include "modulation/timerside/TimerSideUpdateSteps.h"
#include "plugin/shared/Identifiers.h"
#include "webview/protocol/PageUpdateBatch.h"

namespace
{
// Named once: an Identifier made from text looks the name up in the shared
// string pool, under its lock, and every arc is made on every tick.

int linkCountWithTrees(const ParamLinkManager& manager)
{
    return juce::jmin(manager.links.size(), manager.linkTrees.size());
}

// The arc's offsets from the knob's base: up to the depth for a unipolar
// link, half of it either way for a bipolar one; a reversed link mirrors.
juce::var modArc(const juce::ValueTree& entry)
{
    const double depth = entry.getProperty(IDs::ModDepth, 0.0);
    const bool bipolar = entry.getProperty(IDs::Bipolar, false);
    const bool reversed = entry.getProperty(IDs::Direction, false);
    double maxOffset = bipolar ? depth * 0.5 : depth;
    double minOffset = bipolar ? -depth * 0.5 : 0.0;
    if (reversed)
    {
        maxOffset = -maxOffset;
        minOffset = -minOffset;
    }
    auto* arc = new juce::DynamicObject();
    arc->setProperty(IDs::controlId, entry[IDs::id].toString());
    arc->setProperty(IDs::maxOffset, maxOffset);
    arc->setProperty(IDs::minOffset, minOffset);
    arc->setProperty(IDs::themeId, entry[IDs::theme].toString());
    return juce::var(arc);
}
} // namespace

namespace timer_side_update
{
void copyLinkSettings(ParamLinkManager& manager)
{
    for (int i = 0; i < linkCountWithTrees(manager); ++i)
    {
        auto& link = *manager.links.getUnchecked(i);
        if (link.enabled)
            link.readSettings(manager.linkTrees.getReference(i));
    }
}

void addModArcs(const ParamLinkManager& manager, PageUpdateBatch& pageUpdates)
{
    for (int i = 0; i < linkCountWithTrees(manager); ++i)
    {
        const auto& link = *manager.links.getUnchecked(i);
        if (!link.enabled || link.bypass ||
            !juce::isPositiveAndBelow(link.target, manager.bindings.size()))
            continue;
        const auto key = manager.bindings.getUnchecked(link.target)->tree[IDs::id].toString();
        auto& arcs = pageUpdates.modArcs.getReference(key);
        if (!arcs.isArray())
            arcs = juce::Array<juce::var>();
        arcs.append(modArc(manager.linkTrees.getReference(i)));
    }
}
} // namespace timer_side_update
