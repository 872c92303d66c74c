#pragma once

// Moving one node into or out of a comment box. Message thread.

#include "editing/graph/GraphEditContext.h"

#include <juce_data_structures/juce_data_structures.h>

// Entry {nodeId, parentComment, x, y}: the node (found with findNodeById)
// goes to (x, y) snapped, relative to the box parentComment names or
// absolute when parentComment is empty, and takes parentComment as its
// "ParentComment" (or loses it when empty), through the undo manager. Its
// own undo step "Node Parent Changed" unless a batch is in progress, whose
// step it then joins. Nothing, and no transaction, for an id that names no
// node. x and y are truncated toward zero.
void nodeParentChanged(GraphEditContext& context, const juce::var& entry);
