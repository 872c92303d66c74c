#pragma once

// Comments need an id of their own for the page to address them: every edit
// of a comment in the page names it by its id.

#include <juce_data_structures/juce_data_structures.h>

// Gives each comment of `comments` whose "id" is empty a new one
// ("comment-" and 32 hex digits), without undo. For every way a comment
// enters the tree from outside (a restored state, an imported patch).
void giveCommentsIds(juce::ValueTree comments);
