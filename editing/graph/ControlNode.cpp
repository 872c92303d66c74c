/*
 * Builds a link entry for the caller to attach: its properties go onto a tree without a parent, so
 * none needs undo, and the extension is only read, apart from its undo manager.
 */
#include "editing/graph/ControlNode.h"
#include "modulation/undo/OutsideEdits.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTree.h"
#include "editing/graph/NodePlacement.h"
#include "foundation/shared/Identifiers.h"

namespace
{
juce::String newControlId()
{
    // The prefix matters too: deletion tells links from other nodes by ids that start with
    // "control".
    return "control-" + juce::Uuid().toString();
}
} // namespace

juce::ValueTree createControlNode(Extension& extension, const juce::Identifier& type,
                                  const juce::String& text, int x, int y)
{
    juce::ValueTree entry{type};
    entry.setProperty(IDs::Text, text, nullptr);
    entry.setProperty(IDs::ModDepth, 0.5, nullptr);
    entry.setProperty(IDs::Skew, 0.5, nullptr);
    entry.setProperty(IDs::Direction, 0, nullptr);
    entry.setProperty(IDs::Bypass, 0, nullptr);
    entry.setProperty(IDs::Bipolar, 0, nullptr);
    setNodePositionSnapped(entry, x, y, nullptr);
    entry.setProperty(IDs::id, newControlId(), nullptr);
    entry.setProperty(IDs::theme, slot_tree::selectedSlotTheme(extension.rootTree), nullptr);
    // Nothing above went through undo, so the caller's append is the new step's first change.
    if (!extension.suppressNewTransactions)
        OutsideEdits::beginStep(extension.undoManager);
    return entry;
}
