#include "webview/protocol/PageUpdateBatch.h"

#include "webview/protocol/JsonText.h"
#include "webview/protocol/PageScript.h"
#include "webview/host/WebView.h"

#include <optional>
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

// One "key":value member of a delta section.
template <typename Write>
void appendMember(std::string& out, const juce::String& key, Write&& writeValue)
{
    if (!out.empty())
        out += ',';
    json_text::appendString(out, key);
    out += ':';
    writeValue(out);
}

void appendNull(std::string& out)
{
    out += "null";
}

// Adds a delta section under `key`; nothing for an empty one.
void appendSection(std::string& out, std::string_view key, const std::string& members)
{
    if (members.empty())
        return;
    out += ",\"";
    out += key;
    out += "\":{";
    out += members;
    out += '}';
}

bool sameText(const std::optional<juce::String>& now, bool had, const juce::String& before)
{
    return now.has_value() == had && (!had || *now == before);
}
} // namespace

PageUpdateBatch::Fields PageUpdateBatch::fieldsOf(const juce::String& id) const
{
    Fields fields;
    if (values.contains(id))
    {
        fields.value = values[id];
        if (displayValues.contains(id))
            fields.displayText = displayValues[id];
    }
    if (modDepths.contains(id))
    {
        fields.depth = modDepths[id];
        if (modulatedDisplayValues.contains(id))
            fields.modulatedText = modulatedDisplayValues[id];
        if (modArcs.contains(id))
            fields.arcs = modArcs[id];
    }
    return fields;
}

// What the page holds for the node after a full batch with these fields: a
// value, its display text when there is one, and the depth with its
// modulated text and arcs, all gone when a value comes without a depth.
void PageUpdateBatch::remember(const juce::String& id, const Fields& fields)
{
    auto& node = sent[id];
    if (fields.value)
    {
        node.value = *fields.value;
        node.hasValue = true;
    }
    if (fields.displayText)
    {
        node.displayText = *fields.displayText;
        node.hasDisplayText = true;
    }
    if (!fields.depth && !fields.value)
        return;
    node.hasDepth = fields.depth.has_value();
    node.depth = fields.depth.value_or(0.0);
    node.hasModulatedText = fields.modulatedText.has_value();
    node.modulatedText = fields.modulatedText.value_or(juce::String());
    if (!fields.arcs)
    {
        node.hasArcs = false;
        node.arcs = juce::var();
        node.arcsJson.clear();
    }
    else if (!node.hasArcs || fields.arcs->getArray() != node.arcs.getArray())
    {
        node.hasArcs = true;
        node.arcs = *fields.arcs;
        node.arcsJson.clear();
        if (arcsScratch.empty())
            json_text::appendVar(node.arcsJson, node.arcs);
        else
            node.arcsJson = arcsScratch;
    }
}

// The node's fields that differ from what the page holds, into the delta
// sections; a node the page was never sent gets every field, with null for
// what it lacks.
void PageUpdateBatch::addChanges(const juce::String& id, const Fields& fields, DeltaText& delta)
{
    const auto found = sent.find(id);
    const Sent* before = found != sent.end() ? &found->second : nullptr;
    const Sent none;
    const Sent& was = before != nullptr ? *before : none;

    if (fields.value && (before == nullptr || !was.hasValue || was.value != *fields.value))
        appendMember(delta.values, id,
                     [&](std::string& out) { json_text::appendNumber(out, *fields.value); });
    if (fields.displayText &&
        (before == nullptr || !was.hasDisplayText || was.displayText != *fields.displayText))
        appendMember(delta.displayTexts, id,
                     [&](std::string& out) { json_text::appendString(out, *fields.displayText); });

    if (!fields.depth)
    {
        if (fields.value && (before == nullptr || was.hasDepth))
            appendMember(delta.depths, id, appendNull);
        remember(id, fields);
        return;
    }
    if (before == nullptr || !was.hasDepth || was.depth != *fields.depth)
        appendMember(delta.depths, id,
                     [&](std::string& out) { json_text::appendNumber(out, *fields.depth); });
    // Without a depth the page holds no modulated text and no arcs.
    const bool known = before != nullptr && was.hasDepth;
    if (!known || !sameText(fields.modulatedText, was.hasModulatedText, was.modulatedText))
        appendMember(delta.modulatedTexts, id,
                     [&](std::string& out)
                     {
                         if (fields.modulatedText)
                             json_text::appendString(out, *fields.modulatedText);
                         else
                             appendNull(out);
                     });

    // Arcs kept from the last tick are the same object and need no text.
    const bool hadArcs = known && was.hasArcs;
    bool arcsChanged = !known || hadArcs;
    arcsScratch.clear();
    if (fields.arcs)
    {
        const bool sameObject = hadArcs && fields.arcs->getArray() == was.arcs.getArray();
        if (!sameObject)
            json_text::appendVar(arcsScratch, *fields.arcs);
        arcsChanged = !sameObject && (!hadArcs || arcsScratch != was.arcsJson);
    }
    if (arcsChanged)
        appendMember(delta.arcs, id,
                     [&](std::string& out)
                     {
                         if (fields.arcs)
                             out += arcsScratch;
                         else
                             appendNull(out);
                     });
    remember(id, fields);
}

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

// Only the fields that differ from what the page holds; false when nothing
// does. Every map is emptied.
bool PageUpdateBatch::writeDeltaJson()
{
    DeltaText delta;
    for (auto it = values.begin(); it != values.end(); ++it)
        addChanges(it.getKey(), fieldsOf(it.getKey()), delta);
    for (auto it = modDepths.begin(); it != modDepths.end(); ++it)
        if (!values.contains(it.getKey()))
            addChanges(it.getKey(), fieldsOf(it.getKey()), delta);
    clearMaps();

    batchJson.assign("{\"__delta__\":true");
    if (!delta.values.empty())
        batchJson.append(",").append(delta.values);
    appendSection(batchJson, "__displayValues__", delta.displayTexts);
    appendSection(batchJson, "__modDepths__", delta.depths);
    appendSection(batchJson, "__modulatedDisplayValues__", delta.modulatedTexts);
    appendSection(batchJson, "__modArcs__", delta.arcs);
    batchJson += '}';
    return !(delta.values.empty() && delta.displayTexts.empty() && delta.depths.empty() &&
             delta.modulatedTexts.empty() && delta.arcs.empty());
}

void PageUpdateBatch::flushPageUpdates()
{
    auto* page = webView.getComponent();
    if (page != sentTo)
    {
        sendEverythingNext();
        sentTo = page;
    }
    if (page == nullptr)
    {
        clearMaps();
        positionsDirty = false;
        return;
    }

    if (values.size() > 0 || modArcs.size() > 0)
    {
        bool changed = true;
        if (std::exchange(sendFull, false))
        {
            arcsScratch.clear();
            for (auto it = values.begin(); it != values.end(); ++it)
                remember(it.getKey(), fieldsOf(it.getKey()));
            for (auto it = modDepths.begin(); it != modDepths.end(); ++it)
                if (!values.contains(it.getKey()))
                    remember(it.getKey(), fieldsOf(it.getKey()));
            writeBatchJson();
        }
        else
            changed = writeDeltaJson();
        if (changed)
        {
            batchScript.assign("window.handleReaperParamChangeBatch && "
                               "window.handleReaperParamChangeBatch(");
            appendScriptStringLiteral(batchScript, batchJson);
            batchScript += ')';
            evaluateInPage(webView,
                           juce::String::fromUTF8(batchScript.data(), (int)batchScript.size()));
        }
    }

    // Positions the page already holds are not sent again.
    if (std::exchange(positionsDirty, false))
        if (auto text = json_text::toString(lfoPositions); text != sentPositions)
        {
            evaluateInPage(webView, "window.__LFO_POSITIONS__ = " + text);
            sentPositions = std::move(text);
        }
}

void PageUpdateBatch::sendEverythingNext()
{
    sent.clear();
    sentPositions.clear();
    sendFull = true;
}

void PageUpdateBatch::sendInFullNext(const juce::String& id)
{
    sent.erase(id);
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
