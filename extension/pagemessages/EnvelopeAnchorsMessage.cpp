/*
 * Turns an envelope's curve points into a JSON array inside a page event script, and runs that
 * script in the page.
 */
#include "extension/pagemessages/EnvelopeAnchorsMessage.h"

#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"
#include "pagechannel/protocol/PageUpdateBatch.h"

#include <cmath>

namespace
{
juce::var jsonNumber(float value)
{
    // JSON has no form for NaN or infinity; an empty var is written as null instead.
    return std::isfinite(value) ? juce::var(static_cast<double>(value)) : juce::var();
}

juce::var anchorsArray(const std::vector<CurveAnchor>& anchors)
{
    juce::Array<juce::var> array;
    for (const auto& anchor : anchors)
    {
        // Reference counted: the var added to the array below takes ownership, so nothing deletes
        // it by hand.
        auto* point = new juce::DynamicObject();
        point->setProperty("x", jsonNumber(anchor.x));
        point->setProperty("y", jsonNumber(anchor.y));
        point->setProperty("tension", jsonNumber(anchor.tension));
        array.add(juce::var(point));
    }
    return array;
}
} // namespace

juce::String envAnchorsScript(const juce::String& nodeId, const std::vector<CurveAnchor>& anchors)
{
    // JSON text is also a valid script array, so the anchors need no quoting, while the id does.
    return "window.dispatchEvent(new CustomEvent('envAnchorsUpdated', { detail: { nodeId: " +
           scriptStringLiteral(nodeId) +
           ", anchors: " + json_text::toString(anchorsArray(anchors)) + " } }));";
}

void sendEnvAnchors(PageUpdateBatch& pageUpdates, const juce::String& nodeId,
                    const std::vector<CurveAnchor>& anchors)
{
    evaluateInPage(pageUpdates.webView, envAnchorsScript(nodeId, anchors));
}
