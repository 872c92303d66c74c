#pragma once

// The steps of ParamLinkManager::update, one concern each. Message thread.

#include "modulation/ParamLinkManager.h"

class PageUpdateBatch;

namespace timer_side_update
{
// After a project scan: finds each node's track again by its GUID and its
// effect (a knob's destination, the carrier of a macro, LFO or envelope) by
// the effect's GUID, and rewrites "Track", "FX", "Item" and "Take" and the
// node's indices, without undo. A knob whose track or effect is gone is
// removed from "Params" without undo; other nodes keep their indices. The
// tree value of a macro whose carrier moved counts as not yet handed to its
// slider. The nodes are inactive meanwhile.
void reResolveDestinations(ParamLinkManager& manager,
                           const std::vector<ProjectTrackInfo>& projectScan);

// Every enabled link takes its settings from its entry again.
void copyLinkSettings(ParamLinkManager& manager);

// One arc per enabled, unbypassed link, under its target's id. The arcs are
// built again only when a link's settings changed; otherwise the page gets
// the same objects as on the tick before.
void addModArcs(ParamLinkManager& manager, PageUpdateBatch& pageUpdates);

// The queued tree writes, without undo.
void applyTreeWrites(ParamLinkManager& manager);

// The queued values with their display texts into the batch. A knob's
// texts are formatted again when its value or destination changed, and on
// its turn, once every ten ticks, whatever changed: a text that changes
// while its value stays arrives up to ten ticks later.
void addValuePushes(ParamLinkManager& manager, PageUpdateBatch& pageUpdates);

// The queued LFO and envelope property values, sent to the page at once.
void sendLfoPropPushes(const ParamLinkManager& manager, PageUpdateBatch& pageUpdates);

// The script that hands one property value to the page's editor.
juce::String lfoPropScript(const LfoPropPush& push);
} // namespace timer_side_update
