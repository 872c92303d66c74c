/*
 * Holds what one export collects and answers look-ups for the code that fills it. The constructor
 * indexes knobs and modulators by tree type first, so those look-ups need no further walk of the
 * tree. Nodes and edges are then appended through id checks that drop repeats. Each node's
 * position is kept by its id, which lets a caller find a record already added and change its
 * object in place.
 */
#include "handlers/export/ExportContext.h"

#include "handlers/export/DocumentKeys.h"

#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

namespace
{
juce::String typeKey(const juce::Identifier& type)
{
    return type.toString();
}

bool isMacroOrLfoId(const juce::String& id)
{
    return id.startsWithIgnoreCase("macro") || id.startsWithIgnoreCase("lfo");
}

// A macro's "Value", or the "freeRate" of an LFO's first "Props"; 0.5 when
// the property is missing.
double indexedValue(const juce::ValueTree& node, bool isLfo)
{
    if (!isLfo)
        return node.getProperty(IDs::Value, 0.5);
    // Without a "Props" child this is an invalid tree, which answers with the same 0.5.
    return node.getChildWithName(IDs::Props).getProperty(IDs::freeRate, 0.5);
}

juce::String idOfNode(const juce::var& object)
{
    if (auto* dynamic = object.getDynamicObject())
        return dynamic->getProperty(doc_key::id).toString();
    return {};
}
} // namespace

juce::DynamicObject::Ptr newJsonObject()
{
    return new juce::DynamicObject();
}

juce::String nodeLabel(const juce::ValueTree& node)
{
    const auto text = node[IDs::Text].toString();
    return text.isNotEmpty() ? text : node.getType().toString();
}

juce::ValueTree firstChildWithId(const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child[IDs::id].toString() == id)
            return child;
    return {};
}

// Keeps a reference to `in`, so the caller's ExportInputs must outlive the context.
ExportContext::ExportContext(const ExportInputs& in)
    : inputs(in), comments(in.root.getChildWithName(IDs::Comments)),
      slots(in.root.getChildWithName(IDs::Slots)),
      selectedSlotId(in.root[IDs::selected_slot].toString()), theme(in.root[IDs::theme].toString())
{
    // Needs slots and selectedSlotId, both set in the initializer list. If no slot matches, the
    // invalid tree yields an empty string.
    slotAutomation = firstChildWithId(slots, selectedSlotId)[IDs::Automation].toString();
    indexKnobs();
    indexModulators();
}

// Takes knobs of every slot, without asking inSelectedSlot. When two share a tree type the later
// one replaces the earlier in knobByType, while both ids stay in knobIds.
void ExportContext::indexKnobs()
{
    for (const auto& knob : inputs.params)
    {
        const auto id = knob[IDs::id].toString();
        if (id.isEmpty())
            continue;
        knobByType[typeKey(knob.getType())] = {id, knob.getProperty(IDs::BaseValue, 0.5),
                                               knob[IDs::theme].toString(), nodeLabel(knob)};
        knobIds.insert(id);
    }
}

void ExportContext::indexModulators()
{
    for (const auto& node : inputs.macros)
    {
        const auto id = node[IDs::id].toString();
        // A prefix test that ignores case, so "LFO2" passes; a node with any other id enters
        // neither index.
        if (id.isEmpty() || !isMacroOrLfoId(id))
            continue;
        const bool isLfo = id.startsWithIgnoreCase("lfo");
        modByType[typeKey(node.getType())] = {id, indexedValue(node, isLfo),
                                              node[IDs::theme].toString(), isLfo, nodeLabel(node)};
        modIds.insert(id);
    }
}

bool ExportContext::inSelectedSlot(const juce::ValueTree& node) const
{
    const auto slot = node[IDs::selected_slot].toString();
    return slot.isEmpty() || slot == selectedSlotId;
}

void ExportContext::addNode(const juce::var& node)
{
    // emplace keeps the first entry, so a repeated id adds nothing. The size before the add is the
    // new node's position, which holds only while nodes is appended to here and never reordered or
    // shortened.
    if (nodeIndexById.emplace(idOfNode(node), nodes.size()).second)
        nodes.add(node);
}

void ExportContext::addEdge(const juce::var& edge)
{
    if (edgeIds.insert(idOfNode(edge)).second)
        edges.add(edge);
}

juce::DynamicObject* ExportContext::nodeWithId(const juce::String& id) const
{
    const auto found = nodeIndexById.find(id);
    return found == nodeIndexById.end() ? nullptr
                                        : nodes.getReference(found->second).getDynamicObject();
}

// The object is shared with the record in nodes, so a change made through it reaches the export.
juce::DynamicObject* ExportContext::nodeDataWithId(const juce::String& id) const
{
    auto* node = nodeWithId(id);
    return node == nullptr ? nullptr : node->getProperty(doc_key::data).getDynamicObject();
}

// The pointer leads into the index, which only the constructor fills, so it holds for the life of
// the context.
const IndexedKnob* ExportContext::knobOfType(const juce::Identifier& type) const
{
    const auto found = knobByType.find(typeKey(type));
    return found == knobByType.end() ? nullptr : &found->second;
}

const IndexedModulator* ExportContext::modulatorOfType(const juce::Identifier& type) const
{
    const auto found = modByType.find(typeKey(type));
    return found == modByType.end() ? nullptr : &found->second;
}

juce::String ExportContext::modulatorIdOfType(const juce::Identifier& type) const
{
    const auto* modulator = modulatorOfType(type);
    return modulator == nullptr ? juce::String() : modulator->id;
}

MediaTrack* ExportContext::trackOfKnob(int index)
{
    // Asked once per context. A -1 records that REAPER cannot count, and then the test below
    // matches no index but -1.
    if (trackCount == -2)
        trackCount = ReaperApi::CountTracks ? ReaperApi::CountTracks(nullptr) : -1;
    // With 3 tracks, 0 to 2 are ordinary tracks, while 3 and -1 both give the master.
    if (index == -1 || index == trackCount)
        return ReaperApi::GetMasterTrack ? ReaperApi::GetMasterTrack(nullptr) : nullptr;
    return ReaperApi::GetTrack ? ReaperApi::GetTrack(nullptr, index) : nullptr;
}

std::vector<char>& ExportContext::chunkBuffer()
{
    return chunk;
}
