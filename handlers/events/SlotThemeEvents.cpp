/*
 * Writes a slot's always-visible mark or its theme into the tree, carries the change over to
 * REAPER's tracks and ends in a full refresh. A theme change goes from the slot to its track's
 * colour, then to the nodes whose selected slot has this id, and from each of them to whatever its
 * links reach. The tree writes go through the undo manager; the track colour is set in REAPER
 * directly.
 */
#include "handlers/events/SlotThemeEvents.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTrackVisibility.h"
#include "extension/slots/SlotTree.h"
#include "extension/slots/ThemeColour.h"
#include "handlers/events/ThemePropagation.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/TrackByGuid.h"
#include "foundation/shared/Identifiers.h"
#include "editing/library/themes/ThemeEditor.h"

namespace
{
juce::String themeColour(const Extension& extension, const juce::String& theme)
{
    static const std::map<juce::String, juce::var> noThemes;
    return getThemeColour(
        extension.themeEditor != nullptr ? extension.themeEditor->themes : noThemes, theme);
}

// The slot's track takes the theme's colour; a slot without a live track
// keeps its theme in the tree only.
void colourSlotTrack(const Extension& extension, const juce::ValueTree& slot,
                     const juce::String& theme)
{
    MediaTrack* const track = slot.isValid() ? findSlotTrack(slot) : nullptr;
    const auto colour = themeColour(extension, theme);
    // An empty colour leaves the track in the colour it has.
    if (track == nullptr || colour.isEmpty())
        return;
    setTrackColour(track, colour);
    if (ReaperApi::TrackList_AdjustWindows)
        ReaperApi::TrackList_AdjustWindows(false);
}
} // namespace

namespace page_events
{
void onSlotVisibilityChanged(EventContext& context, const juce::var& payload)
{
    // The step has no name, so undo and redo notice it by comparing the slots' marks before and
    // after.
    context.beginUnnamedTransaction();
    if (auto slot = context.findSlot(readText(payload, "slotId")); slot.isValid())
        slot.setProperty(IDs::AlwaysVisible, readBool(payload, "alwaysVisible") ? "1" : "0",
                         &context.undoManager);
    updateSlotTrackVisibility(context.root, context.root[IDs::selected_slot].toString());
    context.fullRefresh("slotVisibilityChanged");
}

void onSlotThemeChanged(EventContext& context, const juce::var& payload)
{
    // One step for the slot, its nodes and everything their links reach;
    // inside a running batch, none of its own.
    BatchScope batch(context);
    // The scope is open already, so this asks about a batch from before it; the calls below join
    // this step.
    if (!batch.wasInBatch())
        context.beginNamedTransaction("Theme Change");

    const auto theme = readText(payload, "theme");
    auto slot = context.findSlot(readText(payload, "slotId"));
    if (slot.isValid())
        slot.setProperty(IDs::theme, theme, &context.undoManager);
    colourSlotTrack(context.extension, slot, theme);

    const auto slotId = slot[IDs::id].toString();
    for (auto node : context.group(IDs::Macros))
        if (node[IDs::selected_slot].toString() == slotId)
        {
            // The next call reads the theme from the node, so it must be written first.
            node.setProperty(IDs::theme, theme, &context.undoManager);
            applyThemeToChildren(context, node);
        }
    context.fullRefresh("slotThemeChanged");
}
} // namespace page_events
