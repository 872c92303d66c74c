#include "foundation/files/DamagedFiles.h"

#include "foundation/shared/ConsoleMessage.h"

#include <map>

namespace
{
// The first free name for a file set aside: "<name>.damaged", then
// "<name>.damaged.2", ".3" and on.
juce::File damagedCopyOf(const juce::File& file)
{
    const auto base = file.getFileName() + ".damaged";
    auto candidate = file.getSiblingFile(base);
    for (int n = 2; candidate.exists() || candidate.isSymbolicLink(); ++n)
        candidate = file.getSiblingFile(base + "." + juce::String(n));
    return candidate;
}

// The stamp of each file named as passed over, by full path.
class FilesNamed
{
public:
    static FilesNamed& instance()
    {
        static FilesNamed named;
        return named;
    }

    // Whether the file, with this stamp, is yet to be named; it is then
    // taken as named.
    bool isNew(const juce::File& file, const FileStamp& stamp)
    {
        const juce::ScopedLock scoped(lock);
        const auto [entry, added] = stamps.emplace(file.getFullPathName(), stamp);
        if (added)
            return true;
        if (entry->second == stamp)
            return false;
        entry->second = stamp;
        return true;
    }

private:
    juce::CriticalSection lock;
    std::map<juce::String, FileStamp> stamps;
};
} // namespace

juce::File setAsideDamagedFile(const juce::File& file)
{
    const auto copy = damagedCopyOf(file);
    return file.moveFileTo(copy) ? copy : juce::File();
}

void tellFilePassedOver(const juce::File& file, const FileStamp& stamp,
                        const juce::String& listName, const juce::String& itemName)
{
    if (!FilesNamed::instance().isNew(file, stamp))
        return;
    showConsoleMessageWhenBound("\"" + file.getFullPathName() + "\" is left out of " + listName +
                                ": it cannot be read as " + itemName + ". The file is kept.");
}
