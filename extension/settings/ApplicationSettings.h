#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <string_view>

// The user settings file and the data folder beside it: one object per
// process, shared by every instance and released with its last holder.
class ApplicationSettings
{
public:
    // The process-wide object, created on first use. Any thread.
    static std::shared_ptr<ApplicationSettings> getInstance();

    // Sets the storage options, opens the settings file (deleting what a
    // save stopped before its move left beside it), creates the data folder
    // and seeds the tag settings when they are missing. A settings file that
    // cannot be read (see isReadable), or is not a regular file, is kept
    // beside under the first free name of "<name>.damaged", "<name>.damaged.2"
    // and on, and the settings start empty (and so are seeded); the console
    // names the copy. Message thread.
    void open();

    // The page's settings: stores `value` under "global." + key (a boolean
    // as "1" or "0", anything else as its text, kept byte for byte) and,
    // when its text differs from the one held, saves it at once (see save:
    // what another process stored meanwhile is kept). An object or a list, a
    // value that would make the file larger than is read back, or one that
    // would make the settings larger than the page is sent
    // (largestPageReplyBytes), is not stored, and the console says so; so is
    // a value whose save fails (the console names the file): it is not held
    // either, and later settings save without it. Returns whether the value
    // is stored (false without a settings file).
    bool setGlobalSetting(const juce::String& key, const juce::var& value);

    // Every "global." setting in stored order as one object, keyed without
    // the prefix; the texts "1" and "0" read as true and false, every other
    // value as its text. An empty object without a settings file.
    juce::var getGlobalSettings() const;

    juce::ApplicationProperties applicationProperties;
    juce::PropertiesFile* userSettings = nullptr;
    juce::File presetsFolder;

    // Storage options of the settings file.
    static juce::PropertiesFile::Options storageOptions();

    // Whether a settings file's content (its bytes) is opened: only text our
    // XML reader takes (after a byte order mark, or converted from UTF-16, as
    // the framework reads a file), as a PROPERTIES document without text and
    // then an element in one element, ever reaches the framework's own
    // reader of the file. Anything else is what open() keeps beside.
    static bool isReadable(std::string_view fileContent);

    // Writes the changes made to the held settings since they were last
    // read or saved: the file as it stands on disk (another process may
    // have saved since), with what is held and the file lacks, and these
    // changes on top, in the framework's XML properties form, through a
    // temporary file and a move; the framework's own writer never writes
    // it. A save that fails, or would make the file larger than is read back
    // or the settings larger than the page is sent, takes the changes out of
    // the held settings again (the console names the file when the write
    // failed). Returns whether the file holds every change. Any thread.
    bool save();

    ~ApplicationSettings();

private:
    enum class SaveOutcome
    {
        saved,
        fileTooLarge,
        replyTooLarge,
        notWritten,
    };

    void createPresetsFolder();
    void seedTagSettings();
    SaveOutcome saveChanges();

    // The held settings as the file held them when this process last read
    // or saved it: what is held beside them is a change not yet saved.
    juce::StringPairArray savedValues{false};
    // The file's content as this process last wrote it, and the settings it
    // holds: a file that still holds exactly that is not parsed again.
    juce::String writtenText;
    juce::StringPairArray writtenValues{false};
};
