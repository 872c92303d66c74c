/*
 * Reads a regular file whole into memory, up to largestReadableFileBytes, and separately stamps a
 * file with its size and times. Each platform opens and checks the file in its own way, then hands
 * a read function to the shared loop in readUpToTheLimit. Failure at any point gives no block at
 * all, not a partial one.
 */
#include "foundation/files/ReadFile.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// Reads on until the end or one byte past the limit.
template <typename ReadSome> std::optional<juce::MemoryBlock> readUpToTheLimit(ReadSome&& readSome)
{
    juce::MemoryOutputStream bytes;
    char chunk[65536];
    for (;;)
    {
        // The reader's contract: negative for an error, 0 for the end, otherwise the number of
        // bytes placed in the chunk.
        const auto got = readSome(chunk, sizeof(chunk));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        bytes.write(chunk, static_cast<size_t>(got));
        // Counted again although callers check the size first, because a file can grow while it is
        // read. A file of exactly the limit passes.
        if (static_cast<juce::int64>(bytes.getDataSize()) > largestReadableFileBytes)
            return std::nullopt;
    }
    return bytes.getMemoryBlock();
}
} // namespace

#if JUCE_WINDOWS
std::optional<juce::MemoryBlock> readRegularFile(const juce::File& file)
{
    if (file == juce::File() || !file.existsAsFile() || file.getSize() > largestReadableFileBytes)
        return std::nullopt;
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return std::nullopt;
    return readUpToTheLimit([&in](char* into, size_t size)
                            { return static_cast<juce::int64>(in.read(into, (int)size)); });
}
#else
std::optional<juce::MemoryBlock> readRegularFile(const juce::File& file)
{
    if (file == juce::File())
        return std::nullopt;
    // Opened without waiting for a writer, so that a FIFO is found out by
    // what it is rather than waited on; what was opened is then looked at.
    const int descriptor =
        ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    // Closes the descriptor on each return below, after the read has finished.
    const struct Closer
    {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};

    struct stat status = {};
    // Asks the open descriptor, not the path, so the answer holds for the very file that will be
    // read even if the path is replaced meanwhile.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > largestReadableFileBytes)
        return std::nullopt;
    return readUpToTheLimit(
        [descriptor](char* into, size_t size) -> juce::int64
        {
            for (;;)
            {
                // A signal can interrupt a read before any byte arrives; that case is tried again,
                // while other errors go back as a negative count.
                const auto got = ::read(descriptor, into, size);
                if (got >= 0 || errno != EINTR)
                    return got;
            }
        });
}
#endif

FileStamp fileStampOf(const juce::File& file)
{
    FileStamp stamp;
    if (file == juce::File())
        return stamp;
#if JUCE_WINDOWS
    if (!file.exists())
        return stamp;
    stamp.bytes = file.getSize();
    // Milliseconds scaled to the field's unit: 1500 becomes 1500000000. Creation time fills the
    // changed field here, and device and node keep their defaults.
    stamp.modifiedNanoseconds = file.getLastModificationTime().toMilliseconds() * 1000000;
    stamp.changedNanoseconds = file.getCreationTime().toMilliseconds() * 1000000;
#else
    struct stat info
    {
    };
    // stat follows symbolic links, so the stamp describes the file a link leads to; on failure the
    // stamp stays as default-made.
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return stamp;
    // Seconds are widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005, which
    // already overflows a signed 32-bit sum when seconds reach 3.
    const auto nanoseconds = [](const timespec& t)
    { return (juce::int64)t.tv_sec * 1000000000 + (juce::int64)t.tv_nsec; };
    stamp.device = (juce::uint64)info.st_dev;
    stamp.node = (juce::uint64)info.st_ino;
    stamp.bytes = (juce::int64)info.st_size;
#if defined(__APPLE__)
    stamp.modifiedNanoseconds = nanoseconds(info.st_mtimespec);
    stamp.changedNanoseconds = nanoseconds(info.st_ctimespec);
#else
    stamp.modifiedNanoseconds = nanoseconds(info.st_mtim);
    stamp.changedNanoseconds = nanoseconds(info.st_ctim);
#endif
#endif
    return stamp;
}
