#pragma once

// The patch library: one patch record (a JSON object) per ".frpatch" file in
// the folder "PatchFiles" of the data folder. Records are matched by their
// "id", never by file name; a file that does not hold a JSON object is
// left out by every reader, which names it on the console, once for each
// content of the file in a program run (every listing, save and delete
// reads the folder again). Files are written whole through a temporary file;
// such a file left by a write that never finished is skipped by every
// reader and deleted.
// Message thread.

#include <juce_core/juce_core.h>

#include <functional>

// The folder "PatchFiles" inside the data folder; none for no data folder.
juce::File patchFilesFolderIn(const juce::File& dataFolder);

// The library as multi-line JSON text: an array of every record, in file
// name order; "[]" when the folder is missing or empty.
juce::String listPatchFiles(const juce::File& dataFolder);

// The file name (without extension) a new record named `name` starts from:
// the characters " * / : < > ? \ | become underscores, control characters
// (a tab, a line break, U+0001...) are left out, the ends are trimmed, and
// nothing left gives "Untitled". Every other character stays (a leading "~"
// too); a name longer than 200 UTF-8 bytes is cut to its first 200 (the
// record keeps its whole name).
juce::String patchFileBaseName(const juce::String& name);

// What a save did: whether the record was written, and then the library as
// listPatchFiles reads it after the save.
struct PatchSave
{
    bool saved = false;
    juce::String library;
};

// Writes the record as it is: over the file that holds its "id" (that file
// keeps its name), or else into a new file named after its "name" (" 2",
// " 3"... on clashes), a name claimed so that no other process can take it
// between the choice and the write (see saveNewFileContent, which calls
// `beforeClaim`). The library is read once, as one listing reads it: the
// file of the id and the bound's check come from that reading; after the
// write, only the files another process added or changed meanwhile are read
// again, so that the library returned is the one a listing then reads, the
// record just saved in it. Nothing is written without a name or id, or
// when the write fails; and, with a console line, for a record whose "id"
// or "name" is not text, for a record larger than a patch file that is read
// back, or when the library's reply would grow larger than the page is
// sent.
//
// The browser's own saves of a record (its favourite star, its edited
// information) send the page's copy of it, which lacks a picture still being
// added (see savePatchPreview): with `PreviewOnSave::keptWhenAbsent` a record
// without a "preview" key keeps the picture of the file it rewrites. A save
// of a new capture replaces the whole record, an earlier picture with it.
enum class PreviewOnSave
{
    replaced,
    keptWhenAbsent,
};
PatchSave savePatch(const juce::File& dataFolder, const juce::var& record,
                    const std::function<void(const juce::File&)>& beforeClaim = {},
                    PreviewOnSave previews = PreviewOnSave::replaced);

// Adds the picture made for a save to the record it saved: the file holding
// `id` is rewritten with only its "preview" set (put before "data", where the
// page writes it), and only while that file still holds the same save, its
// "createdAt" equal to `createdAt` (an Overwrite since gives a new one). Nothing
// is written when no file holds the id (deleted meanwhile), the save is
// another, or `preview` is not a PNG data URL; otherwise as savePatch, but a
// picture that would make the record or the library too large is reported
// as a picture not added: the patch stays saved without it.
PatchSave savePatchPreview(const juce::File& dataFolder, const juce::String& id,
                           const juce::var& createdAt, const juce::String& preview);

// savePatch without the library: whether the record was written.
bool savePatchFile(const juce::File& dataFolder, const juce::var& record);

// Deletes the first file whose record has this id; true when one was
// deleted. A file that cannot be deleted is kept, with a console line
// naming it.
bool deletePatchFile(const juce::File& dataFolder, const juce::String& id);

// The record of this id in the library, void when there is none.
juce::var findPatchRecord(const juce::File& dataFolder, const juce::String& id);

// The script that hands the whole library to the page ("patchesLoaded").
juce::String patchesLoadedScript(const juce::File& dataFolder);
