/*
 * Builds the scripts that tell the page about LFO and envelope property values. Morph and rate
 * updates share one push structure, while the echo and the note range have scripts of their own
 * that the caller must run.
 */
#include "extension/pagemessages/LfoPropMessages.h"

#include "modulation/timerside/TimerSideUpdateSteps.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"
#include "pagechannel/protocol/PageUpdateBatch.h"

namespace
{
void sendLfoProp(PageUpdateBatch& pageUpdates, const LfoPropPush& push)
{
    evaluateInPage(pageUpdates.webView, timer_side_update::lfoPropScript(push));
}
} // namespace

void sendMorphValue(PageUpdateBatch& pageUpdates, const juce::String& nodeId, double value)
{
    // The number carries the value here and the text stays empty, with the last field false.
    sendLfoProp(pageUpdates, {nodeId, "morphValue", value, {}, false});
}

void sendRateDivision(PageUpdateBatch& pageUpdates, const juce::String& nodeId,
                      const juce::String& division)
{
    // Here the text carries the value, so the 0.0 only fills the number's place.
    sendLfoProp(pageUpdates, {nodeId, "rate", 0.0, division, true});
}

juce::String lfoPropEchoScript(const juce::var& edit)
{
    return windowCall("handleLfoPropUpdate", json_text::toString(edit));
}

juce::String midiNoteRangeUpdatedScript(const juce::String& nodeId, int low, int high)
{
    return "window.dispatchEvent(new CustomEvent('midiNoteRangeUpdated', { detail: { nodeId: " +
           scriptStringLiteral(nodeId) + ", low: " + juce::String(low) +
           ", high: " + juce::String(high) + " } }));";
}
