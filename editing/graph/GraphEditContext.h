#pragma once

// What the graph operations behind the page's structural edits work on: the
// instance, the state tree and its undo history, the page host's flags that
// group edits into undo steps and keep the tree listeners quiet toward the
// page, and the page's full refresh. Built from the open editor's WebView by
// graphEditContextOf (handlers/events/EventFrame.h); tests build one over an
// Extension and flags of their own. Message thread.
//
// A page event handler passes graphEditContextOf(context) for its
// EventContext; the operations then share its flags and its full refresh.

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

class Extension;

struct GraphEditContext
{
    Extension& extension;
    juce::ValueTree root;
    juce::UndoManager& undoManager;
    // Set while a structural change from the page is applied; the
    // Extension's listeners then send the page nothing of their own.
    bool& structuralChangeGuard;
    // Set while a handler runs several operations as one undo step.
    bool& batchInProgress;
    // Sends the page the whole editor state again; the reason is a label.
    std::function<void(const juce::String& reason)> fullRefresh;
};
