#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Writes `text` (as UTF-8, without byte-order mark) as the whole new content
// of `file`: first into a hidden temporary file beside it, then, only when
// every byte was written, moved over the file in one step. A failed write
// leaves the file as it was, so a crash or a full disk never leaves half a
// file behind. The folder must exist. Returns whether the file now holds the
// text. Temporary files of earlier writes of this file that never reached
// their move are removed.
//
// The temporary file is named ".<file name>.<16 hex digits>.tmp": it does
// not end in the extension of the file it is written for, so no name a user
// gives a patch, theme or preset (which always ends in its folder's
// extension) has its form, and no reader takes it for a file of its own.
// The first eight digits are the writing process's id, the rest random: a
// listing in another process (another instance of the host on the same
// account) leaves it alone while that process runs.
bool replaceFileContent(const juce::File& file, const juce::String& text);

// replaceFileContent for a save the user asked for: when it fails (the
// folder cannot be written, the disk is full, the temporary file was removed
// before its move, the move was refused, a folder of the file's name is in
// its place), the console says so, naming the file; the file (or folder) is
// kept as it was. Message thread.
bool saveFileContent(const juce::File& file, const juce::String& text);

// Deletes a file the user asked to delete. When it cannot be deleted (its
// folder cannot be written, say), the console says so, naming the file; the
// file is kept. Returns whether the file is gone. Message thread.
bool deleteSavedFile(const juce::File& file);

// Writes `text` (as replaceFileContent does) as the whole content of a new
// file under the first free name of nameFor(1), nameFor(2), ...: written
// whole into a hidden temporary file first, which then takes the name in one
// step that fails when the name is taken (by another process too, between
// the choice and the write), so that no file is ever replaced and a stop
// leaves no half-written file; the next name is then tried. A name that is a
// file, a folder or a link is not free, and is passed over. Returns the file
// written; none when nothing was, after a console line naming the file.
// `beforeClaim`, when given, is called with each name just before it is
// claimed (tests take a name there, as another process would). Message
// thread.
juce::File saveNewFileContent(const std::function<juce::File(int n)>& nameFor,
                              const juce::String& text,
                              const std::function<void(const juce::File&)>& beforeClaim = {});

// Whether a file name has the form of the temporary file replaceFileContent
// writes before its move. A write that was stopped before its move leaves
// such a file; it never holds a record of its own.
bool isTemporaryFileName(const juce::String& fileName);

// The files directly in `folder` that match `wildcard`, never a temporary
// file. The temporary files left by writes of such files are deleted, unless
// a write of this process is busy with one or the process that wrote one
// still runs; every other file is left alone.
// An empty list for a missing folder.
juce::Array<juce::File> savedFilesIn(const juce::File& folder, const juce::String& wildcard);

// Deletes the temporary files of earlier writes of `file` that never reached
// their move, unless a write of this process is busy with one or the
// process that wrote one still runs. Other files are left alone.
void removeTemporaryFilesOf(const juce::File& file);
