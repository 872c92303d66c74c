#pragma once

// Link nodes and the page's edges: the link entries under a macro, LFO or
// envelope, and the free link entries standing directly under "Macros".

#include "handlers/export/ExportContext.h"

struct RowSource;

// The target handle on an LFO or envelope node that a link driving the
// property `destProp` connects to; empty for a property without one.
juce::String destPropToHandle(const juce::String& destProp);

// A page edge object; its id ends in "-" + the handle unless that is "input".
juce::var makeFlowEdge(const juce::String& source, const juce::String& target,
                       const juce::String& colour, const juce::String& handle);

// The link entries of an exported macro, LFO or envelope node: a link node
// each (the first entry of a link gives its node), the edges in and out, and
// a table row each. Returns how many entries were exported.
int exportLinkEntries(ExportContext& context, const juce::ValueTree& source,
                      const RowSource& rowSource);

// A free link entry whose node was just added: its edges, its link keys in
// the first node with its id, and its table row.
void exportFreeLink(ExportContext& context, const juce::ValueTree& entry);
