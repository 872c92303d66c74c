#include "handlers/events/CreateConnectEvents.h"

#include "extension/instance/Extension.h"
#include "editing/graph/AddParamNode.h"
#include "editing/graph/Connections.h"
#include "editing/graph/GraphEditContext.h"
#include "editing/graph/NodeOverlaps.h"
#include "editing/graph/NodePlacement.h"
#include "editing/graph/SourceNodes.h"
#include "foundation/shared/Identifiers.h"

namespace
{
// Holds the Extension's suppressNewTransactions set for one command, so that
// the node and its link land in the command's one step; the earlier value
// comes back on every path out.
class SuppressNewTransactions
{
public:
    explicit SuppressNewTransactions(Extension& extension)
        : flag(extension.suppressNewTransactions), outer(flag)
    {
        flag = true;
    }
    ~SuppressNewTransactions() { flag = outer; }

private:
    bool& flag;
    const bool outer;

    JUCE_DECLARE_NON_COPYABLE(SuppressNewTransactions)
};

// The "id" of the last child of a group; empty when there is none.
juce::String lastIdIn(EventContext& context, const juce::Identifier& groupType)
{
    const auto group = context.group(groupType);
    const int count = group.getNumChildren();
    return count > 0 ? group.getChild(count - 1)["id"].toString() : juce::String();
}

// The snapped drop point, or, when a node is in the way of a new node with an
// id of that prefix, the free place nearest to it.
juce::Point<int> dropPlace(EventContext& context, const juce::var& payload, const char* idPrefix)
{
    return nearestFreePlaceFor(context.root, idPrefix, snapToGrid(readInt(payload, "x")),
                               snapToGrid(readInt(payload, "y")),
                               context.root[IDs::selected_slot].toString());
}

using AddSource = void (*)(const juce::ValueTree&, juce::UndoManager&, int, int);

// A new macro or LFO at the drop point (see dropPlace), linked as the
// source toward the payload's target.
void addSourceAndConnect(EventContext& context, const juce::var& payload, const juce::String& name,
                         AddSource addSource, const char* idPrefix)
{
    if (!numbersAreFinite(context, payload, {"x", "y"}))
        return;
    context.beginNamedTransaction(name);
    SuppressNewTransactions suppress(context.extension);
    const auto at = dropPlace(context, payload, idPrefix);
    addSource(context.root, context.undoManager, at.x, at.y);
    const auto newId = lastIdIn(context, IDs::Macros);
    if (newId.isEmpty())
        return;
    auto* connection = new juce::DynamicObject();
    connection->setProperty("sourceId", newId);
    connection->setProperty("targetId", readValue(payload, "targetId"));
    if (auto* object = payload.getDynamicObject();
        object != nullptr && object->hasProperty("targetHandle"))
        connection->setProperty("targetHandle", object->getProperty("targetHandle"));
    auto graph = graphEditContextOf(context);
    directKnobConnection(graph, juce::var(connection));
}

// A knob for the parameter the user touched last, at the drop point (see
// dropPlace); its id, or empty when nothing is pending or no knob was made.
juce::String addLastTouchedKnob(EventContext& context, const juce::var& payload)
{
    auto& extension = context.extension;
    const auto at = dropPlace(context, payload, "knob");
    if (!extension.parameterCapture.resolveCapturedTarget(at.x, at.y, extension.projectScan))
        return {};
    if (!addParamNode(extension, extension.parameterCapture.target, at.x, at.y))
        return {};
    return lastIdIn(context, IDs::Params);
}

// Connects the knob for the parameter touched last, made as above, in one
// unnamed step: `connect` is handed the connection object to fill and the
// new knob's id. Nothing is connected when no knob was made.
template <typename Connect>
void addLastTouchedAndConnect(EventContext& context, const juce::var& payload, Connect&& connect)
{
    if (!numbersAreFinite(context, payload, {"x", "y"}))
        return;
    context.beginUnnamedTransaction();
    SuppressNewTransactions suppress(context.extension);
    const auto newId = addLastTouchedKnob(context, payload);
    if (newId.isEmpty())
        return;
    auto* connection = new juce::DynamicObject();
    const juce::var holder(connection);
    auto graph = graphEditContextOf(context);
    connect(graph, *connection, newId);
}
} // namespace

namespace page_events
{
void onDirectKnobConnection(EventContext& context, const juce::var& payload)
{
    auto graph = graphEditContextOf(context);
    directKnobConnection(graph, payload);
}

void onAddMacroAndConnect(EventContext& context, const juce::var& payload)
{
    addSourceAndConnect(context, payload, "Add Macro & Connect", requestAddMacro, "macro");
}

void onAddLfoAndConnect(EventContext& context, const juce::var& payload)
{
    // requestAddLfo begins "Add LFO" before its change, so the step bears
    // that name.
    addSourceAndConnect(context, payload, "Add LFO & Connect", requestAddLfo, "lfo");
}

void onAddLastTouchedAndConnect(EventContext& context, const juce::var& payload)
{
    addLastTouchedAndConnect(context, payload,
                             [&payload](GraphEditContext& graph, juce::DynamicObject& connection,
                                        const juce::String& newId)
                             {
                                 connection.setProperty("sourceId", readValue(payload, "sourceId"));
                                 connection.setProperty("targetId", newId);
                                 directKnobConnection(graph, juce::var(&connection));
                             });
}

void onAddLastTouchedAndConnectControl(EventContext& context, const juce::var& payload)
{
    addLastTouchedAndConnect(context, payload,
                             [&payload](GraphEditContext& graph, juce::DynamicObject& connection,
                                        const juce::String& newId)
                             {
                                 connection.setProperty("type", "knob");
                                 connection.setProperty("controlId",
                                                        readValue(payload, "controlId"));
                                 connection.setProperty("knobId", newId);
                                 updateKnobConnection(graph, juce::var(&connection));
                             });
}
} // namespace page_events
