/*
 * Turns a captured parameter into a knob node in the graph. addParamNode first refuses targets it
 * can't take, then fills a detached knob, and only afterwards attaches it through the undo
 * manager. Mapping mode decides the path: placeKnob drops the knob alone at the given point, while
 * linkKnobToMappingMacro attaches it together with a link entry of the same tree type, which is
 * how a link names its target.
 */
#include "editing/graph/AddParamNode.h"
#include "modulation/undo/OutsideEdits.h"

#include "extension/instance/Extension.h"
#include "editing/graph/ControlNode.h"
#include "extension/tree/AnnouncedNodes.h"
#include "editing/graph/NodeOverlaps.h"
#include "editing/graph/NodePlacement.h"
#include "editing/graph/NodeSettings.h"
#include "foundation/shared/Identifiers.h"

namespace
{
juce::Identifier knobType(int number)
{
    return "Param" + juce::String(number);
}

// Gaps are reused: with Param1 and Param3 present, 1 is taken and 2 is returned. The number must
// be unused because a link entry points at its knob by this type name.
int firstFreeKnobNumber(const juce::ValueTree& params)
{
    int number = 1;
    while (params.getChildWithName(knobType(number)).isValid())
        ++number;
    return number;
}

// The send is compared only when the target has one; with a negative sendIndex, track, FX and
// parameter alone decide.
bool knobExists(const juce::ValueTree& params, const CapturedTarget& target)
{
    for (const auto& knob : params)
        if ((int)knob[IDs::Track] == target.trackIndex && (int)knob[IDs::FX] == target.fxIndex &&
            (int)knob[IDs::Param] == target.paramIndex &&
            (target.sendIndex < 0 || (int)knob[IDs::Sendidx] == target.sendIndex))
            return true;
    return false;
}

juce::ValueTree buildKnob(int number, const CapturedTarget& target)
{
    // Written without undo because the knob has no parent yet; undoing the later append takes it
    // away whole.
    juce::ValueTree knob{knobType(number)};
    knob.setProperty(IDs::Name, target.fxName, nullptr);
    knob.setProperty(IDs::Text, target.paramName, nullptr);
    knob.setProperty(IDs::Track, target.trackIndex, nullptr);
    knob.setProperty(IDs::FX, target.fxIndex, nullptr);
    knob.setProperty(IDs::Param, target.paramIndex, nullptr);
    knob.setProperty(IDs::BaseValue, target.value, nullptr);
    knob.setProperty(IDs::showModArcs, newNodesShowModArcs(), nullptr);
    if (target.itemIndex >= 0)
    {
        knob.setProperty(IDs::Item, target.itemIndex, nullptr);
        knob.setProperty(IDs::Take, target.takeIndex, nullptr);
    }
    if (target.sendIndex >= 0)
    {
        knob.setProperty(IDs::Sendidx, target.sendIndex, nullptr);
        knob.setProperty(IDs::SendCategory, 0, nullptr);
    }
    return knob;
}

// Outside mapping mode: the knob at the page's drop point, announced at once.
bool placeKnob(Extension& extension, juce::ValueTree knob, int x, int y)
{
    auto* undo = &extension.undoManager;
    setNodePositionSnapped(knob, x, y, undo);
    extension.paramsTree.appendChild(knob, undo);
    announceAddedNode(extension, knob);
    return true;
}

// Mapping mode: a link entry from the mapping macro toward the knob, the
// knob one footprint to its right, both clear of the slot's nodes.
bool linkKnobToMappingMacro(Extension& extension, juce::ValueTree knob, const juce::String& text)
{
    auto& capture = extension.parameterCapture;
    auto macro = extension.macrosTree.getChildWithProperty(IDs::id, capture.mappingMacroId);
    if (!macro.isValid() || macro.getChildWithName(knob.getType()).isValid())
        return true;

    const bool modulator = macro[IDs::id].toString().startsWith("lfo");
    // The entry sits one source width to the right of the macro; an id starting with "lfo" selects
    // the modulator's width.
    const int cx = (int)macro[IDs::X] + (modulator ? modulatorNodeWidth : nodeFootprintSize);
    const int cy = (int)macro[IDs::Y];
    // Comes before the writes through undo, since it may begin a transaction itself; called
    // between them, it would split entry and knob over two undo steps.
    auto entry = createControlNode(extension, knob.getType(), text, cx, cy);
    auto* undo = &extension.undoManager;
    macro.appendChild(entry, undo);
    extension.paramsTree.appendChild(knob, undo);
    knob.setProperty(IDs::theme, entry[IDs::theme], nullptr);
    setNodePositionSnapped(knob, cx + nodeFootprintSize, cy, undo);
    resolveNodeOverlaps(extension.rootTree, {entry, knob},
                        extension.rootTree[IDs::selected_slot].toString(), undo);
    capture.widenTargets.add(entry);
    return true;
}
} // namespace

bool addParamNode(Extension& extension, const CapturedTarget& target, int x, int y)
{
    const auto& params = extension.paramsTree;
    if (target.paramName.startsWith("Quorvel") || !params.isValid())
        return false;
    const int number = firstFreeKnobNumber(params);
    if (knobExists(params, target))
        return false;

    auto knob = buildKnob(number, target);
    // Begins before either path attaches anything, so that the additions don't join the previous
    // undo step.
    if (!extension.suppressNewTransactions)
        OutsideEdits::beginStep(extension.undoManager);
    if (!extension.parameterCapture.isMapping())
        return placeKnob(extension, knob, x, y);
    return linkKnobToMappingMacro(extension, knob, target.paramName);
}
