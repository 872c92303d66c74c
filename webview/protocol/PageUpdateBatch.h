#pragma once

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

class WebView;

// Weak reference to the page host: empty while no editor is open.
using WebViewRef = juce::Component::SafePointer<WebView>;

// Live values queued for the page between two timer ticks, sent in one call
// per tick. Message thread only.
class PageUpdateBatch
{
public:
    static constexpr int initialSlots = 101;

    WebViewRef webView;
    juce::HashMap<juce::String, double> values{initialSlots};
    juce::HashMap<juce::String, juce::String> displayValues{initialSlots};
    juce::HashMap<juce::String, double> modDepths{initialSlots};
    juce::HashMap<juce::String, juce::String> modulatedDisplayValues{initialSlots};
    juce::HashMap<juce::String, juce::var> modArcs{initialSlots};
    juce::var lfoPositions;
    bool positionsDirty = false;

    // Sends what the batch holds: at most one batch call and one positions
    // assignment. Without a live page everything pending is dropped.
    void flushPageUpdates();

private:
    void clearMaps();
    void writeBatchJson();

    // Kept between ticks so that their capacity is reused.
    std::string batchJson;
    std::string batchScript;
};

// Runs a script in the page when the reference names a live WebView;
// does nothing otherwise.
void evaluateInPage(const WebViewRef& webView, const juce::String& script);

// True while a live WebView applies a structural change from the page.
bool isApplyingPageChange(const WebViewRef& webView);
