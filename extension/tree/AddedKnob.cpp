#include "extension/instance/Extension.h"
#include "extension/tree/KnobValueRange.h"
#include "extension/slots/SlotTree.h"
#include "extension/tree/TreeListenerSteps.h"
#include "foundation/shared/Identifiers.h"
#include "modulation/graph/KnobTarget.h"

void setUpAddedKnob(Extension& extension, juce::ValueTree knob)
{
    const auto& root = extension.rootTree;
    const bool broughtBack = extension.undoManager.isPerformingUndoRedo();
    // The indices are put right before anything reads them (the value
    // range here, the page's document after the step). A knob whose target
    // is gone touches nothing its indices name now.
    const bool targetGone =
        resolveKnobTarget(knob) == KnobTargetIdentity::namesNothing && broughtBack;
    if (targetGone)
        extension.paramLinkManager.knobsBroughtBack.add(knob[IDs::id].toString());
    // A knob that undo or redo brings back keeps what it had, its value
    // range among it (or none, as a state saved without ranges has it): a
    // range probed afresh would change what a typed value means for it.
    if (!broughtBack)
    {
        knob.setProperty(IDs::id, "knob-" + juce::Uuid().toString(), nullptr);
        knob.setProperty(IDs::selected_slot, root[IDs::selected_slot], nullptr);
        if (!isApplyingPageChange(extension.pageUpdates.webView))
            knob.setProperty(IDs::theme, slot_tree::selectedSlotTheme(root), nullptr);
        writeKnobValueRange(knob);
    }
    extension.paramLinkManager.addedParamIds.add(knob[IDs::id].toString());
}
