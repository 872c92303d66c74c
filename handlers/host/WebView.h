#pragma once

#include "browser/WebBrowserComponent.h"
#include "pagechannel/host/PageHost.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

class Extension;
class ModulatorNode;
struct PageEventEntry;

// The component that hosts the editor page: it builds the browser with the
// page's resource provider and every page event and native function of the
// registration table (handlers/events/EventRegistry.h), opens the page and
// fills itself with it. One per open editor window; the plug-in instance
// reaches it only as a PageHost, through the weak reference kept in its
// PageUpdateBatch.
class WebView : public PageHost, public juce::ActionListener, public juce::ComponentListener
{
public:
    // The page of the instance `extension`, which must outlive it.
    explicit WebView(Extension& extension);
    ~WebView() override;

    void resized() override;

    // Runs the message text as script in the page.
    void actionListenerCallback(const juce::String& message) override;

    // Runs a script in the page without waiting for a result. Virtual so that
    // tests can observe what the native side sends.
    void evaluateScript(const juce::String& script) override;

    // Runs the handler of one registered page event or native function with
    // its payload (completion: empty for a page event). Virtual so that tests
    // can observe what the page sends.
    virtual void receivePageEvent(const PageEventEntry& entry, const juce::var& payload,
                                  juce::WebBrowserComponent::NativeFunctionCompletion completion);

    // Gives the page the whole editor state again with a fresh look at the
    // project: sends the editor state document, rescans the project, creates
    // missing slot tracks and starts an update check, in this order. The
    // reason is a label only. Virtual so that tests can observe refreshes.
    void fullRefresh(const juce::String& reason) override;

    // The address at which the page is served (the loopback bridge's).
    juce::String getPageAddress() const;

    // Reads the theme folder and sends the page every theme record in it
    // ("themesLoaded"). Defined with the theme events.
    void sendThemesToPage();

    Extension* extension;
    juce::ValueTree root;
    juce::UndoManager* undoManager;
    // The live LFO and envelope objects, found by node id.
    juce::OwnedArray<ModulatorNode>* modulatorNodes;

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
