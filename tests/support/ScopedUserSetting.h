#pragma once

// One user setting ("global.smallGrid", "global.collapsedArcs", ...) held at
// a stored text, or absent (nullptr), for the life of the object; what was
// stored before is put back afterwards. Message thread.

#include "extension/settings/ApplicationSettings.h"

#include <memory>

class ScopedUserSetting
{
public:
    ScopedUserSetting(const char* settingKey, const char* stored)
        : settings(ApplicationSettings::getInstance()), key(settingKey)
    {
        settings->open();
        auto* file = settings->userSettings;
        hadValue = file->containsKey(key);
        before = file->getValue(key);
        if (stored != nullptr)
            file->setValue(key, stored);
        else
            file->removeValue(key);
    }

    ~ScopedUserSetting()
    {
        auto* file = settings->userSettings;
        if (hadValue)
            file->setValue(key, before);
        else
            file->removeValue(key);
    }

    ScopedUserSetting(const ScopedUserSetting&) = delete;
    ScopedUserSetting& operator=(const ScopedUserSetting&) = delete;

private:
    std::shared_ptr<ApplicationSettings> settings;
    juce::String key;
    bool hadValue = false;
    juce::String before;
};
