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
    // and seeds the tag settings when they are missing. The seeded tag
    // settings are defaults: held (and sent to the page) even when they
    // cannot be stored, and stored by the next save that succeeds, unless
    // another process has seeded the file meanwhile. A settings file that
    // cannot be read (see isReadable), or is not a regular file, is kept
    // beside under the first free name of "<name>.damaged", "<name>.damaged.2"
    // and on, and the settings start empty (and so are seeded); the console
    // names the copy (once it is bound: see showConsoleMessageWhenBound).
    // Message thread.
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
    // the framework reads a file), without a NUL character, as a PROPERTIES
    // document without text and then an element in one element, ever
    // reaches the framework's own reader of the file. Anything else is what
    // open() keeps beside.
    static bool isReadable(std::string_view fileContent);

    // Writes the changes made to the held settings since they were last
    // read or saved: the file as it stands on disk (another process may
    // have saved since), with what is held and the file lacks, and these
    // changes on top, in the framework's XML properties form, through a
    // temporary file and a move; the framework's own writer never writes
    // it. The reading, the merge and the move are one step no other
    // process's save comes between: they hold the settings file's lock
    // between processes (processLockName). When another process holds it
    // past processLockWaitMs, or its lock file cannot be locked
    // (processLockFile), the save goes on without it, and the console says
    // so. A file that cannot be read is first set aside as open() sets it
    // aside (the console names the copy), never written over. Each save
    // numbers the file one past the number it read ("saveCount" of the
    // root; only a whole number from 0 to 2^53 - 1 reads as one, anything
    // else as 0; the number stays at 2^53 - 1 once there): a file numbered
    // no later than this process's last save, yet holding another value for
    // a setting this process saved, was written by a save that read the file
    // before that one (or by hand), and the value is put back; the console
    // names the settings put back, once per save. A save that fails, or
    // would make the file larger than is read back or the settings larger
    // than the page is sent, takes the changes out of the held settings
    // again (the console names the file when the write failed), though not
    // the seeded defaults. Returns whether the file holds every change. Any
    // thread.
    bool save();

    // The name of the lock between processes that a save of `settingsFile`
    // holds (juce::InterProcessLock): one per settings file.
    static juce::String processLockName(const juce::File& settingsFile);

    // The file that lock keeps, where the framework keeps it on this system
    // (in /var/tmp, else /tmp). A save checks that it is a regular file that
    // opens for reading and writing, as the lock needs (the framework would
    // answer as if it held a lock it cannot take); where it is not, the save
    // goes on without the lock, and the console says so.
    static juce::File processLockFile(const juce::File& settingsFile);

    // How long a save waits for another process's save to let the lock go.
    static constexpr int processLockWaitMs = 2000;

    // Saves what is unsaved, and checks that the file still holds what this
    // process saved (as every save does), writing it again where it does
    // not.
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
    // `checkFile`: read and merge the file even when nothing held has
    // changed (on quitting, after any save of this process).
    SaveOutcome saveChanges(bool checkFile = false);

    // The steps of a save, in its order, each under the settings file's
    // lock: read the file, set it aside when it cannot be read, put back
    // what another writer overwrote, keep what is held and the file lacks,
    // merge this process's changes (the seeded defaults giving way), write,
    // and remember what was saved and written, or take back what was not.
    struct FileRead;
    FileRead readForSave(const juce::File& file) const;
    // False when the file cannot be read nor set aside: it is then kept as
    // it is, and the console says so.
    static bool setAsideIfUnreadable(const juce::File& file, const FileRead& read);
    // The settings of this process's that it put back into `values`.
    juce::StringArray putBackOverwritten(juce::StringPairArray& values, const FileRead& read) const;
    void keepHeldTheFileLacks(juce::StringPairArray& values,
                              const juce::StringPairArray& held) const;
    // The settings this save changes in `values`.
    juce::StringArray mergeChanges(juce::StringPairArray& values, const juce::StringPairArray& held,
                                   const FileRead& read) const;
    static SaveOutcome writeMerged(const juce::File& file, const juce::StringPairArray& values,
                                   const juce::String& text);
    void rememberSave(const juce::StringPairArray& held, const juce::StringArray& changed);
    void rememberWrite(const juce::String& text, const juce::StringPairArray& values,
                       juce::int64 saveCount);
    void takeBackUnsaved(juce::StringPairArray& held) const;
    static void namePutBack(const juce::File& file, const juce::StringArray& putBack,
                            const juce::StringArray& changed);

    // The held settings as the file held them when this process last read
    // or saved it: what is held beside them is a change not yet saved.
    juce::StringPairArray savedValues{false};
    // The file's content as this process last wrote it, and the settings it
    // holds: a file that still holds exactly that is not parsed again.
    juce::String writtenText;
    juce::StringPairArray writtenValues{false};
    // The number this process last gave the file (0 before its first save),
    // and the settings it has changed and saved.
    juce::int64 writtenSaveCount = 0;
    juce::StringArray ownKeys;
    // The seeded tag settings while no save has stored them.
    juce::StringPairArray unsavedDefaults{false};
};
