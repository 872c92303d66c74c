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
    // when that changed the file, saves it at once. Without a settings file
    // nothing happens. An object or a list, a value that would make the file
    // larger than is read back, or one that would make the page's copy of
    // the settings larger than the page is sent (largestPageReplyBytes), is
    // not stored, and the console says so.
    void setGlobalSetting(const juce::String& key, const juce::var& value);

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

    // Writes the settings file when a change is not yet saved, in the
    // framework's XML properties form, through a temporary file and a move;
    // the framework's own writer never writes it. Returns whether the file
    // holds every change. Any thread.
    bool save();

    ~ApplicationSettings();

private:
    void createPresetsFolder();
    void seedTagSettings();
};
