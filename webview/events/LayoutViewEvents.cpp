#include "webview/events/LayoutViewEvents.h"

#include "extension/instance/Extension.h"
#include "graph/NodeLookup.h"
#include "graph/NodePlacement.h"
#include "plugin/host/Launcher.h"
#include "plugin/host/ReaperApi.h"
#include "plugin/shared/Identifiers.h"
#include "webview/protocol/JsonText.h"
#include "webview/protocol/PageScript.h"

#include <algorithm>
#include <vector>

namespace page_events
{
namespace
{
constexpr int playStopCommand = 40044;
constexpr int alignStep = 20;
constexpr int alignGap = 20;

// One node of an alignment, as the page measured it.
struct AlignRecord
{
    juce::String id;
    juce::String type;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Down to a multiple of the alignment step, truncating toward zero.
int toStep(int value)
{
    return value / alignStep * alignStep;
}

// Each record after the first, in order, starts at least one gap after the
// end of the one before it, along the axis `position` / `extent` name.
void spaceOut(std::vector<AlignRecord>& records, int AlignRecord::*position,
              int AlignRecord::*extent)
{
    for (size_t i = 1; i < records.size(); ++i)
    {
        const auto& previous = records[i - 1];
        const int limit = previous.*position + previous.*extent + alignGap;
        if (records[i].*position < limit)
            records[i].*position = toStep(limit);
    }
}

void sortBy(std::vector<AlignRecord>& records, int AlignRecord::*position)
{
    std::stable_sort(records.begin(), records.end(),
                     [position](const auto& a, const auto& b)
                     { return a.*position < b.*position; });
}

void align(std::vector<AlignRecord>& records, const juce::String& direction)
{
    if (direction == "left")
    {
        int m = records.front().x;
        for (const auto& r : records)
            m = std::min(m, r.x);
        for (auto& r : records)
            r.x = toStep(m);
        sortBy(records, &AlignRecord::y);
        spaceOut(records, &AlignRecord::y, &AlignRecord::height);
    }
    else if (direction == "right")
    {
        int m = records.front().x + records.front().width;
        for (const auto& r : records)
            m = std::max(m, r.x + r.width);
        for (auto& r : records)
            r.x = toStep(m - r.width);
        sortBy(records, &AlignRecord::y);
        spaceOut(records, &AlignRecord::y, &AlignRecord::height);
    }
    else if (direction == "top")
    {
        int m = records.front().y;
        for (const auto& r : records)
            m = std::min(m, r.y);
        for (auto& r : records)
            r.y = toStep(m);
        sortBy(records, &AlignRecord::x);
        spaceOut(records, &AlignRecord::x, &AlignRecord::width);
    }
    else if (direction == "bottom")
    {
        int m = records.front().y + records.front().height;
        for (const auto& r : records)
            m = std::max(m, r.y + r.height);
        for (auto& r : records)
            r.y = toStep(m - r.height);
        sortBy(records, &AlignRecord::x);
        spaceOut(records, &AlignRecord::x, &AlignRecord::width);
    }
}

juce::ValueTree nodeOfRecord(EventContext& context, const AlignRecord& record)
{
    if (record.type == "knob")
        return context.findParam(record.id);
    if (record.type == "macro" || record.type == "lfoDrawer")
        return context.findMacro(record.id);
    if (record.type == "control")
        return findControlById(context.group(IDs::Macros), record.id);
    if (record.type == "comment")
        return context.findComment(record.id);
    return {};
}

int intOr(const juce::ValueTree& node, const juce::Identifier& property, int absent)
{
    return node.hasProperty(property) ? static_cast<int>(node[property]) : absent;
}

// The knob's REAPER target as the hover panel shows it: keys in a fixed order.
juce::String knobInfoJson(EventContext& context, const juce::String& knobId, bool hovering)
{
    std::string json = "{\"knobId\":";
    json_text::appendString(json, knobId);
    json += hovering ? ",\"hovering\":true" : ",\"hovering\":false";

    const auto knob = context.findParam(knobId);
    if (hovering && knob.isValid())
    {
        const int track = intOr(knob, IDs::Track, -1);
        const bool isMaster =
            ReaperApi::bound(ReaperApi::CountTracks) && track == ReaperApi::CountTracks(nullptr);
        json += ",\"Name\":";
        json_text::appendString(json, knob[IDs::Name].toString());
        json += ",\"Text\":";
        json_text::appendString(json, knob[IDs::Text].toString());
        json += ",\"Track\":" + std::to_string(track);
        json += ",\"TrackName\":";
        json_text::appendString(json, isMaster ? juce::String("Master")
                                               : "Track " + juce::String(track + 1));
        json += ",\"FX\":" + std::to_string(intOr(knob, IDs::FX, -1));
        json += ",\"Param\":" + std::to_string(intOr(knob, IDs::Param, -1));
    }
    json += '}';
    return juce::String::fromUTF8(json.data(), static_cast<int>(json.size()));
}
} // namespace

// The space bar outside the page's text fields is REAPER's play/stop.
void onForwardKeyToReaper(EventContext&, const juce::var& payload)
{
    if (readText(payload, "key") == "Space" && ReaperApi::bound(ReaperApi::Main_OnCommand))
        ReaperApi::Main_OnCommand(playStopCommand, 0);
}

// Joins the step in progress (none is begun), so undoing that step also
// brings the flag back.
void onToggleEdgesOnTop(EventContext& context, const juce::var& payload)
{
    context.root.setProperty(IDs::edgesOnTop, readBool(payload, "visible"), &context.undoManager);
}

void onToggleModTable(EventContext& context, const juce::var& payload)
{
    context.root.setProperty(IDs::showModTable, readBool(payload, "visible"), nullptr);
    context.fullRefresh("toggleModTable");
}

void onToggleSlotSidebar(EventContext& context, const juce::var& payload)
{
    context.beginUnnamedTransaction();
    context.root.setProperty(IDs::showSlotTable, readBool(payload, "visible"),
                             &context.undoManager);
    context.fullRefresh("toggleSlotSidebar");
}

void onToggleInfoMode(EventContext& context, const juce::var&)
{
    const bool shown = static_cast<bool>(context.root[IDs::showInfoMode]);
    context.root.setProperty(IDs::showInfoMode, !shown, nullptr);
    context.fullRefresh("toggleInfoMode");
}

// Answers the page's hover with the knob's target; nothing is written.
void onKnobInfoHover(EventContext& context, const juce::var& payload)
{
    const auto json =
        knobInfoJson(context, readText(payload, "knobId"), readBool(payload, "hovering"));
    context.runInPage(guardedWindowCall("handleKnobInfoHover", json));
}

// Lines the selected nodes up on one edge, in steps of 20, spaces them so
// they do not run into each other, then puts them on the canvas grid; one
// step "Align Nodes" (begun even when nothing moves).
void onAlignNodes(EventContext& context, const juce::var& payload)
{
    context.beginNamedTransaction("Align Nodes");
    const auto* nodes = readValue(payload, "nodes").getArray();
    if (nodes == nullptr || nodes->size() < 2)
        return;

    std::vector<AlignRecord> records;
    for (const auto& element : *nodes)
        records.push_back({readText(element, "id"), readText(element, "type"),
                           readInt(element, "x"), readInt(element, "y"), readInt(element, "width"),
                           readInt(element, "height")});
    align(records, readText(payload, "direction"));

    for (const auto& record : records)
        setNodePositionSnapped(nodeOfRecord(context, record), record.x, record.y,
                               &context.undoManager);
    context.fullRefresh("alignNodes");
}

// Collapses or expands a node (for a link, the entry found first), as one
// unnamed step; the page is told in every case.
void onNodeCollapsedChanged(EventContext& context, const juce::var& payload)
{
    context.beginUnnamedTransaction();
    const auto id = readText(payload, "id");
    const bool collapsed = readBool(payload, "isCollapsed");

    juce::ValueTree node;
    if (id.startsWith("control"))
        node = findControlById(context.group(IDs::Macros), id);
    else if (id.startsWith("knob"))
        node = context.findParam(id);
    else
        node = context.findMacro(id);
    if (node.isValid())
        node.setProperty(IDs::collapsed, collapsed, &context.undoManager);

    context.runInPage("window.dispatchEvent(new CustomEvent('nodeCollapseChanged', { detail: "
                      "{ id: " +
                      scriptStringLiteral(id) + ", isCollapsed: " + (collapsed ? "true" : "false") +
                      " } }));");
}

// Web and mail addresses from the about box and the update notice open with
// the system's handler; anything else is refused (see isOpenableUrl).
void onOpenUrl(EventContext& context, const juce::var& payload)
{
    openUrl(*context.extension.launcher, readText(payload, "url"));
}
} // namespace page_events
