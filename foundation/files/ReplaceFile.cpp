#include "foundation/files/ReplaceFile.h"

#include "foundation/shared/ConsoleMessage.h"

#include <limits>
#include <set>
#include <utility>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{
const juce::String temporarySuffix{".tmp"};
// The digits of a temporary file's name: the writing process's id, then a
// random number, each in eight hex digits.
constexpr int randomDigits = 16;
constexpr int processDigits = 8;

juce::uint32 thisProcessId()
{
#if JUCE_WINDOWS
    return static_cast<juce::uint32>(::GetCurrentProcessId());
#else
    return static_cast<juce::uint32>(::getpid());
#endif
}

// Whether a process of this id runs on this machine now (one that is not
// ours to signal runs too).
bool processIsRunning(juce::uint32 id)
{
    if (id == 0)
        return false;
#if JUCE_WINDOWS
    const auto handle = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (handle == nullptr)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD exitCode = 0;
    const bool running = ::GetExitCodeProcess(handle, &exitCode) && exitCode == STILL_ACTIVE;
    ::CloseHandle(handle);
    return running;
#else
    if (id > static_cast<juce::uint32>(std::numeric_limits<pid_t>::max()))
        return false;
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
#endif
}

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

    // Deletes a leftover temporary file, unless it is being written: by
    // this process (known by its path), or by another one that still runs
    // (known by the process id its name starts with). A file that another
    // process, still running, left behind stays until that process ends;
    // it is never listed meanwhile.
    void deleteUnlessBeingWritten(const juce::File& file, juce::uint32 writer)
    {
        const juce::ScopedLock scoped(lock);
        if (paths.count(file.getFullPathName()) != 0)
            return;
        if (writer != thisProcessId() && processIsRunning(writer))
            return;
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
            const auto digits = juce::String::toHexString((juce::int64)thisProcessId())
                                    .paddedLeft('0', processDigits) +
                                juce::String::toHexString(random.nextInt() & 0x7fffffff)
                                    .paddedLeft('0', randomDigits - processDigits);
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

// The id of the process that wrote a temporary file of this name (one
// targetNameOf takes): the first eight of its digits.
juce::uint32 writerOf(const juce::String& fileName)
{
    const auto digits = fileName.dropLastCharacters(temporarySuffix.length())
                            .fromLastOccurrenceOf(".", false, false);
    return static_cast<juce::uint32>(digits.substring(0, processDigits).getHexValue64());
}

enum class WriteOutcome
{
    written,
    notOpened,
    notWritten,
    temporaryFileGone,
    moveRefused,
    folderInTheWay,
};

WriteOutcome writeAll(const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return WriteOutcome::notOpened;
    const bool written = out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.flush();
    return written && !out.getStatus().failed() ? WriteOutcome::written : WriteOutcome::notWritten;
}

// Renames `written` onto `target` in one step. On POSIX systems the
// framework's move falls back to deleting the target and copying when the
// rename fails, which would lose the earlier file (and with the written
// file gone, both): only the rename is tried here.
bool renameOnto(const juce::File& written, const juce::File& target)
{
#if JUCE_WINDOWS
    return written.replaceFileIn(target);
#else
    return ::rename(written.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) ==
           0;
#endif
}

// Moves the written file over the target in one step (a rename), trying a
// few times as the framework's own writer does, for a target that another
// program holds open for a moment.
WriteOutcome moveOver(const juce::File& written, const juce::File& target)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep(100);
        if (renameOnto(written, target))
            return WriteOutcome::written;
        if (!written.existsAsFile())
            return WriteOutcome::temporaryFileGone;
    }
    return WriteOutcome::moveRefused;
}

enum class ClaimOutcome
{
    claimed,
    taken,
    failed,
};

#if !JUCE_WINDOWS
// The name's last resort where the file system can neither rename without
// replacing nor link: an empty file made only when the name is free, then
// replaced by the written file in one rename. A stop in between leaves that
// empty file, which no reader takes for a record, never a half-written one.
ClaimOutcome claimThroughEmptyFile(const char* from, const char* to)
{
    const int descriptor = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return errno == EEXIST ? ClaimOutcome::taken : ClaimOutcome::failed;
    ::close(descriptor);
    if (::rename(from, to) == 0)
        return ClaimOutcome::claimed;
    ::unlink(to);
    return ClaimOutcome::failed;
}
#endif

// Gives the written file the name `target` in one step that fails when the
// name is taken (by a file, a folder or a link), so that it never replaces
// what another process put there meanwhile. The framework's move replaces.
ClaimOutcome claimOnce(const juce::File& written, const juce::File& target)
{
#if JUCE_WINDOWS
    if (::MoveFileExW(written.getFullPathName().toWideCharPointer(),
                      target.getFullPathName().toWideCharPointer(), 0))
        return ClaimOutcome::claimed;
    const auto error = ::GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS || target.exists()
               ? ClaimOutcome::taken
               : ClaimOutcome::failed;
#else
    const auto from = written.getFullPathName();
    const auto to = target.getFullPathName();
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return ClaimOutcome::claimed;
    if (errno == EEXIST)
        return ClaimOutcome::taken;
    // Not offered by this file system: a link does the same.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return ClaimOutcome::failed;
#endif
    // The temporary file's own name is removed by its owner.
    if (::link(from.toRawUTF8(), to.toRawUTF8()) == 0)
        return ClaimOutcome::claimed;
    if (errno == EEXIST)
        return ClaimOutcome::taken;
    if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS)
        return claimThroughEmptyFile(from.toRawUTF8(), to.toRawUTF8());
    return ClaimOutcome::failed;
#endif
}

// claimOnce, tried a few times as moveOver tries, for a target folder that
// another program holds for a moment.
std::pair<ClaimOutcome, WriteOutcome> claim(const juce::File& written, const juce::File& target)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep(100);
        const auto outcome = claimOnce(written, target);
        if (outcome != ClaimOutcome::failed)
            return {outcome, WriteOutcome::written};
        if (!written.existsAsFile())
            return {outcome, WriteOutcome::temporaryFileGone};
    }
    return {ClaimOutcome::failed, WriteOutcome::moveRefused};
}

WriteOutcome replace(const juce::File& file, const juce::String& text)
{
    if (file == juce::File())
        return WriteOutcome::notOpened;
    // A folder of the file's name stays as it is: nothing is written, and
    // no move is tried.
    if (file.isDirectory())
        return WriteOutcome::folderInTheWay;

    auto outcome = WriteOutcome::notOpened;
    {
        const TemporaryFileFor temporary(file);
        outcome = writeAll(temporary.file, text);
        if (outcome == WriteOutcome::written)
            outcome = moveOver(temporary.file, file);
    }
    if (outcome == WriteOutcome::written)
        removeTemporaryFilesOf(file);
    return outcome;
}

juce::String reasonFor(WriteOutcome outcome)
{
    switch (outcome)
    {
    case WriteOutcome::notOpened:
        return "its folder cannot be written";
    case WriteOutcome::notWritten:
        return "writing it failed (the disk may be full)";
    case WriteOutcome::temporaryFileGone:
        return "its temporary file was removed before it was moved into place";
    case WriteOutcome::moveRefused:
        return "it could not be moved into place";
    case WriteOutcome::folderInTheWay:
        return "a folder of that name is in its place";
    case WriteOutcome::written:
        break;
    }
    return {};
}
} // namespace

bool replaceFileContent(const juce::File& file, const juce::String& text)
{
    return replace(file, text) == WriteOutcome::written;
}

bool saveFileContent(const juce::File& file, const juce::String& text)
{
    const auto outcome = replace(file, text);
    if (outcome == WriteOutcome::written)
        return true;
    showConsoleMessage("\"" + file.getFullPathName() + "\" was not saved: " + reasonFor(outcome) +
                       (outcome == WriteOutcome::folderInTheWay
                            ? ". The folder is kept."
                            : ". The file as it was before is kept."));
    return false;
}

bool deleteSavedFile(const juce::File& file)
{
    if (file.deleteFile())
        return true;
    showConsoleMessage("\"" + file.getFullPathName() +
                       "\" was not deleted: it or its folder cannot be changed. The file is kept.");
    return false;
}

juce::File saveNewFileContent(const std::function<juce::File(int)>& nameFor,
                              const juce::String& text,
                              const std::function<void(const juce::File&)>& beforeClaim)
{
    const auto first = nameFor(1);
    if (first == juce::File())
        return {};
    const TemporaryFileFor temporary(first);
    auto outcome = writeAll(temporary.file, text);
    auto target = first;
    for (int n = 2; outcome == WriteOutcome::written; target = nameFor(n++))
    {
        // A name known to be taken (by a file, a folder or a link) is passed
        // over without a try.
        if (target.exists() || target.isSymbolicLink())
            continue;
        if (beforeClaim)
            beforeClaim(target);
        const auto [claimed, written] = claim(temporary.file, target);
        outcome = written;
        if (claimed == ClaimOutcome::claimed)
        {
            removeTemporaryFilesOf(target);
            return target;
        }
    }
    showConsoleMessage("\"" + target.getFullPathName() + "\" was not saved: " + reasonFor(outcome) +
                       ".");
    return {};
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
                FilesBeingWritten::instance().deleteUnlessBeingWritten(file, writerOf(name));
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
            FilesBeingWritten::instance().deleteUnlessBeingWritten(
                candidate, writerOf(candidate.getFileName()));
}
