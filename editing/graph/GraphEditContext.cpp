/*
 * Both overloads gather references to the host's own flags and undo history, so operations on
 * either context act on the same state.
 */
#include "editing/graph/GraphEditContext.h"

#include "handlers/events/EventFrame.h"
#include "handlers/host/WebView.h"

#include <utility>

GraphEditContext graphEditContextOf(WebView& view)
{
    // Captures the view by reference, so the context must not outlive it.
    auto refresh = [&view](const juce::String& reason) { view.fullRefresh(reason); };
    return {*view.extension,      view.root,         *view.undoManager, view.structuralChangeGuard,
            view.batchInProgress, std::move(refresh)};
}

GraphEditContext graphEditContextOf(EventContext& context)
{
    auto refresh = [&context](const juce::String& reason) { context.fullRefresh(reason); };
    return {context.extension,       context.root,
            context.undoManager,     context.structuralChangeGuard,
            context.batchInProgress, std::move(refresh)};
}
