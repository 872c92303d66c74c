#pragma once

// Saving an instance's state tree into the host's blob and putting a stored
// blob back into the live tree. Message thread.

#include <juce_data_structures/juce_data_structures.h>

class Extension;

// Replaces `destination` with the blob of the Extension's whole state tree.
void saveExtensionState(const Extension& extension, juce::MemoryBlock& destination);

// Reads a blob (see state_blob::read) and, when it holds a "Ferrulo" tree,
// makes the live tree equal to it and prepares the run-time side for the new
// content (applyRestoredState); a number property that does not read as a
// finite number is left out, the grid sizes held to their range (see
// boundStoredNumbers). A refused blob
// changes nothing. True when the state was replaced.
bool restoreExtensionState(Extension& extension, const void* data, int sizeInBytes);

// Puts `restored` into the live tree without undo: the root keeps its object
// (the tree listeners see every change), takes exactly the restored
// properties, and its children are replaced by copies of the restored ones;
// a comment without an id is given one. Then re-caches the "Macros" and
// "Params" branches, deletes the carrier scripts of the instance's project
// that no restored node owns, binds the modulation graph to the new tree,
// empties it and lists every restored node for its next rebuild, and raises
// stateReloaded so that the next timer tick finishes the reload.
void applyRestoredState(Extension& extension, const juce::ValueTree& restored);
