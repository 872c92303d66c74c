#include "webview/protocol/LfoPropMessages.h"

#include "extension/instance/Extension.h"
#include "modulation/timerside/TimerSideUpdateSteps.h"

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
