/*
 * Builds scripts that fire a CustomEvent on the page's window. The public functions write the
 * members of the detail object as JavaScript source, and dispatch wraps them with the event name.
 */
#include "pagechannel/protocol/MidiLearnMessages.h"

#include "pagechannel/protocol/PageScript.h"

namespace
{
// `detail` is inserted as source, so callers quote texts with scriptStringLiteral and leave
// numbers bare. `event` is inserted without escaping and must be a plain name.
juce::String dispatch(const juce::String& event, const juce::String& detail)
{
    return "window.dispatchEvent(new CustomEvent('" + event + "', { detail: { " + detail +
           " } }));";
}
} // namespace

juce::String midiNoteDetectedScript(const juce::String& nodeId, const juce::String& field, int note,
                                    int low, int high)
{
    return dispatch("midiNoteDetected",
                    "nodeId: " + scriptStringLiteral(nodeId) +
                        ", field: " + scriptStringLiteral(field) + ", note: " + juce::String(note) +
                        ", low: " + juce::String(low) + ", high: " + juce::String(high));
}

juce::String envCcLearnResultScript(const juce::String& nodeId, int stage, int controller)
{
    // The stage goes out under the key paramIdx.
    return dispatch("envCCLearnResult", "nodeId: " + scriptStringLiteral(nodeId) +
                                            ", paramIdx: " + juce::String(stage) +
                                            ", cc: " + juce::String(controller));
}

juce::String morphCcLearnResultScript(const juce::String& nodeId, int controller)
{
    return dispatch("morphCCLearnResult",
                    "nodeId: " + scriptStringLiteral(nodeId) + ", cc: " + juce::String(controller));
}
