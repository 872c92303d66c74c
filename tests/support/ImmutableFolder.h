#pragma once

// A folder whose entries can be neither added, replaced nor removed while
// the object lives, as a user's locked folder is: the file system's
// immutable flag (chattr +i), which holds for root too; where that is not
// to be had and the tests do not run as root, the folder's write
// permission taken away. Whether it holds is checked by trying to add a
// file; `held()` is false when nothing stopped that (a file system without
// the flag, as root), and the test then skips.

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support
{
class ImmutableFolder
{
public:
    explicit ImmutableFolder(const juce::File& folderToLock) : folder(folderToLock)
    {
        immutable = setImmutable(true);
        if (!immutable && ::geteuid() != 0)
            readOnly = ::chmod(path(), 0555) == 0;
        const auto probe = folder.getChildFile(".probe");
        if (probe.create().wasOk())
        {
            probe.deleteFile();
            release();
        }
    }

    ~ImmutableFolder() { release(); }

    ImmutableFolder(const ImmutableFolder&) = delete;
    ImmutableFolder& operator=(const ImmutableFolder&) = delete;

    bool held() const { return immutable || readOnly; }

    // Makes the folder writable again before the object goes.
    void release()
    {
        if (immutable)
            setImmutable(false);
        if (readOnly)
            ::chmod(path(), 0755);
        immutable = readOnly = false;
    }

private:
    const char* path() const { return folder.getFullPathName().toRawUTF8(); }

    bool setImmutable(bool on) const
    {
        const int descriptor = ::open(path(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        if (done)
        {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(descriptor);
        return done;
    }

    juce::File folder;
    bool immutable = false;
    bool readOnly = false;
};
} // namespace test_support
