#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The largest file any reader takes: far above anything the plug-in writes
// or a user keeps (a patch with its picture is well under a megabyte). A
// larger file is skipped as a file that does not parse is.
constexpr juce::int64 largestReadableFileBytes = juce::int64{64} << 20;

// The whole content of `file` when it is a regular file (or a link to one)
// of at most largestReadableFileBytes; nothing when it is missing, a folder,
// a FIFO, a device or a socket, larger, or cannot be read. It never waits on
// a FIFO, and never reads more than the limit allows, whatever the file
// turns out to be. Every reader of a file the user keeps reads through here.
std::optional<juce::MemoryBlock> readRegularFile(const juce::File& file);
