#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The open editor page as the layers below its event handlers reach it: a
// script run in the page, the page's full refresh, and the flag raised while
// a structural change from the page is applied. The WebView
// (handlers/host/WebView.h) is the page host; an instance holds only a weak
// reference to it, in its PageUpdateBatch.
class PageHost : public juce::Component
{
public:
    // Runs a script in the page without waiting for a result.
    virtual void evaluateScript(const juce::String& script) = 0;

    // Gives the page the whole editor state again; the reason is a label only.
    virtual void fullRefresh(const juce::String& reason) = 0;

    // Set while a page handler applies a structural change that ends in a
    // full refresh of the page.
    bool structuralChangeGuard = false;
};
