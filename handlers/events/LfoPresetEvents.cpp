#include "handlers/events/LfoPresetEvents.h"

#include "extension/instance/Extension.h"
#include "extension/tree/TreeListenerSteps.h"
#include "editing/library/lfopresets/LfoPresetFiles.h"
#include "foundation/files/ReplaceFile.h"
#include "foundation/shared/Identifiers.h"
#include "modulation/carriers/ParamLinkJSFX.h"
#include "modulation/undo/StageLinkUndo.h"

namespace
{
juce::File slotFileOf(EventContext& context, const juce::var& payload)
{
    return lfo_presets::slotFile(context.extension.presetsFolder, readBool(payload, "isEnv"),
                                 readInt(payload, "slotIndex"));
}
} // namespace

void sendLfoPresetBank(EventContext& context, bool isEnv)
{
    const auto folder = lfo_presets::kindFolder(context.extension.presetsFolder, isEnv);
    context.runInPage(lfo_presets::bankScript(lfo_presets::bank(folder)));
}

namespace page_events
{
void onSaveLfoPreset(EventContext& context, const juce::var& payload)
{
    if (!numbersAreFinite(context, payload, {"slotIndex"}))
        return;
    const auto file = slotFileOf(context, payload);
    if (file != juce::File() && file.getParentDirectory().createDirectory())
        file.create(); // an empty slot file when there was none, as before any write
    const auto props = context.findMacro(readText(payload, "nodeId")).getChildWithName(IDs::Props);
    if (!props.isValid())
        return;
    if (lfo_presets::writePreset(file, props))
        sendLfoPresetBank(context, readBool(payload, "isEnv"));
}

void onGetLfoThumbs(EventContext& context, const juce::var& payload)
{
    sendLfoPresetBank(context, readBool(payload, "isEnv"));
}

void onLfoPresetChanged(EventContext& context, const juce::var& payload)
{
    if (!numbersAreFinite(context, payload, {"slotIndex"}))
        return;
    const StructuralChangeScope guard(context);
    auto props = context.findMacro(readText(payload, "nodeId")).getChildWithName(IDs::Props);
    if (!props.isValid())
        return;
    const auto preset = lfo_presets::readPreset(slotFileOf(context, payload));
    if (!preset.isValid())
        return;

    // The load is an undo step of its own; the curve the page sends back
    // once it shows the preset joins it, so one undo restores the node.
    context.beginUnnamedTransaction();
    const auto stagesBefore = StageLinkUndo::stageValuesOf(props);
    props.copyPropertiesAndChildrenFrom(preset, &context.undoManager);
    // The tree listeners stand aside while the page's change is applied.
    const auto nodeId = props.getParent()[IDs::id].toString();
    reloadModulatorFromProps(context.extension, nodeId);
    context.extension.paramLinkManager.stageLinks.stagesSetInStep(props, stagesBefore);
    // The loaded rate and stages are the user's, as those an undo gives back:
    // they reach the carrier's sliders whatever the track's automation mode
    // (the touch and latch rules would leave the sliders at the old ones,
    // which then play back into the node).
    if (auto* carrier = findCarrier(context.extension.carriers, nodeId))
    {
        carrier->rateBroughtBack = true;
        if (carrier->isEnv)
            carrier->stagesBroughtBack = true;
    }
    context.fullRefresh("loadLfoPreset");
}

void onDeleteLfoPreset(EventContext& context, const juce::var& payload)
{
    if (!numbersAreFinite(context, payload, {"slotIndex"}))
        return;
    const auto file = slotFileOf(context, payload);
    if (file != juce::File())
    {
        file.getParentDirectory().createDirectory();
        if (file.existsAsFile())
            deleteSavedFile(file);
    }
    sendLfoPresetBank(context, readBool(payload, "isEnv"));
}
} // namespace page_events
