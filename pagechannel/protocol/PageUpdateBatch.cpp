#include "pagechannel/protocol/PageUpdateBatch.h"

#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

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

// Adds the queued nodes' `field` as an object under `key`; nothing when no
// node has it. Returns whether the batch object has any member now.
template <typename Value, typename Node>
bool appendSection(std::string& out, std::string_view key, const std::vector<Node*>& queue,
                   std::optional<Value> PageUpdateBatch::Pending::*field, bool hasEntries)
{
    bool opened = false;
    for (const auto* node : queue)
    {
        const auto& value = node->pending.*field;
        if (!value)
            continue;
        if (!std::exchange(opened, true))
        {
            if (hasEntries)
                out += ',';
            if (!key.empty())
            {
                out += '"';
                out += key;
                out += "\":{";
            }
        }
        else
            out += ',';
        json_text::appendString(out, node->id);
        out += ':';
        appendValue(out, *value);
    }
    if (opened && !key.empty())
        out += '}';
    return hasEntries || opened;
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
void appendDeltaSection(std::string& out, std::string_view key, const std::string& members)
{
    if (members.empty())
        return;
    out += ",\"";
    out += key;
    out += "\":{";
    out += members;
    out += '}';
}

} // namespace

PageUpdateBatch::Pending& PageUpdateBatch::pendingFor(const juce::String& id)
{
    auto& slot = nodes[id];
    if (slot == nullptr)
    {
        slot = std::make_unique<Node>();
        slot->id = id;
    }
    if (!std::exchange(slot->queued, true))
        queue.push_back(slot.get());
    return slot->pending;
}

const PageUpdateBatch::Node* PageUpdateBatch::queuedNode(const juce::String& id) const
{
    const auto found = nodes.find(id);
    return found != nodes.end() && found->second->queued ? found->second.get() : nullptr;
}

PageUpdateBatch::Fields PageUpdateBatch::fieldsOf(const Pending& pending)
{
    Fields fields;
    if (pending.value)
    {
        fields.value = &*pending.value;
        if (pending.displayText)
            fields.displayText = &*pending.displayText;
    }
    if (pending.depth)
    {
        fields.depth = &*pending.depth;
        if (pending.modulatedText)
            fields.modulatedText = &*pending.modulatedText;
        if (pending.arcs)
            fields.arcs = &*pending.arcs;
    }
    return fields;
}

// The nodes whose picture the page takes from this batch: those with a
// value, then those with a depth alone.
template <typename Visit> void PageUpdateBatch::forEachStatedNode(Visit&& visit)
{
    for (auto* node : queue)
        if (node->pending.value)
            visit(*node, fieldsOf(node->pending));
    for (auto* node : queue)
        if (!node->pending.value && node->pending.depth)
            visit(*node, fieldsOf(node->pending));
}

// What the page holds for the node after a full batch with these fields: a
// value, its display text when there is one, and the depth with its
// modulated text and arcs, all gone when a value comes without a depth.
void PageUpdateBatch::remember(Node& node, const Fields& fields)
{
    auto& was = node.sent;
    if (!node.known)
    {
        was = Sent();
        node.known = true;
    }
    if (fields.value != nullptr)
    {
        was.value = *fields.value;
        was.hasValue = true;
    }
    if (fields.displayText != nullptr)
    {
        was.displayText = *fields.displayText;
        was.hasDisplayText = true;
    }
    if (fields.depth == nullptr && fields.value == nullptr)
        return;
    was.hasDepth = fields.depth != nullptr;
    was.depth = fields.depth != nullptr ? *fields.depth : 0.0;
    was.hasModulatedText = fields.modulatedText != nullptr;
    was.modulatedText = fields.modulatedText != nullptr ? *fields.modulatedText : juce::String();
    if (fields.arcs == nullptr)
    {
        was.hasArcs = false;
        was.arcs = juce::var();
        was.arcsJson.clear();
    }
    else if (!was.hasArcs || fields.arcs->getArray() != was.arcs.getArray())
    {
        was.hasArcs = true;
        was.arcs = *fields.arcs;
        was.arcsJson.clear();
        if (arcsScratch.empty())
            json_text::appendVar(was.arcsJson, was.arcs);
        else
            was.arcsJson = arcsScratch;
    }
}

// The node's fields that differ from what the page holds, into the delta
// sections; a node the page was never sent gets every field, with null for
// what it lacks.
void PageUpdateBatch::addChanges(Node& node, const Fields& fields)
{
    const bool before = node.known;
    const Sent& was = node.sent;
    const auto& id = node.id;

    if (fields.value != nullptr && (!before || !was.hasValue || was.value != *fields.value))
        appendMember(delta.values, id,
                     [&](std::string& out) { json_text::appendNumber(out, *fields.value); });
    if (fields.displayText != nullptr &&
        (!before || !was.hasDisplayText || was.displayText != *fields.displayText))
        appendMember(delta.displayTexts, id,
                     [&](std::string& out) { json_text::appendString(out, *fields.displayText); });

    if (fields.depth == nullptr)
    {
        if (fields.value != nullptr && (!before || was.hasDepth))
            appendMember(delta.depths, id, appendNull);
        arcsScratch.clear();
        remember(node, fields);
        return;
    }
    if (!before || !was.hasDepth || was.depth != *fields.depth)
        appendMember(delta.depths, id,
                     [&](std::string& out) { json_text::appendNumber(out, *fields.depth); });
    // Without a depth the page holds no modulated text and no arcs.
    const bool known = before && was.hasDepth;
    const bool sameModulatedText =
        (fields.modulatedText != nullptr) == was.hasModulatedText &&
        (!was.hasModulatedText || *fields.modulatedText == was.modulatedText);
    if (!known || !sameModulatedText)
        appendMember(delta.modulatedTexts, id,
                     [&](std::string& out)
                     {
                         if (fields.modulatedText != nullptr)
                             json_text::appendString(out, *fields.modulatedText);
                         else
                             appendNull(out);
                     });

    // Arcs kept from the last tick are the same object and need no text.
    const bool hadArcs = known && was.hasArcs;
    bool arcsChanged = !known || hadArcs;
    arcsScratch.clear();
    if (fields.arcs != nullptr)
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
                         if (fields.arcs != nullptr)
                             out += arcsScratch;
                         else
                             appendNull(out);
                     });
    remember(node, fields);
}

void PageUpdateBatch::DeltaText::clear()
{
    values.clear();
    displayTexts.clear();
    depths.clear();
    modulatedTexts.clear();
    arcs.clear();
}

bool PageUpdateBatch::DeltaText::empty() const
{
    return values.empty() && displayTexts.empty() && depths.empty() && modulatedTexts.empty() &&
           arcs.empty();
}

void PageUpdateBatch::clearPending()
{
    for (auto* node : queue)
    {
        node->pending = Pending();
        node->queued = false;
    }
    queue.clear();
}

bool PageUpdateBatch::anyValueOrArcs() const
{
    for (const auto* node : queue)
        if (node->pending.value || node->pending.arcs)
            return true;
    return false;
}

// The values first, then one object per non-empty section.
void PageUpdateBatch::writeBatchJson()
{
    batchJson.clear();
    batchJson += '{';
    auto hasEntries = appendSection(batchJson, {}, queue, &Pending::value, false);
    hasEntries =
        appendSection(batchJson, "__displayValues__", queue, &Pending::displayText, hasEntries);
    hasEntries = appendSection(batchJson, "__modDepths__", queue, &Pending::depth, hasEntries);
    hasEntries = appendSection(batchJson, "__modulatedDisplayValues__", queue,
                               &Pending::modulatedText, hasEntries);
    appendSection(batchJson, "__modArcs__", queue, &Pending::arcs, hasEntries);
    batchJson += '}';
}

// Only the fields that differ from what the page holds; false when nothing
// does.
bool PageUpdateBatch::writeDeltaJson()
{
    delta.clear();
    forEachStatedNode([this](Node& node, const Fields& fields) { addChanges(node, fields); });

    batchJson.assign("{\"__delta__\":true");
    if (!delta.values.empty())
        batchJson.append(",").append(delta.values);
    appendDeltaSection(batchJson, "__displayValues__", delta.displayTexts);
    appendDeltaSection(batchJson, "__modDepths__", delta.depths);
    appendDeltaSection(batchJson, "__modulatedDisplayValues__", delta.modulatedTexts);
    appendDeltaSection(batchJson, "__modArcs__", delta.arcs);
    batchJson += '}';
    return !delta.empty();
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
        clearPending();
        positionsDirty = false;
        return;
    }

    if (anyValueOrArcs())
    {
        bool changed = true;
        if (std::exchange(sendFull, false))
        {
            arcsScratch.clear();
            forEachStatedNode([this](Node& node, const Fields& fields) { remember(node, fields); });
            writeBatchJson();
        }
        else
            changed = writeDeltaJson();
        clearPending();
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

// Records of nodes that are not queued go with what they knew.
void PageUpdateBatch::sendEverythingNext()
{
    for (auto it = nodes.begin(); it != nodes.end();)
    {
        if (!it->second->queued)
            it = nodes.erase(it);
        else
        {
            it->second->known = false;
            ++it;
        }
    }
    sentPositions.clear();
    sendFull = true;
}

void PageUpdateBatch::sendInFullNext(const juce::String& id)
{
    if (const auto found = nodes.find(id); found != nodes.end())
        found->second->known = false;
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
