#pragma once

#include <juce_data_structures/juce_data_structures.h>

class ReaProject;

// Per-instance controller: owns the state tree and everything that works on
// it. One per AudioPluginAudioProcessor.
class Extension : public juce::ValueTree::Listener
{
public:
    Extension();
    ~Extension() override;

    // The REAPER project this instance belongs to, recorded when it starts.
    ReaProject* project = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE(Extension)
};
