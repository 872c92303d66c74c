#pragma once

// The working state of one export of the editor state document: what it
// reads from the instance, the indexes it builds over the state tree before
// any record, and the arrays it fills. Built afresh by every export and gone
// with it. Message thread.

#include "modulation/carriers/ParamLinkJSFX.h"
#include "foundation/shared/Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

struct MediaTrack;

// What the export takes from the instance besides its trees.
struct ExportInputs
{
    juce::ValueTree root;
    juce::ValueTree params; // the instance's handles; either may be invalid
    juce::ValueTree macros;
    juce::String midiLearnMacroId;
    juce::String mappingMacroId; // empty unless mapping mode is on
    const CarrierList* carriers = nullptr;
};

// A knob as the indexes know it, by its tree type.
struct IndexedKnob
{
    juce::String id;
    double value = 0.5; // "BaseValue"
    juce::String theme;
    juce::String label; // "Text", or the tree type when that is empty
};

// A macro, LFO or envelope node as the indexes know it, by its tree type.
struct IndexedModulator
{
    juce::String id;
    double value = 0.5; // a macro's "Value", an LFO's "freeRate"
    juce::String theme;
    bool isLfo = false;
    juce::String label; // "Text", or the tree type when that is empty
};

class ExportContext
{
public:
    explicit ExportContext(const ExportInputs& inputs);

    // Whether a node of a slot takes part: no slot, or the selected one.
    bool inSelectedSlot(const juce::ValueTree& node) const;

    // Adds a node or an edge unless one with its "id" is there already.
    void addNode(const juce::var& node);
    void addEdge(const juce::var& edge);
    // The node with that id and its data object, or null.
    juce::DynamicObject* nodeWithId(const juce::String& id) const;
    juce::DynamicObject* nodeDataWithId(const juce::String& id) const;

    // Index look-ups by tree type; null or empty when the type names none.
    const IndexedKnob* knobOfType(const juce::Identifier& type) const;
    const IndexedModulator* modulatorOfType(const juce::Identifier& type) const;
    juce::String modulatorIdOfType(const juce::Identifier& type) const;
    bool isModulatorId(const juce::String& id) const { return modIds.count(id) != 0; }
    bool isKnobId(const juce::String& id) const { return knobIds.count(id) != 0; }

    // The REAPER track a knob's "Track" index names: -1 and the track count
    // name the master track. Null when there is none or REAPER cannot say.
    MediaTrack* trackOfKnob(int index);

    // A buffer for envelope state chunks, reused across the export (it keeps
    // the size the longest chunk read so far needed).
    std::vector<char>& chunkBuffer();

    const ExportInputs& inputs;
    juce::ValueTree comments;
    juce::ValueTree slots;
    juce::String selectedSlotId;
    juce::String theme;
    juce::String slotAutomation; // the selected slot's "Automation"

    juce::Array<juce::var> nodes;
    juce::Array<juce::var> edges;
    juce::Array<juce::var> rows;
    int rowNumber = 0;

private:
    void indexKnobs();
    void indexModulators();

    std::unordered_map<juce::String, IndexedKnob> knobByType;
    std::unordered_map<juce::String, IndexedModulator> modByType;
    std::unordered_set<juce::String> modIds;
    std::unordered_set<juce::String> knobIds;
    std::unordered_map<juce::String, int> nodeIndexById;
    std::unordered_set<juce::String> edgeIds;
    int trackCount = -2; // not asked yet
    std::vector<char> chunk;
};

// A new, empty object whose keys keep the order they are first set in.
juce::DynamicObject::Ptr newJsonObject();

// The label of a knob, macro, LFO or envelope in the modulation table: its
// "Text", or its tree type when that is empty.
juce::String nodeLabel(const juce::ValueTree& node);

// The first child of `tree` whose "id" reads as `id`, or an invalid tree.
juce::ValueTree firstChildWithId(const juce::ValueTree& tree, const juce::String& id);
