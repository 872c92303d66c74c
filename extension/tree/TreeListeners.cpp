// The Extension listens to its own state tree: every change, whoever makes
// it (page events, editing operations, undo and redo, the patch loader),
// reaches the run-time graph and the page from here.

#include "extension/instance/Extension.h"
#include "extension/tree/LinkEntries.h"
#include "extension/tree/RemovedCarrierLanes.h"
#include "foundation/host/TrackByGuid.h"
#include "foundation/host/TrackName.h"
#include "extension/tree/TreeListenerSteps.h"
#include "pagechannel/protocol/TreePageMessages.h"
#include "foundation/shared/Identifiers.h"
#include "modulation/modulators/ModulatorProps.h"
#include "modulation/modulators/ModulatorLookup.h"
#include "modulation/carriers/CarrierSliders.h"
#include "modulation/graph/GraphTreeNames.h"

#include <utility>

namespace
{

bool isChildOfBranch(const juce::ValueTree& parent, const juce::Identifier& branch,
                     const juce::ValueTree& root)
{
    return parent.getType() == branch && parent.getParent() == root;
}

// "freeRate" and "morphValue" of an LFO's or envelope's "Props" go straight
// to its running modulator.
void pushModulatorSetting(Extension& extension, const juce::ValueTree& props,
                          const juce::Identifier& property)
{
    const auto owner = props.getParent();
    if (!owner.getType().toString().startsWith("LFO"))
        return;
    auto* modulator = firstModulatorNodeWithId(extension.modulatorNodes, owner[IDs::id].toString());
    if (modulator == nullptr)
        return;
    // The rate as the tree holds it, as a restore reads it: through a float
    // it ran a few millionths of a hertz off the restored speed.
    const double value = props[property];
    if (property == IDs::freeRate)
        modulator->setFreeRate(value);
    else
        modulator->setMorphValue(static_cast<float>(value));
}

// The LFO or envelope node of "Macros" whose Props are `tree` or hold it;
// invalid for anything else.
juce::ValueTree modulatorOwningProps(const juce::ValueTree& tree, const juce::ValueTree& macros)
{
    for (auto branch = tree; branch.isValid(); branch = branch.getParent())
    {
        if (branch.getType() != IDs::Props)
            continue;
        const auto owner = branch.getParent();
        if (owner.getParent() == macros && GraphTreeNames::isModulatorTree(owner))
            return owner;
        return {};
    }
    return {};
}

// Undo and redo change Props behind the modulator's back: it reads them all
// again. False when the change is not theirs or touches no modulator's Props.
// An envelope's stages so given back are the user's: they reach its stage
// sliders whatever the track's automation mode.
bool reloadModulatorAfterUndo(Extension& extension, const juce::ValueTree& tree)
{
    if (!extension.undoManager.isPerformingUndoRedo())
        return false;
    const auto owner = modulatorOwningProps(tree, extension.macrosTree);
    if (!owner.isValid())
        return false;
    const auto id = owner[IDs::id].toString();
    reloadModulatorFromProps(extension, id);
    if (auto* carrier = findCarrier(extension.carriers, id); carrier != nullptr && carrier->isEnv)
        carrier->stagesBroughtBack = true;
    return true;
}

// The rate lives in a node's Props: the page's message names the node.
void sendRate(Extension& extension, const juce::ValueTree& tree)
{
    const auto node = tree.getType() == IDs::Props ? tree.getParent() : tree;
    evaluateInPage(extension.pageUpdates.webView, rateMessageScript(node, tree[IDs::rate]));
}

void renameSlotTrack(const juce::ValueTree& slot)
{
    if (MediaTrack* track = findSlotTrack(slot))
        setTrackName(track, slot[IDs::Name].toString());
}
} // namespace

void reloadModulatorFromProps(Extension& extension, const juce::String& nodeId)
{
    auto* modulator = firstModulatorNodeWithId(extension.modulatorNodes, nodeId);
    if (modulator == nullptr)
        return;
    const int low = modulator->noteLow;
    const int high = modulator->noteHigh;
    modulator->reloadSettings();
    // The modulated rate, morph and stages come back with the next tick.
    extension.paramLinkManager.applyPropertyLinksAgain(nodeId);
    if (modulator->noteLow != low || modulator->noteHigh != high)
        setJsfxNoteRange(extension.carriers, nodeId, modulator->noteLow, modulator->noteHigh);
}

void Extension::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (listenerGuard || isApplyingPageChange(pageUpdates.webView))
        return;

    if (property == IDs::Value && tree.getParent() == macrosTree &&
        undoManager.isPerformingUndoRedo())
        paramLinkManager.macroValuesBroughtBack.addIfNotAlreadyThere(tree[IDs::id].toString());

    if (undoManager.isPerformingUndoRedo())
        paramLinkManager.stageLinks.givenBack(tree, property);

    if (reloadModulatorAfterUndo(*this, tree))
    {
        if (property == IDs::rate)
            sendRate(*this, tree);
        // A free rate an undo or redo gave back is the user's: it reaches the
        // rate slider whatever the track's automation mode.
        if (property == IDs::freeRate)
            if (auto* carrier = findCarrier(carriers, tree.getParent()[IDs::id].toString()))
                carrier->rateBroughtBack = true;
        return;
    }

    if (property == IDs::Min || property == IDs::Max)
    {
        const juce::ScopedValueSetter<bool> guard(listenerGuard, true);
        if (tree.getParent().getType() != IDs::Params)
            evaluateInPage(pageUpdates.webView, rangeMessageScript(tree));
    }
    else if (property == IDs::freeRate || property == IDs::morphValue)
    {
        pushModulatorSetting(*this, tree, property);
    }
    else if (property == IDs::rate)
    {
        sendRate(*this, tree);
    }
    else if (property == IDs::Name && isChildOfBranch(tree.getParent(), IDs::Slots, rootTree))
    {
        renameSlotTrack(tree);
    }
}

namespace
{
// A child added, removed or moved where knobs and link entries live:
// "Params", "Macros" and the nodes in it. The undo history's steps name
// such children by their places (REAPER's removal of a knob whose target
// went shifts them; the graph's own removals are no step). Told here, while
// the change is made and before the undo manager stores it.
void noteChildrenChanged(Extension& extension, const juce::ValueTree& parent)
{
    if (extension.undoManager.isPerformingUndoRedo() || extension.paramLinkManager.droppingKnobs)
        return;
    const auto& root = extension.rootTree;
    if (isChildOfBranch(parent, IDs::Params, root) || isChildOfBranch(parent, IDs::Macros, root) ||
        isChildOfBranch(parent.getParent(), IDs::Macros, root))
        extension.paramLinkManager.outsideEdits.noteChildrenChanged();
}
} // namespace

void Extension::valueTreeChildOrderChanged(juce::ValueTree& parent, int, int)
{
    noteChildrenChanged(*this, parent);
}

void Extension::valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child)
{
    noteChildrenChanged(*this, parent);
    if (listenerGuard)
        return;
    // Curve points and morph snapshots change far too often to matter to the
    // graph's structure.
    if (reloadModulatorAfterUndo(*this, parent) || isCurveAnchor(child))
        return;
    paramLinkManager.needsRebuild = true;
    if (undoManager.isPerformingUndoRedo())
        paramLinkManager.stageLinks.broughtBack(child);

    if (isChildOfBranch(parent, IDs::Params, rootTree))
        setUpAddedKnob(*this, child);
    else if (isChildOfBranch(parent, IDs::Macros, rootTree))
        setUpAddedMacroNode(*this, child);
    else if (isChildOfBranch(parent.getParent(), IDs::Macros, rootTree))
        setUpAddedNestedNode(*this, child);
}

void Extension::valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int)
{
    noteChildrenChanged(*this, parent);
    if (listenerGuard)
        return;
    if (undoManager.isPerformingUndoRedo())
        paramLinkManager.stageLinks.takenAway(child);
    if (reloadModulatorAfterUndo(*this, parent) || isCurveAnchor(child))
        return;
    paramLinkManager.needsRebuild = true;

    if (isChildOfBranch(parent, IDs::Macros, rootTree))
    {
        keepCarrierLane(*this, child);
        paramLinkManager.pendingCarrierDeletions.insert(child[IDs::id].toString());
    }
    else if (isChildOfBranch(parent, IDs::Params, rootTree))
    {
        const auto id = child[IDs::id].toString();
        paramLinkManager.removedParamIds.add(id);
        // Brought back and taken away again before the graph gave it a node;
        // one whose target is gone touches nothing.
        if (undoManager.isPerformingUndoRedo() && paramLinkManager.findBindingIndex(id) < 0 &&
            !paramLinkManager.knobsBroughtBack.contains(id))
            paramLinkManager.knobsGoneUnbound.add(child);
        removeTargetLinkEntries(rootTree.getChildWithName(IDs::Macros), child, nullptr);
        refreshRequested = true;
    }
}
