/*
 * Turns the link entries of the "Macros" tree into link nodes, edges and table rows, all collected
 * in the ExportContext. Entries under a macro, LFO or envelope go through exportLinkEntries, which
 * makes their nodes itself; a free entry goes through exportFreeLink, which counts on its caller
 * having added the node. Both paths find the target by the same lookups, draw an edge to a knob or
 * modulator only when the context knows its id, and finish with a table row.
 */
#include "handlers/export/LinkRecords.h"

#include "foundation/shared/Identifiers.h"
#include "handlers/export/DocumentKeys.h"
#include "handlers/export/ModTableRows.h"
#include "handlers/export/NodeRecords.h"

namespace
{
const juce::String intoLink{"#0088ff"};
const juce::String outOfLink{"#ff0055"};
const juce::String inputHandle{"input"};

// The entry's stated "target", else what its tree type names in `index`.
template <typename Lookup> juce::String targetOf(const juce::ValueTree& entry, Lookup&& byType)
{
    // A missing "target" reads as empty text, and only then is the tree type looked up. A stated
    // target is returned as it stands, without a check that anything has that id.
    auto target = entry[IDs::target].toString();
    return target.isNotEmpty() ? target : byType(entry.getType());
}

// For an entry with a stated "target" this and modulatorTargetOf return the same text, so the
// result does not tell which kind of target it is. Callers settle that with isKnobId and
// isModulatorId before they draw an edge.
juce::String knobTargetOf(const ExportContext& context, const juce::ValueTree& entry)
{
    return targetOf(entry,
                    [&](const juce::Identifier& type)
                    {
                        const auto* knob = context.knobOfType(type);
                        return knob == nullptr ? juce::String() : knob->id;
                    });
}

juce::String modulatorTargetOf(const ExportContext& context, const juce::ValueTree& entry)
{
    return targetOf(entry,
                    [&](const juce::Identifier& type) { return context.modulatorIdOfType(type); });
}

// The handle a link's "destProp" picks, "input" when it picks none.
juce::String handleFor(const juce::ValueTree& entry)
{
    // A "destProp" that destPropToHandle does not know gives an empty handle and falls through to
    // "input": "envHold" picks "env-hold", while an unlisted name picks "input".
    if (entry.hasProperty(IDs::destProp))
        if (auto handle = destPropToHandle(entry[IDs::destProp].toString()); handle.isNotEmpty())
            return handle;
    return inputHandle;
}

void addKnobEdge(ExportContext& context, const juce::String& linkId, const juce::String& knob)
{
    // The id check keeps out targets that are not knobs, among them a modulator id that
    // knobTargetOf passed on from a stated "target".
    if (knob.isNotEmpty() && context.isKnobId(knob))
        context.addEdge(makeFlowEdge(linkId, knob, outOfLink, inputHandle));
}

// Edges to the further macro and LFO targets a link entry names through
// its own children; with `byDestProp` the handle follows each one's
// "destProp", otherwise it is "input".
void addFurtherTargetEdges(ExportContext& context, const juce::ValueTree& entry,
                           const juce::String& linkId, bool byDestProp)
{
    // Goes one level down only. The "Props" child holds settings and is no target, so it is
    // skipped before any lookup.
    for (const auto& further : entry)
    {
        if (further.getType() == IDs::Props)
            continue;
        const auto target = modulatorTargetOf(context, further);
        if (target.isNotEmpty() && context.isModulatorId(target))
            context.addEdge(makeFlowEdge(linkId, target, outOfLink,
                                         byDestProp ? handleFor(further) : inputHandle));
    }
}

juce::var linkNodeData(const ExportContext& context, const juce::ValueTree& entry,
                       const juce::String& sourceId, const juce::String& knobTarget)
{
    auto data = newJsonObject();
    data->setProperty(doc_key::macroId, sourceId);
    // This is the text from knobTargetOf, unchecked: for an entry that states a modulator as its
    // "target", that modulator's id stands here.
    data->setProperty(doc_key::knobId, knobTarget);
    data->setProperty(doc_key::rangeMin, (double)entry[IDs::Min]);
    data->setProperty(doc_key::rangeMax, (double)entry[IDs::Max]);
    data->setProperty(doc_key::modDepth, (double)entry[IDs::ModDepth]);
    // A missing skew reads as the middle, 0.5, whereas a missing range end or depth reads as 0.
    data->setProperty(doc_key::skew, (double)entry.getProperty(IDs::Skew, 0.5));
    data->setProperty(doc_key::isBypassed, (bool)entry[IDs::Bypass]);
    data->setProperty(doc_key::isReversed, (bool)entry[IDs::Direction]);
    data->setProperty(doc_key::isBipolar, (bool)entry[IDs::Bipolar]);
    // exportLinkEntries lets no entry with an empty id through, so an empty mappingMacroId,
    // meaning no mapping in progress, matches no link.
    data->setProperty(doc_key::isMapping,
                      entry[IDs::id].toString() == context.inputs.mappingMacroId);
    // Written only when the entry has the property, so that "not stated" stays distinct from
    // false.
    if (entry.hasProperty(IDs::collapsed))
        data->setProperty(doc_key::isCollapsed, (bool)entry[IDs::collapsed]);
    data->setProperty(doc_key::theme, entry[IDs::theme].toString());
    data->setProperty(doc_key::slotId, entry[IDs::selected_slot].toString());
    // The returned var takes its own reference to the object, which therefore outlives the local
    // pointer.
    return data.get();
}
} // namespace

juce::String destPropToHandle(const juce::String& destProp)
{
    // Built once, on the first call, then searched in order by exact, case-sensitive comparison.
    static const std::pair<juce::String, juce::String> handles[] = {
        {"envDelay", "env-delay"}, {"envAttack", "env-attack"},   {"envHold", "env-hold"},
        {"envDecay", "env-decay"}, {"envSustain", "env-sustain"}, {"envRelease", "env-release"},
        {"morphValue", "morph"},   {"freeRate", "input"},
    };
    for (const auto& [property, handle] : handles)
        if (destProp == property)
            return handle;
    return {};
}

juce::var makeFlowEdge(const juce::String& source, const juce::String& target,
                       const juce::String& colour, const juce::String& handle)
{
    // The suffix keeps edges between the same two nodes apart when they end at different handles.
    // From "a" to "b", the handle "env-hold" gives "edge-a-b-env-hold" and "input" gives plain
    // "edge-a-b".
    const auto suffix = handle == inputHandle ? juce::String() : "-" + handle;
    auto style = newJsonObject();
    style->setProperty(doc_key::stroke, colour);
    style->setProperty(doc_key::strokeWidth, 2);

    auto edge = newJsonObject();
    edge->setProperty(doc_key::id, "edge-" + source + "-" + target + suffix);
    edge->setProperty(doc_key::source, source);
    edge->setProperty(doc_key::sourceHandle, "output");
    edge->setProperty(doc_key::target, target);
    edge->setProperty(doc_key::targetHandle, handle);
    edge->setProperty(doc_key::style, style.get());
    return edge.get();
}

int exportLinkEntries(ExportContext& context, const juce::ValueTree& source,
                      const RowSource& rowSource)
{
    const auto& sourceId = rowSource.id;
    int exported = 0;
    // The index counts all children, "Props" and skipped entries included, because appendLinkRow
    // builds the row's id from that position.
    for (int index = 0; index < source.getNumChildren(); ++index)
    {
        const auto entry = source.getChild(index);
        if (entry.getType() == IDs::Props)
            continue;
        const auto linkId = entry[IDs::id].toString();
        // The id becomes the node's id and part of each edge id, so an entry without one cannot be
        // exported. Skipped entries do not count towards the result.
        if (linkId.isEmpty() || !context.inSelectedSlot(entry))
            continue;

        const auto knobTarget = knobTargetOf(context, entry);
        context.addNode(makeFlowNodeOf(context, entry, linkId, "control",
                                       linkNodeData(context, entry, sourceId, knobTarget)));
        context.addEdge(makeFlowEdge(sourceId, linkId, intoLink, inputHandle));
        addKnobEdge(context, linkId, knobTarget);
        const auto modulatorTarget = modulatorTargetOf(context, entry);
        // An entry that leads back to the source it stands under gets no outgoing edge here,
        // though it keeps its node, its incoming edge and its row.
        if (modulatorTarget.isNotEmpty() && modulatorTarget != sourceId &&
            context.isModulatorId(modulatorTarget))
            context.addEdge(makeFlowEdge(linkId, modulatorTarget, outOfLink, handleFor(entry)));
        addFurtherTargetEdges(context, entry, linkId, true);

        ++exported;
        appendLinkRow(context, rowSource, entry, index);
    }
    // Zero tells the caller that no row was made for this source, so that it adds a lone one.
    return exported;
}

// The id is not checked for being empty here; the caller has done so. Modulator edges end at
// "input" even when the entry has a "destProp", unlike those of exportLinkEntries.
void exportFreeLink(ExportContext& context, const juce::ValueTree& entry)
{
    const auto linkId = entry[IDs::id].toString();
    const auto knobTarget = knobTargetOf(context, entry);
    const auto modulatorTarget = modulatorTargetOf(context, entry);
    addKnobEdge(context, linkId, knobTarget);
    if (modulatorTarget.isNotEmpty() && context.isModulatorId(modulatorTarget))
        context.addEdge(makeFlowEdge(linkId, modulatorTarget, outOfLink, inputHandle));
    addFurtherTargetEdges(context, entry, linkId, false);

    // Found by id because the node is already in the context. Its data object is shared with the
    // node, so setting keys here changes the node itself, on top of the common keys. When no such
    // node is found, the edges and the row are still made.
    if (auto* data = context.nodeDataWithId(linkId))
    {
        data->setProperty(doc_key::rangeMin, (double)entry[IDs::Min]);
        data->setProperty(doc_key::rangeMax, (double)entry[IDs::Max]);
        data->setProperty(doc_key::isBypassed, (bool)entry[IDs::Bypass]);
        data->setProperty(doc_key::isReversed, (bool)entry[IDs::Direction]);
        data->setProperty(doc_key::isBipolar, (bool)entry[IDs::Bipolar]);
        data->setProperty(doc_key::skew, (double)entry.getProperty(IDs::Skew, 0.5));
        data->setProperty(doc_key::modDepth, (double)entry[IDs::ModDepth]);
        data->setProperty(doc_key::knobId, knobTarget);
    }
    appendFreeLinkRow(context, entry);
}
