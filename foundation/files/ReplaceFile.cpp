#include "foundation/files/ReplaceFile.h"

#include <set>

namespace
{
const juce::String temporarySuffix{".tmp"};
constexpr int randomDigits = 16;

// The temporary files this process is writing now, by full path: a listing
// that meets one leaves it alone. A path is entered before its file exists.
class FilesBeingWritten
{
public:
    static FilesBeingWritten& instance()
    {
        static FilesBeingWritten files;
        return files;
    }

    void add(const juce::File& file)
    {
        const juce::ScopedLock scoped(lock);
        paths.insert(file.getFullPathName());
    }

    void remove(const juce::File& file)
    {
        const juce::ScopedLock scoped(lock);
        paths.erase(file.getFullPathName());
    }

    // Deletes a leftover temporary file, unless it is being written.
    void deleteUnlessBeingWritten(const juce::File& file)
    {
        const juce::ScopedLock scoped(lock);
        if (paths.count(file.getFullPathName()) == 0)
            file.deleteFile();
    }

private:
    juce::CriticalSection lock;
    std::set<juce::String> paths;
};

// A temporary file for a write of `file`, entered as being written for as
// long as the object lives, and deleted with it unless it was moved.
class TemporaryFileFor
{
public:
    explicit TemporaryFileFor(const juce::File& target)
    {
        juce::Random random;
        do
        {
            const auto digits =
                juce::String::toHexString(random.nextInt64()).paddedLeft('0', randomDigits);
            file =
                target.getSiblingFile("." + target.getFileName() + "." + digits + temporarySuffix);
        } while (file.exists() || file.isSymbolicLink());
        FilesBeingWritten::instance().add(file);
    }

    ~TemporaryFileFor()
    {
        file.deleteFile();
        FilesBeingWritten::instance().remove(file);
    }

    TemporaryFileFor(const TemporaryFileFor&) = delete;
    TemporaryFileFor& operator=(const TemporaryFileFor&) = delete;

    juce::File file;
};

// The name of the file a temporary file of this name was written for;
// empty when the name is not of that form.
juce::String targetNameOf(const juce::String& fileName)
{
    if (!fileName.startsWithChar('.') || !fileName.endsWith(temporarySuffix))
        return {};
    const auto rest = fileName.substring(1, fileName.length() - temporarySuffix.length());
    const int dot = rest.lastIndexOfChar('.');
    const auto digits = rest.substring(dot + 1);
    if (dot <= 0 || digits.length() != randomDigits || !digits.containsOnly("0123456789abcdef"))
        return {};
    return rest.substring(0, dot);
}

bool writeAll(const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return false;
    const bool written = out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.flush();
    return written && !out.getStatus().failed();
}

// Moves the written file over the target in one step (a rename), trying a
// few times as the framework's own writer does, for a target that another
// program holds open for a moment.
bool moveOver(const juce::File& written, const juce::File& target)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep(100);
        if (written.replaceFileIn(target))
            return true;
    }
    return false;
}
} // namespace

bool replaceFileContent(const juce::File& file, const juce::String& text)
{
    if (file == juce::File())
        return false;

    bool moved = false;
    {
        const TemporaryFileFor temporary(file);
        moved = writeAll(temporary.file, text) && moveOver(temporary.file, file);
    }
    if (moved)
        removeTemporaryFilesOf(file);
    return moved;
}

bool isTemporaryFileName(const juce::String& fileName)
{
    return targetNameOf(fileName).isNotEmpty();
}

juce::Array<juce::File> savedFilesIn(const juce::File& folder, const juce::String& wildcard)
{
    juce::Array<juce::File> files;
    if (folder == juce::File() || !folder.isDirectory())
        return files;
    const bool ignoreCase = !juce::File::areFileNamesCaseSensitive();
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false))
    {
        const auto name = file.getFileName();
        if (const auto target = targetNameOf(name); target.isNotEmpty())
        {
            if (target.matchesWildcard(wildcard, ignoreCase))
                FilesBeingWritten::instance().deleteUnlessBeingWritten(file);
        }
        else if (name.matchesWildcard(wildcard, ignoreCase))
        {
            files.add(file);
        }
    }
    return files;
}

void removeTemporaryFilesOf(const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    if (file == juce::File() || !folder.isDirectory())
        return;
    for (const auto& candidate :
         folder.findChildFiles(juce::File::findFiles, false, "*" + temporarySuffix))
        if (targetNameOf(candidate.getFileName()) == file.getFileName())
            FilesBeingWritten::instance().deleteUnlessBeingWritten(candidate);
}
