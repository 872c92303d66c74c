#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The component that hosts the editor page. The plug-in instance reaches it
// only through the weak reference kept in its PageUpdateBatch.
class WebView : public juce::Component
{
public:
    WebView() = default;
    ~WebView() override = default;

    // Runs a script in the page without waiting for a result. The page itself
    // is not hosted yet, so nothing runs; a derived view may observe scripts.
    virtual void evaluateScript(const juce::String& script) { juce::ignoreUnused(script); }

    // Set while a page handler applies a structural change that ends in a
    // full refresh of the page.
    bool structuralChangeGuard = false;

private:
    JUCE_DECLARE_NON_COPYABLE(WebView)
};
