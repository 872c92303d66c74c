#include "webview/protocol/PageUpdateBatch.h"

#include "webview/protocol/JsonText.h"
#include "webview/protocol/PageScript.h"
#include "webview/host/WebView.h"

#include <string_view>
#include <utility>

namespace
{
// The batch is written as JSON text directly: every knob is sent on every
// tick, and building var objects for it cost more than the rest of the tick.
void appendValue(std::string& out, double value)
{
    json_text::appendNumber(out, value);
}

void appendValue(std::string& out, const juce::String& text)
{
    json_text::appendString(out, text);
}

void appendValue(std::string& out, const juce::var& value)
{
    json_text::appendVar(out, value);
}

// Appends the map's entries as "key":value pairs, each after a comma but the
// first of the object; returns whether the object has any entry now.
template <typename Value>
bool appendMembers(std::string& out, const juce::HashMap<juce::String, Value>& map, bool hasEntries)
{
    for (auto it = map.begin(); it != map.end(); ++it)
    {
        if (std::exchange(hasEntries, true))
            out += ',';
        json_text::appendString(out, it.getKey());
        out += ':';
        appendValue(out, it.getValue());
    }
    return hasEntries;
}

// Adds the map's entries as an object under `key` and empties it; an empty
// map adds nothing.
template <typename Value>
bool moveSection(std::string& out, std::string_view key, juce::HashMap<juce::String, Value>& map,
                 bool hasEntries)
{
    if (map.size() == 0)
        return hasEntries;
    if (hasEntries)
        out += ',';
    out += '"';
    out += key;
    out += "\":{";
    appendMembers(out, map, false);
    out += '}';
    map.clear();
    return true;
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

// The values first, then one object per non-empty section; every map is
// emptied.
void PageUpdateBatch::writeBatchJson()
{
    batchJson.clear();
    batchJson += '{';
    auto hasEntries = appendMembers(batchJson, values, false);
    hasEntries = moveSection(batchJson, "__displayValues__", displayValues, hasEntries);
    hasEntries = moveSection(batchJson, "__modDepths__", modDepths, hasEntries);
    hasEntries =
        moveSection(batchJson, "__modulatedDisplayValues__", modulatedDisplayValues, hasEntries);
    moveSection(batchJson, "__modArcs__", modArcs, hasEntries);
    batchJson += '}';
    values.clear();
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
        writeBatchJson();
        batchScript.assign("window.handleReaperParamChangeBatch && "
                           "window.handleReaperParamChangeBatch(");
        appendScriptStringLiteral(batchScript, batchJson);
        batchScript += ')';
        evaluateInPage(webView,
                       juce::String::fromUTF8(batchScript.data(), (int)batchScript.size()));
    }

    if (positionsDirty)
        evaluateInPage(webView, "window.__LFO_POSITIONS__ = " + json_text::toString(lfoPositions));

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
