#pragma once

#include "foundation/files/ReadFile.h"

#include <juce_core/juce_core.h>

// The user's files that cannot be read: kept whole where the user can still
// recover them by hand, and named on the console when a listing passes them
// over.

// Moves a file that cannot be read out of the way, beside it, under the
// first free name of "<name>.damaged", "<name>.damaged.2", ".3" and on, so
// that no earlier one is replaced. The move keeps the file as it was (every
// byte, or the FIFO, device or link it is). Returns where it went; no file
// when it could not be moved.
juce::File setAsideDamagedFile(const juce::File& file);

// A listing of the user's files (`listName`: "the patch library", say)
// passed over `file`, which it could not read as `itemName` ("a patch"): the
// console says so, naming the file, once per program run for each content
// of the file. The same file with the same stamp (taken before it was read)
// is passed over again without a word; once it changes, it is named again.
// A line given before REAPER's console is bound is held until it is. Message
// thread.
void tellFilePassedOver(const juce::File& file, const FileStamp& stamp,
                        const juce::String& listName, const juce::String& itemName);
