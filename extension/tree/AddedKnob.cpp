#include "extension/Extension.h"
#include "extension/KnobValueRange.h"
#include "extension/SlotTree.h"
#include "extension/TreeListenerSteps.h"
#include "plugin/Identifiers.h"

namespace
{
const juce::Identifier idProperty{"id"};

} // namespace

void setUpAddedKnob(Extension& extension, juce::ValueTree knob)
{
    const auto& root = extension.rootTree;
    if (!extension.undoManager.isPerformingUndoRedo())
    {
        knob.setProperty(idProperty, "knob-" + juce::Uuid().toString(), nullptr);
        knob.setProperty(IDs::selected_slot, root[IDs::selected_slot], nullptr);
        if (!isApplyingPageChange(extension.pageUpdates.webView))
            knob.setProperty(IDs::theme, slot_tree::selectedSlotTheme(root), nullptr);
    }
    writeKnobValueRange(knob);
    extension.paramLinkManager.addedParamIds.add(knob[idProperty].toString());
}
