#include "handlers/events/NativeFunctions.h"

#include "extension/instance/Extension.h"
#include "editing/graph/AddParamNode.h"
#include "editing/graph/ControlNode.h"
#include "editing/graph/NodeLookup.h"
#include "editing/graph/NodeOverlaps.h"
#include "editing/graph/NodeParent.h"
#include "editing/graph/NodePlacement.h"
#include "editing/graph/SourceNodes.h"
#include "foundation/shared/EditorSize.h"
#include "foundation/host/FloatingWindow.h"
#include "foundation/host/ProjectScan.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/shared/TreeValues.h"

#include <optional>

// None of these functions calls context.complete: the page never waits on
// them, and its promise stays pending.
namespace page_events
{
namespace
{
constexpr int collapsedWidth = 225;
constexpr int collapsedHeight = 100;

void setInt(juce::ValueTree& root, const juce::Identifier& property, int value)
{
    root.setProperty(property, value, nullptr);
}
} // namespace

// The whole state tree, as XML, in "Presets"/"debugger" (replaced).
void onDebugProjectTree(EventContext& context, const juce::var&)
{
    const auto folder = context.extension.presetsFolder;
    if (folder == juce::File() || !folder.createDirectory())
        return;
    if (const auto xml = context.root.createXml())
        xml->writeTo(folder.getChildFile("debugger"));
}

// Collapses or restores the editor along one edge: the stored size changes
// without undo, the editor takes it at its next layout, and REAPER's floating
// window of the plug-in takes it now.
void onResizeExtension(EventContext& context, const juce::var& payload)
{
    auto& root = context.root;
    const auto type = readText(payload, "type");
    if (type.equalsIgnoreCase("collapseLeft"))
    {
        setInt(root, IDs::Width, collapsedWidth);
    }
    else if (type.equalsIgnoreCase("maximizeRight"))
    {
        setInt(root, IDs::Width, intProperty(root, IDs::MaxWidth));
    }
    else if (type.equalsIgnoreCase("collapseUp"))
    {
        setInt(root, IDs::MaxHeight, intProperty(root, IDs::Height));
        setInt(root, IDs::Height, collapsedHeight);
    }
    else if (type.equalsIgnoreCase("maximizeDown"))
    {
        setInt(root, IDs::Height, intProperty(root, IDs::MaxHeight));
    }

    context.extension.restoreEditorSizePending = true;
    if (const auto size = editor_size::storedWindowSize(root))
        floating_window::resize(floating_window::Functions::fromReaperApi(),
                                findHostTrack(context.extension.projectScan), *size);
}

// A node of the given type at the snapped position where the page's canvas
// menu was opened, or at the free place nearest to it when a node is in
// the way;
// the page hears of it through the node-added notice, which carries the
// place it settled at.
void onRequestAddComponent(EventContext& context, const juce::var& payload)
{
    if (!numbersAreFinite(context, payload, {"x", "y"}))
        return;
    const int x = snapToGrid(readInt(payload, "x"));
    const int y = snapToGrid(readInt(payload, "y"));
    const auto type = readText(payload, "type");
    auto& extension = context.extension;
    const auto placeFor = [&context, &payload, x, y](const char* idPrefix)
    {
        return nearestFreePlaceFor(context.root, idPrefix, x, y,
                                   context.root[IDs::selected_slot].toString());
    };

    if (type == "macro")
    {
        context.beginNamedTransaction("Add Macro");
        const auto at = placeFor("macro");
        requestAddMacro(context.root, context.undoManager, at.x, at.y);
    }
    else if (type == "control")
    {
        const auto at = placeFor("control");
        auto entry = createControlNode(extension, IDs::UnAssigned, "Control", at.x, at.y);
        if (auto macros = context.group(IDs::Macros); macros.isValid())
            macros.appendChild(entry, &context.undoManager);
    }
    else if (type == "lfo")
    {
        const auto at = placeFor("lfo");
        requestAddLfo(context.root, context.undoManager, at.x, at.y);
    }
    else if (type == "env")
    {
        const auto at = placeFor("lfo");
        requestAddEnv(context.root, context.undoManager, at.x, at.y);
    }
    else if (type == "lastTouched")
    {
        auto& capture = extension.parameterCapture;
        const auto at = placeFor("knob");
        if (capture.resolveCapturedTarget(at.x, at.y, extension.projectScan))
            addParamNode(extension, capture.target, at.x, at.y);
    }
}

// Where the page placed an announced node: every node of "Macros" with that
// id, and every entry of that id under one of them, takes the snapped
// position without undo. Knobs and comments are not searched. An empty id
// names nothing (it would otherwise match the "Props" of every LFO).
//
// When the node fell inside a comment ("parentComment"), the position is
// relative to it and the node joins it, with undo. That is part of adding
// the node: the change joins the add's step while that step is the newest,
// so that one undo takes the node away and one redo brings it back in its
// comment. Otherwise (a step came between) it is a step of its own, which
// writes the relative place too: its undo leaves the node on the canvas
// where it stood, its redo puts it back in the comment.
void onComponentAdded(EventContext& context, const juce::var& payload)
{
    const auto nodeId = readText(payload, "nodeId");
    if (nodeId.isEmpty() || !numbersAreFinite(context, payload, {"x", "y"}))
        return;
    const int x = clampToCanvas(readInt(payload, "x"));
    const int y = clampToCanvas(readInt(payload, "y"));
    const auto addStep = context.extension.announcedNodes.take(nodeId);
    const auto parentComment = readText(payload, "parentComment");
    const bool joinsAdd = parentComment.isNotEmpty() && addStep &&
                          context.extension.paramLinkManager.outsideEdits.joinsStepAt(*addStep);
    const auto placedInOwnStep = parentComment.isNotEmpty() && !joinsAdd
                                     ? findNodeById(context.root, nodeId)
                                     : juce::ValueTree();
    for (auto child : context.group(IDs::Macros))
    {
        if (child[IDs::id].toString() == nodeId && child != placedInOwnStep)
            setNodePositionSnapped(child, x, y, nullptr);
        for (auto entry : child)
            if (entry[IDs::id].toString() == nodeId && entry != placedInOwnStep)
                setNodePositionSnapped(entry, x, y, nullptr);
    }

    if (parentComment.isEmpty())
        return;
    auto* change = new juce::DynamicObject();
    const juce::var holder(change);
    change->setProperty("nodeId", nodeId);
    change->setProperty("parentComment", parentComment);
    change->setProperty("x", x);
    change->setProperty("y", y);
    auto graph = graphEditContextOf(context);
    std::optional<BatchScope> inAddsStep;
    if (joinsAdd)
        inAddsStep.emplace(context);
    nodeParentChanged(graph, holder);
}
} // namespace page_events
