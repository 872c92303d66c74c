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

// What tells one content of a file from another without reading it: the
// file's identity on its volume, its size and its times, as finely as the
// system keeps them. A file replaced by a move, or written again, gets
// another stamp; a missing file has the stamp of none. A stamp taken before
// a reading that differs from one taken later says the file changed.
struct FileStamp
{
    juce::uint64 device = 0, node = 0;
    juce::int64 bytes = -1, modifiedNanoseconds = 0, changedNanoseconds = 0;

    bool operator==(const FileStamp& other) const
    {
        return device == other.device && node == other.node && bytes == other.bytes &&
               modifiedNanoseconds == other.modifiedNanoseconds &&
               changedNanoseconds == other.changedNanoseconds;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

FileStamp fileStampOf(const juce::File& file);
