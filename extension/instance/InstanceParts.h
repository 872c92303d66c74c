#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <memory>
#include <vector>

class Extension;
class ThemeEditor;
struct CapturedTarget;

// The parts of an instance that live in the layers above the extension core,
// reached from here through this table of calls only: the theme editor (the
// library's theme files), adding a knob for a captured parameter and placing
// a node on the canvas grid (graph editing), and the other instances of the
// plug-in (the plug-in shell's registry). The plug-in shell fills it once per
// process (provideInstanceParts, shell/processor/InstanceParts.h) before it
// makes an Extension; so does the tests' main. An empty entry leaves its part
// out: no theme editor, no knob added, a node left where it is, no other
// instance. Message thread.
struct InstanceParts
{
    // A theme editor, deleted by the code that made it.
    using ThemeEditorOwner = std::unique_ptr<ThemeEditor, void (*)(ThemeEditor*)>;

    // The theme editor of an instance whose theme files are in `folder`.
    ThemeEditorOwner (*makeThemeEditor)(const juce::File& folder) = nullptr;
    // The theme records slot tracks take their colours from.
    const std::map<juce::String, juce::var>& (*themeRecords)(const ThemeEditor& editor) = nullptr;

    // Makes a knob node for a captured target (editing/graph/AddParamNode.h).
    bool (*addKnob)(Extension& extension, const CapturedTarget& target, int x, int y) = nullptr;

    // Canvas positions (editing/graph/NodePlacement.h): a node's property as
    // a position, and a node's position stored snapped to the grid.
    int (*canvasProperty)(const juce::ValueTree& node, const juce::Identifier& property,
                          int whenAbsent) = nullptr;
    void (*setNodePositionSnapped)(juce::ValueTree node, int x, int y,
                                   juce::UndoManager* undoManager) = nullptr;

    // The Extensions of every instance bound to REAPER in this process.
    std::vector<Extension*> (*boundExtensions)() = nullptr;
};

// The process's table; every entry empty until one is set.
const InstanceParts& instanceParts();
void setInstanceParts(const InstanceParts& parts);
