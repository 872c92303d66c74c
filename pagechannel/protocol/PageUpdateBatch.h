#pragma once

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "foundation/shared/TextHash.h"
#include "pagechannel/host/PageHost.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Weak reference to the page host: empty while no editor is open.
using WebViewRef = juce::Component::SafePointer<PageHost>;

// Live values queued for the page between two timer ticks, sent in one call
// per tick. Message thread only.
//
// The sections hold each tick's whole picture of the nodes it names. The
// page is sent that picture in full once (the first batch, and the first
// after sendEverythingNext()); later batches carry only the fields that
// differ from what the page was sent, marked "__delta__", with null for a
// depth (and with it the arcs and modulated text), a modulated text or arcs
// that went. A node absent from a tick keeps what the page has. LFO
// positions equal to the last ones sent are not sent again.
//
// Every node has one record, found by its id once per write and kept from
// tick to tick with what the page was last sent; entries are written in the
// order their nodes were first queued in the tick.
class PageUpdateBatch
{
public:
    // One node's fields queued for the next flush.
    struct Pending
    {
        std::optional<double> value, depth;
        std::optional<juce::String> displayText, modulatedText;
        std::optional<juce::var> arcs;
    };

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

    struct Node
    {
        juce::String id;
        Pending pending;
        Sent sent;
        bool queued = false; // in this tick's queue
        bool known = false;  // `sent` describes what the page holds
    };

public:
    // One section of the batch (values, display texts, ...): a map from node
    // id to that field of the node's pending fields.
    template <typename Value> class Section
    {
    public:
        using Field = std::optional<Value> Pending::*;

        Section(PageUpdateBatch& owner, Field pendingField) : batch(owner), field(pendingField) {}
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;

        void set(const juce::String& id, const Value& value)
        {
            batch.pendingFor(id).*field = value;
        }

        bool contains(const juce::String& id) const
        {
            const auto* node = batch.queuedNode(id);
            return node != nullptr && (node->pending.*field).has_value();
        }

        // The queued value, or a default one.
        Value operator[](const juce::String& id) const
        {
            const auto* node = batch.queuedNode(id);
            return node != nullptr ? (node->pending.*field).value_or(Value()) : Value();
        }

        int size() const
        {
            int count = 0;
            for (const auto* node : batch.queue)
                count += (node->pending.*field).has_value() ? 1 : 0;
            return count;
        }

        void clear()
        {
            for (auto* node : batch.queue)
                (node->pending.*field).reset();
        }

        // Walks the queued entries in queue order.
        class Iterator
        {
        public:
            Iterator(const Section& s, size_t at) : section(s), index(at) { skip(); }
            const juce::String& getKey() const { return node()->id; }
            const Value& getValue() const { return *(node()->pending.*section.field); }
            Iterator& operator++()
            {
                ++index;
                skip();
                return *this;
            }
            bool operator!=(const Iterator& other) const { return index != other.index; }
            bool operator==(const Iterator& other) const { return index == other.index; }

        private:
            const Node* node() const { return section.batch.queue[index]; }
            void skip()
            {
                while (index < section.batch.queue.size() &&
                       !(node()->pending.*section.field).has_value())
                    ++index;
            }
            const Section& section;
            size_t index;
        };

        Iterator begin() const { return Iterator(*this, 0); }
        Iterator end() const { return Iterator(*this, batch.queue.size()); }

    private:
        PageUpdateBatch& batch;
        Field field;
    };

    PageUpdateBatch() = default;
    PageUpdateBatch(const PageUpdateBatch&) = delete;
    PageUpdateBatch& operator=(const PageUpdateBatch&) = delete;

    WebViewRef webView;
    Section<double> values{*this, &Pending::value};
    Section<juce::String> displayValues{*this, &Pending::displayText};
    Section<double> modDepths{*this, &Pending::depth};
    Section<juce::String> modulatedDisplayValues{*this, &Pending::modulatedText};
    Section<juce::var> modArcs{*this, &Pending::arcs};
    juce::var lfoPositions;
    bool positionsDirty = false;

    // The node's pending fields, queued: for a caller that sets several of
    // them at once (one lookup of the id instead of one per section).
    Pending& pendingFor(const juce::String& id);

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
    // One node's fields in this tick's sections, as the page reads them: a
    // display text only with a value, a modulated text and arcs only with a
    // depth. Null for a field the tick lacks.
    struct Fields
    {
        const double* value = nullptr;
        const double* depth = nullptr;
        const juce::String* displayText = nullptr;
        const juce::String* modulatedText = nullptr;
        const juce::var* arcs = nullptr;
    };

    // The delta sections being written.
    struct DeltaText
    {
        std::string values, displayTexts, depths, modulatedTexts, arcs;
        void clear();
        bool empty() const;
    };

    const Node* queuedNode(const juce::String& id) const;
    void clearPending();
    bool anyValueOrArcs() const;
    void writeBatchJson();
    bool writeDeltaJson();
    static Fields fieldsOf(const Pending& pending);
    template <typename Visit> void forEachStatedNode(Visit&& visit);
    void remember(Node& node, const Fields& fields);
    void addChanges(Node& node, const Fields& fields);

    std::unordered_map<juce::String, std::unique_ptr<Node>, TextHash> nodes;
    std::vector<Node*> queue;
    const juce::Component* sentTo = nullptr;
    bool sendFull = true;
    std::string arcsScratch; // the arcs of the node at hand, as JSON
    juce::String sentPositions;

    // Kept between ticks so that their capacity is reused.
    DeltaText delta;
    std::string batchJson;
    std::string batchScript;
};

// Runs a script in the page when the reference names a live page host;
// does nothing otherwise.
void evaluateInPage(const WebViewRef& webView, const juce::String& script);

// True while a live page host applies a structural change from the page.
bool isApplyingPageChange(const WebViewRef& webView);
