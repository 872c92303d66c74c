#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PageUpdateBatch;

// The page's notice of one node that native code has just added
// ("handleNodeAdded"), sent at once rather than with the next full export.

// The node as the page's one-line JSON object: "id", "x", "y", "label",
// "theme", then by the id's prefix "type" and its extras: a macro's "value"
// and "color", an LFO or envelope's "anchors" (when it has "Props"), a
// knob's "paramId" and "value". Missing properties read as 0 or "".
juce::String nodeAddedJson(const juce::ValueTree& node);

// The script that hands that object to the page, as a string literal.
juce::String nodeAddedScript(const juce::ValueTree& node);

// Runs the script in the page while the editor is open; nothing otherwise.
void sendNodeAdded(PageUpdateBatch& pageUpdates, const juce::ValueTree& node);
