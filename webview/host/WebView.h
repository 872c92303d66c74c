#pragma once

#include "browser/WebBrowserComponent.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

class AudioPluginAudioProcessor;
class Extension;

// The component that hosts the editor page: it builds the browser with the
// page's resource provider and the page's events, opens the page and fills
// itself with it. One per open editor window; the plug-in instance reaches
// it only through the weak reference kept in its PageUpdateBatch.
class WebView : public juce::Component, public juce::ActionListener, public juce::ComponentListener
{
public:
    // The processor must already own its Extension.
    explicit WebView(AudioPluginAudioProcessor& processor);
    ~WebView() override;

    void resized() override;

    // Runs the message text as script in the page.
    void actionListenerCallback(const juce::String& message) override;

    // Runs a script in the page without waiting for a result. Virtual so that
    // tests can observe what the native side sends.
    virtual void evaluateScript(const juce::String& script);

    // The page has mounted and announced itself ("REACT_READY").
    virtual void reactReady(const juce::var& payload);

    // Brings the page and the project side up to date: rescans the project,
    // creates missing slot tracks and starts an update check. The reason is
    // not used. Virtual so that tests can observe refreshes.
    virtual void fullRefresh(const juce::String& reason);

    // The address at which the page is served (the loopback bridge's).
    juce::String getPageAddress() const;

    // Set while a page handler applies a structural change that ends in a
    // full refresh of the page.
    bool structuralChangeGuard = false;

    AudioPluginAudioProcessor& processor;
    Extension* extension;
    juce::ValueTree root;
    juce::UndoManager* undoManager;

private:
    juce::WebBrowserComponent::Options browserOptions();

    juce::WebBrowserComponent browser;

public:
    // The node clipboard and the flags that group the page's edits into
    // undo steps; they live as long as the editor window.
    juce::String clipboardPatch;
    bool batchInProgress = false;
    bool startNewTransactionOnNextChange = true;

private:
    JUCE_DECLARE_NON_COPYABLE(WebView)
};
