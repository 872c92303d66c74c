#include "extension/pagemessages/LfoPropMessages.h"

#include "extension/instance/Extension.h"
#include "modulation/timerside/TimerSideUpdateSteps.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

namespace
{
void sendLfoProp(Extension& extension, const LfoPropPush& push)
{
    evaluateInPage(extension.pageUpdates.webView, timer_side_update::lfoPropScript(push));
}
} // namespace

void sendMorphValue(Extension& extension, const juce::String& nodeId, double value)
{
    sendLfoProp(extension, {nodeId, "morphValue", value, {}, false});
}

void sendRateDivision(Extension& extension, const juce::String& nodeId,
                      const juce::String& division)
{
    sendLfoProp(extension, {nodeId, "rate", 0.0, division, true});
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
