#include "handlers/events/PageStartEvents.h"

#include "extension/instance/Extension.h"
#include "pagechannel/host/TextInputFocus.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/Identifiers.h"

namespace page_events
{
namespace
{

// Removes every child of the root's `groupType`, last first, with undo.
void removeAllChildren(EventContext& context, const juce::Identifier& groupType)
{
    auto group = context.group(groupType);
    for (int i = group.getNumChildren(); --i >= 0;)
        group.removeChild(i, &context.undoManager);
}
} // namespace

void onTextInputFocus(EventContext&, const juce::var&)
{
    textInputHasFocus = true;
}

void onTextInputBlur(EventContext&, const juce::var&)
{
    textInputHasFocus = false;
}

// The page has started (or reloaded): it gets the whole state, and REAPER
// shows the plug-in's floating window, closes the host track's FX chain and
// hides that track from the track panel.
void onReactReady(EventContext& context, const juce::var&)
{
    context.fullRefresh("react");
    if (!ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::TrackFX_Show,
                          ReaperApi::SetMediaTrackInfo_Value))
        return;
    auto* track = ReaperApi::GetTrack(nullptr, 0);
    ReaperApi::TrackFX_Show(track, 0, 3);
    ReaperApi::TrackFX_Show(track, 0, 0);
    ReaperApi::SetMediaTrackInfo_Value(track, "B_SHOWINTCP", 0);
}

// Empties the graph in one step "Clear Canvas" and starts again with one new
// slot, selected within the same step, so that undo selects the slot the
// restored nodes belong to again. The old slots' tracks go with the next
// graph rebuild, and the next timer tick reloads everything and refreshes
// the page.
void onClearCanvas(EventContext& context, const juce::var&)
{
    context.beginNamedTransaction("Clear Canvas");
    auto& extension = context.extension;
    for (const auto& slot : context.group(IDs::Slots))
        extension.paramLinkManager.pendingTrackDeletions.push_back(slot[IDs::TrackGUID].toString());

    // The sources and links go before the knobs: a knob removed while links
    // still point at it has them turned "UnAssigned" by the tree listener,
    // outside the undo history, and undoing the clear would not reconnect
    // them.
    for (const auto& groupType : {IDs::Macros, IDs::Params, IDs::Comments, IDs::Slots})
        removeAllChildren(context, groupType);

    const auto slotId = extension.createSlot();
    context.root.setProperty(IDs::selected_slot, slotId, &context.undoManager);
    extension.stateReloaded.store(true);
}
} // namespace page_events
