#include "editing/graph/Connections.h"
#include "modulation/undo/OutsideEdits.h"

#include "extension/instance/Extension.h"
#include "editing/graph/ControlNode.h"
#include "editing/graph/NodeLookup.h"
#include "editing/graph/NodeOverlaps.h"
#include "editing/graph/NodePlacement.h"
#include "foundation/shared/Identifiers.h"

#include <utility>

namespace
{
// A connection's target: a knob, or else a node under "Macros".
juce::ValueTree targetNode(const juce::ValueTree& root, const juce::String& id)
{
    const auto knob = root.getChildWithName(IDs::Params).getChildWithProperty(IDs::id, id);
    if (knob.isValid())
        return knob;
    return root.getChildWithName(IDs::Macros).getChildWithProperty(IDs::id, id);
}

// The link's first entry already points at the target and drives what the
// handle asks for (or nothing at all).
bool alreadyConnected(const juce::ValueTree& first, const juce::ValueTree& target,
                      const std::optional<juce::Identifier>& driven)
{
    if (first.getType() != target.getType())
        return false;
    if (!first.hasProperty(IDs::destProp))
        return true;
    return driven.has_value() && first[IDs::destProp].toString() == driven->toString();
}

void addEntryToward(GraphEditContext& context, juce::ValueTree first, juce::ValueTree target,
                    const std::optional<juce::Identifier>& driven)
{
    auto* undo = &context.undoManager;
    if (!context.extension.suppressNewTransactions)
        OutsideEdits::beginStep(context.undoManager, "Connection Change");

    auto parent = first.getParent();
    if (first.getType() == IDs::UnAssigned)
        parent.removeChild(first, undo);

    juce::ValueTree entry{target.getType()};
    entry.copyPropertiesFrom(first, undo);
    // The offset an entry keeps in an envelope's stage is that stage's (or,
    // on an entry cut from its target, one its stage no longer holds): the
    // new entry's target never took it, and its link puts in its own.
    entry.removeProperty(IDs::StageOffset, nullptr);
    entry.setProperty(IDs::Text, target[IDs::Text].toString(), undo);
    target.setProperty(IDs::theme, entry[IDs::theme].toString(), undo);
    if (driven.has_value())
        entry.setProperty(IDs::destProp, driven->toString(), undo);
    // The source's theme and the slot shown go on with undo before the entry
    // joins it: an entry new to a source takes both without undo (one new to
    // "Macros" the slot only), which a redo of this step would not give back
    // (it gave the copied theme).
    if (parent.getParent() == context.root.getChildWithName(IDs::Macros))
        entry.setProperty(IDs::theme, parent[IDs::theme], undo);
    entry.setProperty(IDs::selected_slot, context.root[IDs::selected_slot], undo);
    parent.appendChild(entry, undo);
}
} // namespace

std::optional<juce::Identifier> handleToDestProp(const juce::String& targetHandle)
{
    static const std::pair<const char*, juce::Identifier> handles[] = {
        {"env-delay", IDs::envDelay},     {"env-attack", IDs::envAttack},
        {"env-hold", IDs::envHold},       {"env-decay", IDs::envDecay},
        {"env-sustain", IDs::envSustain}, {"env-release", IDs::envRelease},
        {"morph", IDs::morphValue},       {"input", IDs::freeRate},
    };
    for (const auto& [handle, property] : handles)
        if (targetHandle == handle)
            return property;
    return std::nullopt;
}

void updateKnobConnection(GraphEditContext& context, const juce::var& payload)
{
    const juce::ScopedValueSetter<bool> guard(context.structuralChangeGuard, true);
    const auto target = targetNode(context.root, payload["knobId"].toString());
    if (!target.isValid())
        return;

    const auto macros = context.root.getChildWithName(IDs::Macros);
    const auto first = findControlById(macros, payload["controlId"].toString());
    const auto driven = handleToDestProp(payload["targetHandle"].toString());
    if (first.isValid())
    {
        if (alreadyConnected(first, target, driven))
            return;
        addEntryToward(context, first, target, driven);
    }
    context.fullRefresh("updateKnobConnection");
}

void directKnobConnection(GraphEditContext& context, const juce::var& payload)
{
    auto& extension = context.extension;
    auto* undo = &context.undoManager;
    if (!extension.suppressNewTransactions)
        OutsideEdits::beginStep(context.undoManager);
    // Cleared, not restored, when done: the connection always ends the
    // structural change it belongs to.
    context.structuralChangeGuard = true;

    const auto macros = context.root.getChildWithName(IDs::Macros);
    auto source = macros.getChildWithProperty(IDs::id, payload["sourceId"].toString());
    auto target = targetNode(context.root, payload["targetId"].toString());
    if (!source.isValid() || !target.isValid())
    {
        context.structuralChangeGuard = false;
        return;
    }

    const int tx = canvasProperty(target, IDs::X);
    const int ty = canvasProperty(target, IDs::Y);
    auto entry =
        createControlNode(extension, target.getType(), "Control", tx - nodeFootprintSize, ty);
    if (target[IDs::ParentComment].toString().isNotEmpty())
        entry.setProperty(IDs::ParentComment, target[IDs::ParentComment], nullptr);
    if (target.getType().toString().startsWith("LFO") && payload.hasProperty("targetHandle"))
    {
        if (const auto driven = handleToDestProp(payload["targetHandle"].toString()))
        {
            entry.setProperty(IDs::destProp, driven->toString(), undo);
            if (*driven == IDs::freeRate)
                setNodePositionSnapped(entry, tx, ty + nodeFootprintSize, nullptr);
        }
    }
    source.appendChild(entry, undo);
    // Its place may be taken (by the source itself, for one, or by a node in
    // a comment box): it goes to the free place nearest to it. A link in a
    // comment box stays in the box.
    moveToNearestFreePlace(context.root, {entry}, {}, context.root[IDs::selected_slot].toString(),
                           undo);
    {
        const juce::ScopedValueSetter<bool> batch(context.batchInProgress, true);
        entry.setProperty(IDs::theme, source[IDs::theme], undo);
        target.setProperty(IDs::theme, source[IDs::theme], undo);
    }

    context.structuralChangeGuard = false;
    context.fullRefresh("directKnobConnection");
}
