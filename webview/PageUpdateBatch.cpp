#include "webview/PageUpdateBatch.h"

#include "webview/PageScript.h"
#include "webview/WebView.h"

namespace
{
template <typename Value> juce::var objectOf(const juce::HashMap<juce::String, Value>& map)
{
    auto* object = new juce::DynamicObject();
    for (auto it = map.begin(); it != map.end(); ++it)
        object->setProperty(it.getKey(), juce::var(it.getValue()));
    return juce::var(object);
}

// Adds the map's entries under `key` and empties it; an empty map adds nothing.
template <typename Value>
void moveSection(juce::DynamicObject& target, const juce::Identifier& key,
                 juce::HashMap<juce::String, Value>& map)
{
    if (map.size() == 0)
        return;
    target.setProperty(key, objectOf(map));
    map.clear();
}
} // namespace

void PageUpdateBatch::clearMaps()
{
    values.clear();
    displayValues.clear();
    modDepths.clear();
    modulatedDisplayValues.clear();
    modArcs.clear();
}

juce::var PageUpdateBatch::takeBatchObject()
{
    auto batch = objectOf(values);
    auto& object = *batch.getDynamicObject();
    moveSection(object, "__displayValues__", displayValues);
    moveSection(object, "__modDepths__", modDepths);
    moveSection(object, "__modulatedDisplayValues__", modulatedDisplayValues);
    moveSection(object, "__modArcs__", modArcs);
    values.clear();
    return batch;
}

void PageUpdateBatch::flushPageUpdates()
{
    if (webView == nullptr)
    {
        clearMaps();
        positionsDirty = false;
        return;
    }

    if (values.size() > 0 || modArcs.size() > 0)
    {
        const auto json = juce::JSON::toString(takeBatchObject(), true);
        evaluateInPage(webView, "window.handleReaperParamChangeBatch && "
                                "window.handleReaperParamChangeBatch(" +
                                    scriptStringLiteral(json) + ")");
    }

    if (positionsDirty)
        evaluateInPage(webView, "window.__LFO_POSITIONS__ = " + juce::JSON::toString(lfoPositions));

    positionsDirty = false;
}

void evaluateInPage(const WebViewRef& webView, const juce::String& script)
{
    if (auto* view = webView.getComponent())
        view->evaluateScript(script);
}

bool isApplyingPageChange(const WebViewRef& webView)
{
    const auto* view = webView.getComponent();
    return view != nullptr && view->structuralChangeGuard;
}
