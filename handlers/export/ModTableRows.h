#pragma once

// The rows of the page's modulation table, one per modulation route, made in
// the same pass over "Macros" as the link nodes and edges. Each row's number
// is its position in the table.

#include "handlers/export/ExportContext.h"

// A macro, LFO or envelope as the rows of its links show it.
struct RowSource
{
    juce::String id;
    juce::String type;  // its tree type
    juce::String label; // "Text", or the tree type when that is empty
    juce::String theme;
    double value = 0.0; // "Value", or an LFO's "freeRate" when it has one
    bool isLfo = false;
    // LFOs only: the "mode" and "rate" of its "Props" and its curve points
    // in x order.
    juce::String lfoMode;
    juce::String lfoRate;
    juce::Array<juce::var> lfoAnchors;
};

RowSource rowSourceOf(const juce::ValueTree& node, const juce::String& id);

// A link entry under its source; `entryIndex` is its position among all
// children of the source.
void appendLinkRow(ExportContext& context, const RowSource& source, const juce::ValueTree& entry,
                   int entryIndex);

// A macro, LFO or envelope none of whose link entries was exported.
void appendLoneSourceRow(ExportContext& context, const RowSource& source);

// A link entry standing directly under "Macros".
void appendFreeLinkRow(ExportContext& context, const juce::ValueTree& entry);
