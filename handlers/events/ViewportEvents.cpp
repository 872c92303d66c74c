#include "handlers/events/ViewportEvents.h"

#include "foundation/shared/Identifiers.h"

namespace page_events
{
// The selected slot keeps the canvas view as the page sent it, without undo;
// leaving the slot records it with undo.
void onViewportChanged(EventContext& context, const juce::var& payload)
{
    auto slot = context.findSlot(context.root[IDs::selected_slot].toString());
    if (!slot.isValid() || !numbersAreFinite(context, payload, {"zoom", "x", "y"}))
        return;
    slot.setProperty(IDs::Zoom, readNumber(payload, "zoom"), nullptr);
    slot.setProperty(IDs::PanX, readNumber(payload, "x"), nullptr);
    slot.setProperty(IDs::PanY, readNumber(payload, "y"), nullptr);
}
} // namespace page_events
