#include "extension/instance/Extension.h"
#include "extension/tree/KnobValueRange.h"
#include "extension/slots/SlotTree.h"
#include "extension/tree/TreeListenerSteps.h"
#include "foundation/shared/Identifiers.h"

namespace
{

} // namespace

void setUpAddedKnob(Extension& extension, juce::ValueTree knob)
{
    const auto& root = extension.rootTree;
    if (!extension.undoManager.isPerformingUndoRedo())
    {
        knob.setProperty(IDs::id, "knob-" + juce::Uuid().toString(), nullptr);
        knob.setProperty(IDs::selected_slot, root[IDs::selected_slot], nullptr);
        if (!isApplyingPageChange(extension.pageUpdates.webView))
            knob.setProperty(IDs::theme, slot_tree::selectedSlotTheme(root), nullptr);
    }
    writeKnobValueRange(knob);
    extension.paramLinkManager.addedParamIds.add(knob[IDs::id].toString());
}
