/*
 * Lends a view's editing state to graph edits; the refresh callback captures the view by
 * reference, so the view must outlive it.
 */
#include "graph/GraphEditContext.h"

#include "webview/host/WebView.h"

GraphEditContext graphEditContextOf(WebView& view)
{
    return {
        *view.extension,      view.root,
        *view.undoManager,    view.structuralChangeGuard,
        view.batchInProgress, [&view](const juce::String& reason) { view.fullRefresh(reason); }};
}
