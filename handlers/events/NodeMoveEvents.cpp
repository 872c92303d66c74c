#include "handlers/events/NodeMoveEvents.h"

#include "extension/tree/LinkEntries.h"
#include "editing/graph/GraphEditContext.h"
#include "editing/graph/NodeOverlaps.h"
#include "editing/graph/NodeParent.h"
#include "editing/graph/NodePlacement.h"
#include "foundation/shared/Identifiers.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"
#include "foundation/shared/TreeValues.h"

#include <string>
#include <vector>

namespace page_events
{
namespace
{
constexpr int nodeHeight = 200;
constexpr int defaultCommentHeight = 200;
constexpr int maxPushes = 50;

juce::String parentOf(const juce::ValueTree& node)
{
    return node[IDs::ParentComment].toString();
}

bool isComment(const juce::String& id)
{
    return id.startsWith("comment");
}

// What a listed id names: a macro, LFO or envelope, every entry of a link, a
// comment box, or a knob.
std::vector<juce::ValueTree> targetsOf(EventContext& context, const juce::String& id)
{
    if (id.startsWith("macro") || id.startsWith("lfo"))
        return {context.findMacro(id)};
    if (id.startsWith("control"))
        return collectNodesWithId(context.group(IDs::Macros), id);
    if (isComment(id))
        return {context.findComment(id)};
    return {context.findParam(id)};
}

// The one node that stands for a listed id: for a link, its first entry.
juce::ValueTree firstTargetOf(EventContext& context, const juce::String& id)
{
    const auto targets = targetsOf(context, id);
    return targets.empty() ? juce::ValueTree() : targets.front();
}

juce::StringArray listedIds(const juce::var& payload)
{
    juce::StringArray ids;
    if (const auto* nodes = readValue(payload, "nodes").getArray())
        for (const auto& element : *nodes)
            ids.add(element.toString());
    return ids;
}

// The nodes of the selected slot that lie outside comment boxes: its macros,
// LFOs and envelopes, their link entries, and its knobs.
std::vector<juce::Rectangle<int>> freeFootprintsOfSlot(EventContext& context)
{
    const auto slotId = context.root[IDs::selected_slot].toString();
    std::vector<juce::Rectangle<int>> footprints;
    for (const auto& source : context.group(IDs::Macros))
    {
        if (source[IDs::selected_slot].toString() != slotId || parentOf(source).isNotEmpty())
            continue;
        footprints.push_back(getNodeFootprint(source));
        for (const auto& entry : source)
            if (entry[IDs::id].toString().startsWith("control") && parentOf(entry).isEmpty())
                footprints.push_back(getNodeFootprint(entry));
    }
    for (const auto& knob : context.group(IDs::Params))
        if (knob[IDs::selected_slot].toString() == slotId && parentOf(knob).isEmpty())
            footprints.push_back(getNodeFootprint(knob));
    return footprints;
}

// Whether `node`, in the box `parent`, overlaps another member of that box.
bool overlapsSibling(EventContext& context, const juce::ValueTree& node, const juce::String& parent)
{
    const auto area = getNodeFootprint(node);
    const auto hits = [&](const juce::ValueTree& other) {
        return other != node && parentOf(other) == parent &&
               area.intersects(getNodeFootprint(other));
    };

    const auto macros = context.group(IDs::Macros);
    for (const auto& source : macros)
        if (hits(source))
            return true;
    for (const auto& source : macros)
        for (const auto& child : source)
            if (hits(child))
                return true;
    for (const auto& knob : context.group(IDs::Params))
        if (hits(knob))
            return true;
    return false;
}

bool overlapsFreeNode(EventContext& context, const juce::ValueTree& node, juce::Point<int> origin)
{
    const auto area = getNodeFootprint(node) + origin;
    for (const auto& other : freeFootprintsOfSlot(context))
        if (area.intersects(other))
            return true;
    return false;
}

// A moved node inside a comment box is pushed down off the nodes it covers,
// and leaves the box when that pushes its bottom edge below the box's.
void settleInsideComment(EventContext& context, const juce::String& id)
{
    auto node = firstTargetOf(context, id);
    if (!node.isValid())
        return;
    const auto parent = parentOf(node);
    if (parent.isEmpty())
        return;
    const auto comment = context.findComment(parent);
    const juce::Point<int> origin =
        comment.isValid()
            ? juce::Point<int>{canvasProperty(comment, IDs::X), canvasProperty(comment, IDs::Y)}
            : juce::Point<int>{};

    for (int pushes = 0; pushes < maxPushes; ++pushes)
    {
        if (!overlapsSibling(context, node, parent) && !overlapsFreeNode(context, node, origin))
            break;
        setNodePositionSnapped(node, canvasProperty(node, IDs::X),
                               canvasProperty(node, IDs::Y) + nodeHeight, &context.undoManager);
    }

    if (!comment.isValid())
        return;
    const int height = canvasProperty(comment, IDs::Height, defaultCommentHeight);
    if (canvasProperty(node, IDs::Y) + nodeHeight <= height)
        return;
    setNodePositionSnapped(node, canvasProperty(node, IDs::X) + origin.x,
                           canvasProperty(node, IDs::Y) + origin.y, &context.undoManager);
    node.removeProperty(IDs::ParentComment, &context.undoManager);
}

// The positions the move settled on, one {id, x, y, parentId} per listed id
// in list order, as our JSON text.
juce::String positionReplyJson(EventContext& context, const juce::StringArray& ids)
{
    std::string json = "[";
    for (const auto& id : ids)
    {
        const auto node = firstTargetOf(context, id);
        const auto parent = isComment(id) ? juce::String() : parentOf(node);
        if (json.size() > 1)
            json += ',';
        json += "{\"id\":";
        json_text::appendString(json, id);
        json += ",\"x\":" + std::to_string(intProperty(node, IDs::X));
        json += ",\"y\":" + std::to_string(intProperty(node, IDs::Y));
        json += ",\"parentId\":";
        if (parent.isEmpty())
            json += "null";
        else
            json_text::appendString(json, parent);
        json += '}';
    }
    json += ']';
    return juce::String::fromUTF8(json.data(), static_cast<int>(json.size()));
}

void applyParentChanges(EventContext& context, const juce::Array<juce::var>& changes)
{
    BatchScope batch(context);
    auto graph = graphEditContextOf(context);
    for (const auto& change : changes)
        nodeParentChanged(graph, change);
}
} // namespace

// A drop of a dragged selection whose comment membership stays: one step
// "Node Position Change". The leader lands where the page put it, the other
// listed nodes move by the leader's grid step; free nodes are pushed off the
// slot's free nodes as one group, nodes in comment boxes each off their
// neighbours (and out of the box at its bottom). The page gets the settled
// positions back, then the membership changes that came with the drop are
// applied in the same step.
void onNodePositionChanged(EventContext& context, const juce::var& payload)
{
    if (!numbersAreFinite(context, payload, {"leaderX", "leaderY", "gridDeltaX", "gridDeltaY"}) ||
        !numbersAreFiniteInEach(context, readValue(payload, "parentChanges"), "parentChanges",
                                {"x", "y"}))
        return;
    context.beginNamedTransaction("Node Position Change");
    BatchScope batch(context);

    const auto leaderId = readText(payload, "leaderId");
    const int leaderX = clampToCanvas(readInt(payload, "leaderX"));
    const int leaderY = clampToCanvas(readInt(payload, "leaderY"));
    const int deltaX = clampToCanvas(readInt(payload, "gridDeltaX"));
    const int deltaY = clampToCanvas(readInt(payload, "gridDeltaY"));
    const auto ids = listedIds(payload);

    for (const auto& id : ids)
    {
        const bool leader = id == leaderId;
        for (auto& node : targetsOf(context, id))
        {
            if (!node.isValid())
                continue;
            if (leader)
                setNodePositionSnapped(node, leaderX, leaderY, &context.undoManager);
            else
                setNodePositionSnapped(node, canvasProperty(node, IDs::X) + deltaX,
                                       canvasProperty(node, IDs::Y) + deltaY, &context.undoManager);
        }
    }

    juce::Array<juce::ValueTree> freeGroup;
    for (const auto& id : ids)
        if (!isComment(id))
            for (const auto& node : targetsOf(context, id))
                if (node.isValid() && parentOf(node).isEmpty())
                    freeGroup.addIfNotAlreadyThere(node);
    if (!freeGroup.isEmpty())
        resolveNodeOverlaps(context.root, freeGroup, context.root[IDs::selected_slot].toString(),
                            &context.undoManager);

    for (const auto& id : ids)
        if (!isComment(id))
            settleInsideComment(context, id);

    context.runInPage("window.dispatchEvent(new CustomEvent('nodesPositionUpdate', { detail: "
                      "JSON.parse(" +
                      scriptStringLiteral(positionReplyJson(context, ids)) + ") }));");

    if (const auto* changes = readValue(payload, "parentChanges").getArray();
        changes != nullptr && !changes->isEmpty())
        applyParentChanges(context, *changes);
}

// Nodes entering or leaving comment boxes: one step "Node Parent Changed",
// or the open step when a batch is already running.
void onNodeParentChangedBatch(EventContext& context, const juce::var& payload)
{
    const auto* nodes = readValue(payload, "nodes").getArray();
    if (nodes == nullptr || nodes->isEmpty() ||
        !numbersAreFiniteInEach(context, readValue(payload, "nodes"), "nodes", {"x", "y"}))
        return;
    if (!inBatch(context))
        context.beginNamedTransaction("Node Parent Changed");
    applyParentChanges(context, *nodes);
}
} // namespace page_events
