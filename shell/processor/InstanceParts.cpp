/*
 * Gives the extension code a table of functions for making theme editors, editing the graph and
 * listing live instances. The table must be filled before an Extension is constructed, which the
 * processor's constructor sees to.
 */
#include "shell/processor/InstanceParts.h"

#include "editing/graph/AddParamNode.h"
#include "editing/graph/NodePlacement.h"
#include "editing/library/themes/ThemeEditor.h"
#include "extension/instance/Extension.h"
#include "extension/instance/InstanceParts.h"
#include "shell/processor/PluginProcessor.h"
#include "shell/processor/ProcessorRegistry.h"

namespace
{
InstanceParts::ThemeEditorOwner makeThemeEditor(const juce::File& folder)
{
    // The deleter travels with the pointer, so the owner can destroy a ThemeEditor without knowing
    // its full type.
    return {new ThemeEditor(folder), [](ThemeEditor* editor) { delete editor; }};
}

const std::map<juce::String, juce::var>& themeRecords(const ThemeEditor& editor)
{
    // Returned by reference: the records are usable only while the editor lives.
    return editor.themes;
}

std::vector<Extension*> boundExtensions()
{
    std::vector<Extension*> extensions;
    // Collects non-owning pointers in registry order; the list is a snapshot and doesn't follow
    // later changes.
    for (auto* processor : ProcessorRegistry::processors())
        if (processor->hasExtension())
            extensions.push_back(&processor->getExtension());
    return extensions;
}
} // namespace

void provideInstanceParts()
{
    setInstanceParts({.makeThemeEditor = makeThemeEditor,
                      .themeRecords = themeRecords,
                      .addKnob = addParamNode,
                      .canvasProperty = canvasProperty,
                      .setNodePositionSnapped = setNodePositionSnapped,
                      .boundExtensions = boundExtensions});
}
