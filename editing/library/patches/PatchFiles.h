#pragma once

// The patch library: one patch record (a JSON object) per ".frpatch" file in
// the folder "PatchFiles" of the data folder. Records are matched by their
// "id", never by file name; a file that does not hold a JSON object is
// ignored by every reader. Files are written whole through a temporary file;
// such a file left by a write that never finished is skipped by every
// reader and deleted.
// Message thread.

#include <juce_core/juce_core.h>

// The folder "PatchFiles" inside the data folder; none for no data folder.
juce::File patchFilesFolderIn(const juce::File& dataFolder);

// The library as multi-line JSON text: an array of every record, in file
// name order; "[]" when the folder is missing or empty.
juce::String listPatchFiles(const juce::File& dataFolder);

// The file name (without extension) a new record named `name` starts from:
// the characters " * / : < > ? \ | become underscores, the ends are trimmed,
// and nothing left gives "Untitled". Every other character stays (a leading
// "~" too); a name longer than 200 UTF-8 bytes is cut to its first 200 (the
// record keeps its whole name).
juce::String patchFileBaseName(const juce::String& name);

// Writes the record as it is: over the file that holds its "id" (that file
// keeps its name), or else into a new file named after its "name" (" 2",
// " 3"... on clashes). False, writing nothing, without a name or id, and
// when the write fails.
bool savePatchFile(const juce::File& dataFolder, const juce::var& record);

// Deletes the first file whose record has this id; true when one was deleted.
bool deletePatchFile(const juce::File& dataFolder, const juce::String& id);

// The record of this id in the library, void when there is none.
juce::var findPatchRecord(const juce::File& dataFolder, const juce::String& id);

// The script that hands the whole library to the page ("patchesLoaded").
juce::String patchesLoadedScript(const juce::File& dataFolder);
