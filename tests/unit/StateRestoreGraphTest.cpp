// What a state restore does to the run-time modulation graph: bound to the
// new tree, emptied without racing an audio pass, and every restored node
// listed for the next rebuild.

#include "extension/instance/Extension.h"
#include "support/StateBlobBytes.h"
#include "shell/processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
const std::string restoredText =
    "<Ferrulo><Params><Param1 id=\"knob-r1\" FX=\"-1\" Param=\"2\" BaseValue=\"0.5\"/>"
    "<Param2 id=\"knob-r2\" FX=\"-1\" Param=\"3\" BaseValue=\"0.5\"/></Params>"
    "<Macros Assign=\"-1\"><Macro1 id=\"macro-r\"><Param1 id=\"control-r\"/></Macro1>"
    "<LFO1 id=\"lfo-r\"/></Macros><Comments/><Slots/></Ferrulo>";

void restore(AudioPluginAudioProcessor& processor, const std::string& text)
{
    const auto blob = state_blob_bytes::make(text);
    processor.setStateInformation(blob.data(), static_cast<int>(blob.size()));
}

// A knob node in the graph, built by a rebuild (knobs need no REAPER).
void buildGraphWithOneKnob(Extension& extension)
{
    juce::ValueTree knob{"Param1"};
    knob.setProperty("id", "knob-old", nullptr);
    knob.setProperty("FX", -1, nullptr);
    knob.setProperty("Param", 2, nullptr);
    knob.setProperty("BaseValue", 0.25, nullptr);
    extension.paramsTree.appendChild(knob, nullptr);

    auto& graph = extension.paramLinkManager;
    graph.setTree(extension.rootTree);
    graph.addedParamIds.add("knob-old");
    graph.rebuild(extension.modulationEngine, extension.carriers, extension.modulatorNodes,
                  extension.projectScan);
    ASSERT_EQ(graph.nodes.size(), 1);
    ASSERT_EQ(graph.bindings.size(), 1);
}

void rebuild(Extension& extension)
{
    extension.paramLinkManager.rebuild(extension.modulationEngine, extension.carriers,
                                       extension.modulatorNodes, extension.projectScan);
}
} // namespace

TEST(StateRestoreGraph, BindsTheNewTreeEmptiesTheGraphAndListsEveryRestoredNode)
{
    AudioPluginAudioProcessor processor;
    auto& extension = processor.getExtension();
    buildGraphWithOneKnob(extension);
    auto& graph = extension.paramLinkManager;
    graph.needsRebuild = false;

    restore(processor, restoredText);

    EXPECT_EQ(graph.rootTree, extension.rootTree);
    EXPECT_EQ(graph.macrosTree, extension.macrosTree);
    EXPECT_EQ(graph.paramsTree, extension.paramsTree);
    EXPECT_TRUE(graph.needsRebuild);
    EXPECT_TRUE(graph.nodes.isEmpty());
    EXPECT_TRUE(graph.bindings.isEmpty());
    EXPECT_EQ(graph.addedParamIds, juce::StringArray({"knob-r1", "knob-r2"}));
    EXPECT_EQ(graph.addedMacroIds, juce::StringArray({"macro-r", "lfo-r"}));

    // A second restore before any rebuild lists the ids again; the rebuild
    // makes one node per id all the same.
    restore(processor, restoredText);
    EXPECT_EQ(graph.addedParamIds, juce::StringArray({"knob-r1", "knob-r2", "knob-r1", "knob-r2"}));
    rebuild(extension);
    EXPECT_EQ(graph.nodes.size(), 2);
    EXPECT_EQ(graph.findBindingIndex("knob-old"), -1);
    EXPECT_GE(graph.findBindingIndex("knob-r2"), 0);
}

TEST(StateRestoreGraph, WhileAnAudioPassHoldsTheGraphItsNodesGoQuietAndTheRebuildEmptiesThem)
{
    AudioPluginAudioProcessor processor;
    auto& extension = processor.getExtension();
    buildGraphWithOneKnob(extension);
    auto& graph = extension.paramLinkManager;

    {
        ParamLinkManager::AudioGraphPass pass(graph);
        ASSERT_TRUE(pass.entered());
        restore(processor, restoredText);

        // The pass still reads the old arrays: nothing it holds was deleted,
        // and every node is switched off.
        ASSERT_EQ(graph.nodes.size(), 1);
        EXPECT_FALSE(graph.nodes[0]->active.get());
        EXPECT_EQ(graph.nodes[0]->modulatorState.get(), nullptr);
        EXPECT_TRUE(extension.stateReloaded.load());

        rebuild(extension); // backs off while the pass runs
        EXPECT_EQ(graph.nodes.size(), 1);
    }

    rebuild(extension);
    EXPECT_EQ(graph.nodes.size(), 2);
    EXPECT_EQ(graph.findBindingIndex("knob-old"), -1);
    EXPECT_GE(graph.findBindingIndex("knob-r1"), 0);
    EXPECT_GE(graph.findBindingIndex("knob-r2"), 0);
}

TEST(StateRestoreGraph, ARefusedBlobLeavesTheGraphAlone)
{
    AudioPluginAudioProcessor processor;
    auto& extension = processor.getExtension();
    buildGraphWithOneKnob(extension);
    auto& graph = extension.paramLinkManager;
    graph.needsRebuild = false;

    restore(processor, "<Ferrulo><Params>"); // cut short

    EXPECT_FALSE(graph.needsRebuild);
    EXPECT_EQ(graph.nodes.size(), 1);
    EXPECT_TRUE(graph.addedParamIds.isEmpty());
    EXPECT_FALSE(extension.stateReloaded.load());
}
