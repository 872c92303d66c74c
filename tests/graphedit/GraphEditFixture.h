#pragma once

// An instance with an open page host that records what it is sent and the
// full refreshes asked of it, and the graph operations' context over that
// host: its tree, its undo manager and its flags. Graphs are built directly
// in the tree, as a restored state holds them (every node in the selected
// slot and theme), without undo and without the Extension's listeners; the
// operations under test then run with the listeners live.

#include "extension/instance/Extension.h"
#include "editing/graph/GraphEditContext.h"
#include "foundation/shared/Identifiers.h"
#include "support/JucePrinters.h"
#include "support/RecordingWebView.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

// Notes whether the structural-change guard was ever down while a child
// was added to or removed from the tree it listens to.
struct GuardProbe : juce::ValueTree::Listener
{
    explicit GuardProbe(const bool& guardFlag) : guard(guardFlag) {}
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { note(); }
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { note(); }
    void note() { sawGuardDown = sawGuardDown || !guard; }

    const bool& guard;
    bool sawGuardDown = false;
};

class GraphEdit : public ::testing::Test
{
public:
    GraphEdit();

    juce::ValueTree addMacro(const juce::String& id, const juce::String& type, int x = 0,
                             int y = 0);
    // An LFO (or, with `envelope`, an envelope) with "Props" and five points.
    juce::ValueTree addLfo(const juce::String& id, const juce::String& type, int x = 0, int y = 0,
                           bool envelope = false);
    juce::ValueTree addKnob(const juce::String& id, const juce::String& type, int x = 0, int y = 0);
    // A link entry of `linkId` under `parent` ("Macros" itself for a free
    // one), typed as its target or "UnAssigned".
    juce::ValueTree addEntry(juce::ValueTree parent, const juce::String& linkId,
                             const juce::String& type, int x = 0, int y = 0);
    juce::ValueTree addComment(const juce::String& id, int x, int y);
    // Puts a node into a comment box at (x, y) inside it, as moving it there
    // in the page does.
    static void putInComment(juce::ValueTree node, const juce::String& commentId, int x, int y);

    // Forgets the undo history; the next change opens an unnamed step unless
    // the operation begins one of its own.
    void clearHistory();
    // The undo steps' names, oldest first.
    juce::StringArray undoSteps() const;
    juce::String xml() const { return root.toXmlString(); }

    // Every node of the tree whose "id" is `id`, in tree order.
    juce::Array<juce::ValueTree> nodesWithId(const juce::String& id) const;
    juce::ValueTree only(const juce::String& id) const;
    static juce::StringArray childTypes(const juce::ValueTree& tree);
    static juce::Point<int> positionOf(const juce::ValueTree& node)
    {
        return {(int)node[IDs::X], (int)node[IDs::Y]};
    }

    // A page payload object with its keys in the order given.
    static juce::var payload(std::initializer_list<std::pair<const char*, juce::var>> keys);

    RecordingWebView page;
    Extension& extension;
    GraphEditContext context;
    juce::ValueTree root, params, macros, comments;
    juce::String slotId;
};
