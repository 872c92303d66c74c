#pragma once

// Deleting from the graph what the page names, with the repairs that
// deletion needs. Message thread.

#include "editing/graph/GraphEditContext.h"

#include <juce_data_structures/juce_data_structures.h>

// Payload {"nodes": [{"id"}, ...]} deletes each named node, in order, by its
// id's kind:
// - a knob: links that also have other targets lose their entry toward it,
//   a link whose only target it was keeps an "UnAssigned" entry; then the
//   knob goes;
// - a link ("control..."): every entry of it, wherever it stands;
// - a macro, LFO or envelope: links toward it are repaired as for a knob;
//   its own link entries move, last first, to the end of "Macros", where
//   they stay links without a source; then the node goes with its "Props";
// - a comment box: the nodes inside it (knobs, "Macros" children and their
//   children) get their absolute position, snapped, and leave it; then the
//   box goes.
// Payload {"source", "target"} cuts one edge: from a link to its target, the
// link's entries toward that target become "UnAssigned" (also when the link
// has other targets); from a source to a link ("control..." target), the
// link's entries move to the end of "Macros".
// Ids that name nothing are skipped. Everything is one undo step "Delete";
// the structural-change guard is held throughout, and the page always gets
// a full refresh ("requestDeleteItems") at the end, even when nothing went.
void requestDeleteItems(GraphEditContext& context, const juce::var& payload);

// Takes one node out of the comment box being deleted: a node whose
// "ParentComment" is that box's id gets the box's position added to its own
// (snapped, "X" then "Y") and loses "ParentComment", both through the undo
// manager. Other nodes are left alone.
struct detachFromDeletedComment
{
    juce::String commentId;
    int commentX = 0;
    int commentY = 0;
    juce::UndoManager* undoManager = nullptr;

    void operator()(juce::ValueTree node) const;
};
