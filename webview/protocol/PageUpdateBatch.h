#pragma once

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <string>
#include <unordered_map>

class WebView;

// Weak reference to the page host: empty while no editor is open.
using WebViewRef = juce::Component::SafePointer<WebView>;

// Live values queued for the page between two timer ticks, sent in one call
// per tick. Message thread only.
//
// The maps hold each tick's whole picture of the nodes it names. The page is
// sent that picture in full once (the first batch, and the first after
// sendEverythingNext()); later batches carry only the fields that differ
// from what the page was sent, marked "__delta__", with null for a depth
// (and with it the arcs and modulated text), a modulated text or arcs that
// went. A node absent from a tick keeps what the page has. LFO positions
// equal to the last ones sent are not sent again.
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

    // Forgets what the page was sent, so that the next batch is sent in
    // full: for a page that received a new document, or that changed values
    // on its own.
    void sendEverythingNext();

    // The same for one node.
    void sendInFullNext(const juce::String& id);

private:
    // What the page holds for one node, as far as the batches told it.
    struct Sent
    {
        double value = 0.0;
        double depth = 0.0;
        juce::String displayText;
        juce::String modulatedText;
        juce::var arcs;
        std::string arcsJson;
        bool hasValue = false;
        bool hasDisplayText = false;
        bool hasDepth = false;
        bool hasModulatedText = false;
        bool hasArcs = false;
    };

    // One node's fields in this tick's maps.
    struct Fields
    {
        std::optional<double> value, depth;
        std::optional<juce::String> displayText, modulatedText;
        std::optional<juce::var> arcs;
    };

    // The delta sections being written.
    struct DeltaText
    {
        std::string values, displayTexts, depths, modulatedTexts, arcs;
    };

    void clearMaps();
    void writeBatchJson();
    bool writeDeltaJson();
    Fields fieldsOf(const juce::String& id) const;
    void remember(const juce::String& id, const Fields& fields);
    void addChanges(const juce::String& id, const Fields& fields, DeltaText& delta);

    std::unordered_map<juce::String, Sent> sent;
    const juce::Component* sentTo = nullptr;
    bool sendFull = true;
    std::string arcsScratch; // the arcs of the node at hand, as JSON
    juce::String sentPositions;

    // Kept between ticks so that their capacity is reused.
    std::string batchJson;
    std::string batchScript;
};

// Runs a script in the page when the reference names a live WebView;
// does nothing otherwise.
void evaluateInPage(const WebViewRef& webView, const juce::String& script);

// True while a live WebView applies a structural change from the page.
bool isApplyingPageChange(const WebViewRef& webView);
