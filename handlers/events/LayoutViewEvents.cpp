#include "handlers/events/LayoutViewEvents.h"

#include "extension/instance/Extension.h"
#include "editing/graph/NodeLookup.h"
#include "editing/graph/NodePlacement.h"
#include "foundation/host/Launcher.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/Identifiers.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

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

// One direction of the canvas: a record's start along it and its size.
struct Axis
{
    int AlignRecord::*position;
    int AlignRecord::*extent;
};
constexpr Axis acrossAxis{&AlignRecord::x, &AlignRecord::width};
constexpr Axis downAxis{&AlignRecord::y, &AlignRecord::height};

// Sorted by their start along `axis`, each record after the first starts at
// least one gap after the end of the one before it.
void spaceOut(std::vector<AlignRecord>& records, Axis axis)
{
    std::stable_sort(records.begin(), records.end(),
                     [axis](const auto& a, const auto& b)
                     { return a.*axis.position < b.*axis.position; });
    for (size_t i = 1; i < records.size(); ++i)
    {
        const auto& previous = records[i - 1];
        const int limit = previous.*axis.position + previous.*axis.extent + alignGap;
        if (records[i].*axis.position < limit)
            records[i].*axis.position = toStep(limit);
    }
}

// Every record starts at the smallest start along `axis` ("left", "top"),
// or ends at the largest end ("right", "bottom"); then they are spaced out
// along the other axis.
void alignEdge(std::vector<AlignRecord>& records, Axis axis, bool farEdge, Axis spacing)
{
    const auto start = [axis](const AlignRecord& r) { return r.*axis.position; };
    const auto end = [axis](const AlignRecord& r) { return r.*axis.position + r.*axis.extent; };
    int edge = farEdge ? end(records.front()) : start(records.front());
    for (const auto& r : records)
        edge = farEdge ? std::max(edge, end(r)) : std::min(edge, start(r));
    for (auto& r : records)
        r.*axis.position = toStep(farEdge ? edge - r.*axis.extent : edge);
    spaceOut(records, spacing);
}

void align(std::vector<AlignRecord>& records, const juce::String& direction)
{
    if (direction == "left")
        alignEdge(records, acrossAxis, false, downAxis);
    else if (direction == "right")
        alignEdge(records, acrossAxis, true, downAxis);
    else if (direction == "top")
        alignEdge(records, downAxis, false, acrossAxis);
    else if (direction == "bottom")
        alignEdge(records, downAxis, true, acrossAxis);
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
    if (!numbersAreFiniteInEach(context, readValue(payload, "nodes"), "nodes",
                                {"x", "y", "width", "height"}))
        return;
    context.beginNamedTransaction("Align Nodes");
    const auto* nodes = readValue(payload, "nodes").getArray();
    if (nodes == nullptr || nodes->size() < 2)
        return;

    std::vector<AlignRecord> records;
    for (const auto& element : *nodes)
        records.push_back(
            {readText(element, "id"), readText(element, "type"),
             clampToCanvas(readInt(element, "x")), clampToCanvas(readInt(element, "y")),
             clampToCanvas(readInt(element, "width")), clampToCanvas(readInt(element, "height"))});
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
