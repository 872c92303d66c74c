// An unlinked macro and its carrier's value slider (parameter 0 of the
// carrier effect): a learned controller's input goes everywhere at once;
// otherwise the automation mode of the carrier's track decides which side
// wins (AutomationModeRule).

#include "modulation/timerside/TimerSideModulation.h"

#include "modulation/graph/GraphTreeNames.h"
#include "modulation/carriers/AutomationModeRule.h"
#include "modulation/carriers/ParamLinkJSFX.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/ChangeThreshold.h"
#include "modulation/carriers/CarrierSliders.h"

namespace
{
constexpr double noModulation = -1.0;

// Writes the value slider where the node knows its carrier; nothing while
// the track or effect there is not the carrier's (indices shifted since the
// last scan), like every other destination write. False only then.
bool writeMacroSlider(const ModulationNode& node, double value)
{
    if (!ReaperApi::bound(ReaperApi::TrackFX_SetParamNormalized, ReaperApi::TrackFX_EndParamEdit))
        return true;
    MediaTrack* track = node.destination.trackOfStoredFx();
    if (track == nullptr)
        return false;
    const int fx = node.destination.fxIndex;
    ReaperApi::TrackFX_SetParamNormalized(track, fx, CarrierParam::value, value);
    ReaperApi::TrackFX_EndParamEdit(track, fx, CarrierParam::value);
    return true;
}

// Stopped (0) or paused (2) ends a latch.
bool transportHalted()
{
    if (!ReaperApi::GetPlayState)
        return false;
    const int state = ReaperApi::GetPlayState();
    return state == 0 || state == 2;
}

AutomationModeRule ruleFor(const ParamLinkJSFX& carrier)
{
    const auto at = carrier.resolve();
    if (!at.found || !ReaperApi::GetTrackAutomationMode)
        return AutomationModeRule::read;
    return ruleForAutomationMode(ReaperApi::GetTrackAutomationMode(at.track));
}

// Any change of the tree's value is the user's, however small (a typed
// value, a short drag): it goes to the slider. An unchanged value writes
// nothing, so a small move made in REAPER stays.
bool treeValueMoved(const ModulationNodeBinding& binding)
{
    return (double)binding.tree[IDs::Value] != binding.lastTreeValue;
}

// The slider's value as the audio pass saw it change: read again now, or the
// reported value when the slider is out of reach.
double sliderValue(const ModulationNode& node)
{
    const double now = node.read();
    return now >= 0.0 ? now : node.externalValue.get();
}

// The audio pass reports every move of the slider, this pass's own writes
// too. A reported value that is the one last handed to the slider is such an
// echo, not a change from outside: taking it would undo a tree edit made
// since (the last value of a page gesture, arriving with its end). Any other
// value is a move made in REAPER, however small: the audio pass already
// plays it, so the tree takes it too.
bool isNews(const ModulationNodeBinding& binding, double sliderValue)
{
    return movedAtAll(sliderValue, binding.lastTreeValue);
}
} // namespace

void TimerSideModulation::followMacroCarrier(ModulationNode& node, ModulationNodeBinding& binding)
{
    if (binding.carrier == nullptr)
        return;
    const ParamLinkJSFX& carrier = *binding.carrier;
    const bool learned = carrier.node.hasProperty(IDs::MidiCC);
    node.midiLearned = learned;

    if (node.midiValueSet.take())
    {
        const double value = node.midiValue;
        node.externalValueSet.clear();
        takeReaperMacroValue(binding, value);
        writeMacroSlider(node, value);
        return;
    }
    if (transportHalted())
        binding.automationWriting = false;
    if (valueBroughtBack(node, binding))
        return;

    switch (ruleFor(carrier))
    {
    case AutomationModeRule::read:
        readRule(node, binding);
        break;
    case AutomationModeRule::touch:
        touchRule(node, binding, carrier.touched, learned);
        break;
    case AutomationModeRule::write:
        binding.lastTreeValue = binding.tree[IDs::Value];
        writeMacroSlider(node, binding.lastTreeValue);
        break;
    case AutomationModeRule::latch:
        latchRule(node, binding, carrier.touched, learned);
        break;
    }
}

// A value from REAPER's side becomes the tree's and the page's.
void TimerSideModulation::takeMacroValue(ModulationNodeBinding& binding, double value)
{
    binding.lastTreeValue = value;
    queueTreeWrite(binding.tree, IDs::Value, value);
    graph.pushValueUpdate(GraphTreeNames::idOf(binding.tree), value, noModulation);
}

// A value REAPER's side set (its automation, the user in REAPER, a learned
// controller): kept over the undo and redo of the step it followed.
void TimerSideModulation::takeReaperMacroValue(ModulationNodeBinding& binding, double value)
{
    graph.outsideEdits.note(binding.tree, IDs::Value, binding.tree[IDs::Value], value);
    takeMacroValue(binding, value);
}

// A value an undo or redo gave back is the user's, not a change made
// elsewhere: it reaches the slider in every mode (the touch and latch rules
// would leave the slider, and the running macro, at the undone value). While
// the slider is not where the node knows it (a carrier before it on the
// track went in this tick's rebuild, and the scan has not found it again),
// the value stays owed to it: brought back still on the next pass, its tree
// value not yet handed over.
bool TimerSideModulation::valueBroughtBack(ModulationNode& node, ModulationNodeBinding& binding)
{
    const auto id = GraphTreeNames::idOf(binding.tree);
    if (!graph.macroValuesBroughtBack.contains(id) || !treeValueMoved(binding))
        return false;
    node.externalValueSet.clear();
    const double value = binding.tree[IDs::Value];
    graph.pushValueUpdate(id, value, noModulation);
    if (writeMacroSlider(node, value))
        binding.lastTreeValue = value;
    else
        macroValuesOwed.addIfNotAlreadyThere(id);
    return true;
}

// REAPER's move wins over the page's, during a gesture in the page too (as
// a knob's base does): the slider, and so what plays, holds it already, and
// the tree follows. The gesture's next value is the user's again.
void TimerSideModulation::readRule(ModulationNode& node, ModulationNodeBinding& binding)
{
    if (node.externalValueSet.take())
    {
        if (const double value = sliderValue(node); isNews(binding, value))
        {
            takeReaperMacroValue(binding, value);
            return;
        }
    }
    if (!treeValueMoved(binding))
        return;
    binding.lastTreeValue = binding.tree[IDs::Value];
    graph.pushValueUpdate(GraphTreeNames::idOf(binding.tree), binding.lastTreeValue, noModulation);
    writeMacroSlider(node, binding.lastTreeValue);
}

void TimerSideModulation::touchRule(ModulationNode& node, ModulationNodeBinding& binding,
                                    bool touched, bool learned)
{
    if (touched || (learned && treeValueMoved(binding)))
    {
        binding.lastTreeValue = binding.tree[IDs::Value];
        writeMacroSlider(node, binding.lastTreeValue);
    }
    else if (node.externalValueSet.take())
    {
        if (const double value = sliderValue(node); isNews(binding, value))
            takeReaperMacroValue(binding, value);
    }
}

void TimerSideModulation::latchRule(ModulationNode& node, ModulationNodeBinding& binding,
                                    bool touched, bool learned)
{
    if (touched || (learned && treeValueMoved(binding)))
        binding.automationWriting = true;

    if (binding.automationWriting)
    {
        binding.lastTreeValue = binding.tree[IDs::Value];
        writeMacroSlider(node, binding.lastTreeValue);
    }
    else if (node.externalValueSet.take())
    {
        if (const double value = node.externalValue; isNews(binding, value))
            takeReaperMacroValue(binding, value);
    }
}
