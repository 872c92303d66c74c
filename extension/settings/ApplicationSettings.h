#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The user settings file and the data folder beside it: one object per
// process, shared by every instance and released with its last holder.
class ApplicationSettings
{
public:
    // The process-wide object, created on first use. Any thread.
    static std::shared_ptr<ApplicationSettings> getInstance();

    // Sets the storage options, opens the settings file, creates the data
    // folder and seeds the tag settings when they are missing. Message thread.
    void open();

    juce::ApplicationProperties applicationProperties;
    juce::PropertiesFile* userSettings = nullptr;
    juce::File presetsFolder;

    // Storage options of the settings file.
    static juce::PropertiesFile::Options storageOptions();

private:
    void createPresetsFolder();
    void seedTagSettings();
};
