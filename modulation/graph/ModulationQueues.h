#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

// What the timer-side modulation hands to the rest of the tick; each queue
// lives for one tick.

// One envelope stage value for the envelope runtime.
struct EnvStageUpdate
{
    juce::String nodeId;
    int32_t stage = 0; // 0 delay, 1 attack, 2 hold, 3 decay, 4 sustain, 5 release
    float value = 0.0f;
    bool released = false; // a link went: the stage is the user's again
};

// One knob or macro value for the page.
struct ValuePush
{
    juce::String id;
    double value = 0.0;      // base value
    double modulated = -1.0; // modulated total, or -1 without incoming links
    juce::String text;       // display text, filled in when the queue is sent
};

// One LFO or envelope property value for the page's editor.
struct LfoPropPush
{
    juce::String nodeId;
    juce::String prop;
    double value = 0.0;
    juce::String text;
    bool isText = false; // the page gets text instead of value
};

// One property write into the tree, made later in the tick without undo.
struct TreeWrite
{
    juce::ValueTree tree;
    juce::Identifier property;
    double value = 0.0;
};
