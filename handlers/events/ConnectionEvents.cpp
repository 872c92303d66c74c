#include "handlers/events/ConnectionEvents.h"

#include "extension/tree/LinkEntries.h"
#include "editing/graph/Connections.h"
#include "editing/graph/DeleteItems.h"
#include "editing/graph/NodeLookup.h"
#include "handlers/events/ThemePropagation.h"
#include "foundation/shared/Identifiers.h"

namespace page_events
{
// Re-homes every entry of a link under a new source ("Connection Change"),
// then gives the link and its target the source's theme and the driven
// property of the handle ("Theme Change").
void onUpdateModConnection(EventContext& context, const juce::var& payload)
{
    StructuralChangeScope guard(context);
    context.beginNamedTransaction("Connection Change");

    auto source = context.findMacro(readText(payload, "macroId"));
    if (!source.isValid())
        return;
    const auto sourceTheme = source[IDs::theme];

    const auto macros = context.group(IDs::Macros);
    const auto controlId = readText(payload, "controlId");
    auto link = findControlById(macros, controlId);
    const auto entries = collectNodesWithId(macros, controlId);

    for (auto entry : entries)
    {
        auto parent = entry.getParent();
        if (parent.isValid())
            parent.removeChild(entry, &context.undoManager);
    }

    if (link.isValid())
    {
        const auto params = context.group(IDs::Params);
        for (auto entry : entries)
        {
            // The source's theme and the slot shown go on with undo before
            // the entry joins it: an entry new to a parent takes both without
            // undo, which the undo of this step would have kept.
            entry.setProperty(IDs::theme, sourceTheme, &context.undoManager);
            entry.setProperty(IDs::selected_slot, context.root[IDs::selected_slot],
                              &context.undoManager);
            source.appendChild(entry, &context.undoManager);
            auto knob = params.getChildWithName(entry.getType());
            if (knob.isValid())
                knob.setProperty(IDs::theme, source[IDs::theme], &context.undoManager);
        }
    }

    link.setProperty(IDs::theme, sourceTheme, &context.undoManager);
    applyThemeToLinked(context, link);

    if (auto* object = payload.getDynamicObject();
        object != nullptr && object->hasProperty("targetHandle"))
        if (const auto destProp = handleToDestProp(readText(payload, "targetHandle")))
            link.setProperty(IDs::destProp, destProp->toString(), &context.undoManager);

    context.fullRefresh("updateModConnection");
}

void onUpdateKnobConnection(EventContext& context, const juce::var& payload)
{
    auto graph = graphEditContextOf(context);
    updateKnobConnection(graph, payload);
}

void onRequestDeleteItems(EventContext& context, const juce::var& payload)
{
    auto graph = graphEditContextOf(context);
    requestDeleteItems(graph, payload);
}
} // namespace page_events
