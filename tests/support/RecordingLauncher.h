#pragma once

#include "foundation/host/Launcher.h"

#include <vector>

// A launcher that starts nothing and keeps every argument vector it was
// given; it reports success unless told otherwise.
struct RecordingLauncher : Launcher
{
    bool launch(const juce::StringArray& arguments) override
    {
        launches.push_back(arguments);
        return starts;
    }

    std::vector<juce::StringArray> launches;
    bool starts = true;
};
