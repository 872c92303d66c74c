#pragma once

// The frame every page event handler runs in.
//
// Handlers. Every page event and native function the WebView registers is a
// row of the table in handlers/events/EventRegistry.cpp, pointing at a free
// function of one signature:
//
//     void onSomeEvent(EventContext& context, const juce::var& payload);
//
// The payload is the event's JSON value (for a native function its first
// argument, void when there is none). Handlers run on the message thread,
// one at a time, in the order the page sent them, and answer the page only
// through scripts (context.runInPage), the per-tick batch or a full refresh;
// a native function answers through context.complete.
//
// Payload. readText / readInt / readBool read one key with the framework's
// conversions (a number gives its decimal text, an integer drops the
// fraction toward zero, a non-zero number is true); readNumber reads text as
// number_text::read does (beyond the double range as infinity). A missing
// key, or a payload that is not an object, reads as "", 0, 0.0 or false;
// nothing is an error. readValue gives the raw value (void when absent).
//
// Numbers. Every number from the page is finite. An event whose payload
// holds a JSON number that is not (beyond the double range, such as 1e999)
// is refused before its handler runs; a handler that takes numbers checks
// each of them, which also catches text read as a number ("nan", "inf",
// "2e4294967296"), before its first write:
//     if (!numbersAreFinite(context, payload, {"zoom", "x", "y"}))
//         return;
// and a list of objects with numbersAreFiniteInEach. A value that does not
// read as a finite number (one narrowed to single precision: as a float),
// or that is text the framework's conversions would read as another number
// than number_text::read does (see number_text::frameworkReadsAlike: an
// exponent of ten digits or more, such as "1e-99999999999", among others),
// refuses the whole event, as a malformed payload is refused: the handler
// stores nothing, and the console names the event and the key.
//
// Nodes. A group ("Params", "Macros", "Comments", "Slots") is the first child
// of the root with that type; a node of a group is its first direct child
// whose "id" equals the given text exactly. An empty id finds nothing.
// Nothing searches deeper. A handler whose node is missing skips the writes
// that need it and still does its other steps.
//
// Transactions, begun before a handler's first write:
// - named: context.beginNamedTransaction("Label Change");
// - unnamed: context.beginUnnamedTransaction();
// - none: the writes join the most recent step.
// Beginning only records the name: the step comes into being with its first
// change, a begin without changes leaves no step, and a later begin before
// any change replaces the pending name.
//
// Gesture rule (startNewTransactionOnNextChange): one drag is one step.
// - grab ("PARAM_EDIT_STARTED"): gestureStarted(context);
// - each value write of a drag: beginGestureWrite(context[, name]) before it;
//   it opens a step when the flag is set and clears the flag, otherwise the
//   write joins the step in progress;
// - release ("PARAM_EDIT_ENDED"): gestureEnded(context) at the end.
//
// Batch rule (batchInProgress): a handler that runs sub-operations as one
// step holds a BatchScope for their duration; the flag is true inside and
// the value from before is restored on every path out, so nested batches
// restore the outer state. Sub-operations that would begin a step of their
// own begin none while inBatch(context); an outer handler that may itself
// run inside a batch begins its named step only when !scope.wasInBatch().
//
// Structural guard (structuralChangeGuard): a handler that applies a
// structural change that came from the page, ending in a full refresh, holds
// a StructuralChangeScope while it changes the tree. Meanwhile the
// Extension's tree listeners send the page nothing (isApplyingPageChange);
// the guard does not touch the undo history.
//
// Refresh rule: after a change of the graph's structure or of anything the
// page derives from the whole document (nodes, links, slots, themes,
// automation modes, mapping and learn modes) a handler ends with
// context.fullRefresh(reason). Value edits, labels, the viewport, lane
// visibility and envelope point edits ask for none.

#include "browser/WebBrowserComponent.h"
#include "editing/graph/GraphEditContext.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <initializer_list>

class Extension;
class ModulatorNode;
class PageUpdateBatch;
class WebView;

// What a handler works with: the page host, the instance behind it, and the
// host's shared flags and node clipboard. Built for one page event; cheap, so
// the WebView's own operations may build one for themselves.
class EventContext
{
public:
    using Completion = juce::WebBrowserComponent::NativeFunctionCompletion;

    explicit EventContext(WebView& webView, Completion completion = {},
                          juce::String eventName = {});

    WebView& webView;
    // The page event or native function handled, for console lines; empty
    // when the frame was built for another purpose.
    const juce::String eventName;
    Extension& extension;
    juce::ValueTree& root;
    juce::UndoManager& undoManager;
    juce::OwnedArray<ModulatorNode>& modulatorNodes;
    PageUpdateBatch& pageUpdates;

    // The WebView's flags and node clipboard (rules above).
    bool& structuralChangeGuard;
    bool& batchInProgress;
    bool& startNewTransactionOnNextChange;
    juce::String& clipboardPatch;

    // Node lookup.
    juce::ValueTree group(const juce::Identifier& groupType) const;
    juce::ValueTree findInGroup(const juce::Identifier& groupType, const juce::String& id) const;
    juce::ValueTree findParam(const juce::String& id) const;
    juce::ValueTree findMacro(const juce::String& id) const;
    juce::ValueTree findComment(const juce::String& id) const;
    juce::ValueTree findSlot(const juce::String& id) const;

    // Undo transactions.
    void beginNamedTransaction(const juce::String& name);
    void beginUnnamedTransaction();

    // The page: a script run without waiting for it, and the full refresh.
    void runInPage(const juce::String& script);
    void fullRefresh(const juce::String& reason);

    // Native functions: true while handling a native-function call.
    // complete() answers the page's call; a second answer, or one for a
    // page event, is ignored.
    bool isNativeFunctionCall() const;
    void complete(const juce::var& result);

private:
    Completion completion;
    bool completed = false;
};

// Payload reading.
const juce::var& readValue(const juce::var& payload, const char* key);
juce::String readText(const juce::var& payload, const char* key);
// Out-of-range and non-finite numbers read as the nearest int (0 for NaN).
int readInt(const juce::var& payload, const char* key);
double readNumber(const juce::var& payload, const char* key);
bool readBool(const juce::var& payload, const char* key);

// Numbers (rule above): true when each key's value reads as a finite number
// (an absent key reads as 0); otherwise false, after the console line.
enum class NumberPrecision
{
    full,  // as a double
    single // as a float, for values the handler narrows to single precision
};
bool numbersAreFinite(EventContext& context, const juce::var& payload,
                      std::initializer_list<const char*> keys,
                      NumberPrecision precision = NumberPrecision::full);
// The same for every element of `list` (nothing to check when it is not a
// list), which the console line calls `listName`.
bool numbersAreFiniteInEach(EventContext& context, const juce::var& list, const char* listName,
                            std::initializer_list<const char*> keys,
                            NumberPrecision precision = NumberPrecision::full);
// True when no JSON number anywhere in the payload is beyond the double
// range; otherwise false, after the console line. WebView runs every event
// through this before its handler.
bool jsonNumbersAreFinite(EventContext& context, const juce::var& payload);

// The first direct child of the root's group `groupType` whose "id" is `id`;
// invalid when the group, the node or the id is missing.
juce::ValueTree findNodeInGroup(const juce::ValueTree& root, const juce::Identifier& groupType,
                                const juce::String& id);

// Gesture rule.
void gestureStarted(EventContext& context);
// True when this write opened a new step (named `name`, empty: unnamed).
bool beginGestureWrite(EventContext& context, const juce::String& name = {});
void gestureEnded(EventContext& context);

// Batch rule.
bool inBatch(const EventContext& context);

class BatchScope
{
public:
    explicit BatchScope(EventContext& context);
    ~BatchScope();

    // The flag's value when the scope began.
    bool wasInBatch() const { return outer; }

private:
    bool& flag;
    const bool outer;

    JUCE_DECLARE_NON_COPYABLE(BatchScope)
};

// Structural guard.
class StructuralChangeScope
{
public:
    explicit StructuralChangeScope(EventContext& context);
    ~StructuralChangeScope();

private:
    bool& flag;
    const bool outer;

    JUCE_DECLARE_NON_COPYABLE(StructuralChangeScope)
};

// The graph operations' context (editing/graph/GraphEditContext.h) of an
// open editor: its WebView's instance, tree, undo manager and flags, and
// WebView::fullRefresh. The WebView must outlive it.
GraphEditContext graphEditContextOf(WebView& view);

// The same for a page event being handled, refreshing through the event's
// context. The EventContext must outlive it.
GraphEditContext graphEditContextOf(EventContext& context);
