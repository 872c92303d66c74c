#pragma once

#include <juce_core/juce_core.h>

class PageUpdateBatch;

// Tells the page's editor one property value of an LFO or envelope through
// handleLfoPropUpdate; nothing while the editor is closed. Nothing on the
// native side changes.

// The morph position, printed with 6 decimals.
void sendMorphValue(PageUpdateBatch& pageUpdates, const juce::String& nodeId, double value);

// A division name for the "rate" property, as text.
void sendRateDivision(PageUpdateBatch& pageUpdates, const juce::String& nodeId,
                      const juce::String& division);

// The answer to a property edit from the editor: its own {nodeId, prop, val}
// handed back to handleLfoPropUpdate, keys in the order received.
juce::String lfoPropEchoScript(const juce::var& edit);

// "midiNoteRangeUpdated": the trigger note range an edit left the node with.
juce::String midiNoteRangeUpdatedScript(const juce::String& nodeId, int low, int high);
