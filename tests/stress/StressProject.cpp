#include "StressProject.h"

#include "plugin/host/GuidText.h"
#include "modulation/graph/GraphTreeNames.h"
#include "plugin/shared/Identifiers.h"
#include "plugin/host/ReaperApi.h"
#include "support/StateTrees.h"

namespace
{
constexpr int synthTrackIndex = 2;

juce::ValueTree slotOf(Extension& extension)
{
    return extension.rootTree.getChildWithName(IDs::Slots).getChild(0);
}
} // namespace

StressProject::StressProject()
{
    sim.setProjectPath(sim.currentProject(), resource.path() + "/Stress.RPP");
    sim.addTrack("Host");
    slotTrack = sim.addTrack("Slot 1");
    synth = sim.addTrack("Synth");
    bus = sim.addTrack("Bus");

    services.getApi = [this](const char* name) { return sim.getReaperApi(name); };
    context = std::make_unique<vst3host::HostContext>(&services);
    processor = std::make_unique<AudioPluginAudioProcessor>();
    processor->setIHostApplication(context.get());

    ReaperApi::TrackFX_AddByName(synth, "VST3: SimFilter", false, -1);
    ReaperApi::CreateTrackSend(synth, bus);
    sim.addTakeFx(sim.addTake(sim.addItem(synth), "take"), "SimGain");
    slotOf(extension()).setProperty("TrackGUID", trackGuidHex(slotTrack), nullptr);
    extension().scanProject();
}

// The carriers stay in the project as the instance goes.
StressProject::~StressProject()
{
    processor.reset();
}

juce::ValueTree
StressProject::addKnob(std::initializer_list<std::pair<juce::Identifier, juce::var>> props)
{
    auto knob = state_trees::knob(
        ++knobs, {{IDs::id, "knob-" + juce::Uuid().toString()}, {IDs::BaseValue, 0.3}});
    for (const auto& [name, value] : props)
        knob.setProperty(name, value, nullptr);
    extension().paramsTree.appendChild(knob, nullptr);
    graph().addedParamIds.add(GraphTreeNames::idOf(knob));
    graph().needsRebuild = true;
    return knob;
}

juce::ValueTree StressProject::addFxKnob(int param)
{
    return addKnob({{IDs::Track, synthTrackIndex}, {IDs::FX, 0}, {IDs::Param, param}});
}

juce::ValueTree StressProject::addTakeKnob(int param)
{
    return addKnob({{IDs::Track, synthTrackIndex},
                    {IDs::FX, 0},
                    {IDs::Param, param},
                    {IDs::Item, 0},
                    {IDs::Take, 0}});
}

juce::ValueTree StressProject::addTrackKnob(int volPanParam, bool onSend, bool onMaster)
{
    auto knob = addKnob(
        {{IDs::Track, onMaster ? -1 : synthTrackIndex}, {IDs::FX, -1}, {IDs::Param, volPanParam}});
    if (onSend)
        knob.setProperty(IDs::Sendidx, 0, nullptr);
    return knob;
}

juce::ValueTree StressProject::addSource(const juce::String& type, const juce::String& prefix)
{
    auto source = state_trees::sourceNode(type, prefix + juce::Uuid().toString(),
                                          slotOf(extension())[IDs::id], {{IDs::Value, 0.4}});
    extension().macrosTree.appendChild(source, nullptr);
    graph().addedMacroIds.add(GraphTreeNames::idOf(source));
    graph().needsRebuild = true;
    return source;
}

juce::ValueTree StressProject::addMacro(double value)
{
    auto macro = addSource("Macro" + juce::String(++sources), "macro-");
    macro.setProperty(IDs::Value, value, nullptr);
    return macro;
}

juce::ValueTree StressProject::addModulator(bool envelope, bool synced)
{
    auto props = state_trees::modulatorProps(
        envelope,
        {{IDs::mode, synced ? "Sync" : "Free"}, {IDs::freeRate, 0.8}, {IDs::rate, "1/16"}},
        {{0.0, 0.0}, {0.2, 1.0}, {0.4, 0.6}, {0.6, 0.6}, {1.0, 0.0}});
    // The node reads its Props when the rebuild makes it.
    auto node = addSource("LFO" + juce::String(++sources), "lfo-");
    node.appendChild(props, nullptr);
    return node;
}

void StressProject::linkTo(juce::ValueTree source, const juce::ValueTree& target, double depth,
                           bool bipolar)
{
    auto entry = state_trees::link(target, "control-" + juce::Uuid().toString(), depth);
    entry.setProperty(IDs::Bipolar, bipolar, nullptr);
    source.appendChild(entry, nullptr);
}

void StressProject::remove(const juce::ValueTree& node)
{
    auto parent = node.getParent();
    const auto id = GraphTreeNames::idOf(node);
    parent.removeChild(node, nullptr);
    if (parent == extension().paramsTree)
        graph().removedParamIds.add(id);
    else
        graph().pendingCarrierDeletions.insert(id);
    graph().needsRebuild = true;
}

bool StressProject::rebuild()
{
    auto& ext = extension();
    ext.paramLinkManager.rebuild(ext.modulationEngine, ext.carriers, ext.modulatorNodes,
                                 ext.projectScan);
    return !ext.paramLinkManager.needsRebuild;
}
