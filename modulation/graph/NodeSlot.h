#pragma once

// The slot a macro, LFO or envelope node belongs to, and its track.

#include <juce_data_structures/juce_data_structures.h>

// The child of the root's "Slots" whose "id" equals the node's
// "selected_slot"; invalid when there is none.
juce::ValueTree slotOfNode(const juce::ValueTree& root, const juce::ValueTree& node);

// That slot's "TrackGUID" text; empty when the slot or its track is unknown.
juce::String slotTrackGuidOf(const juce::ValueTree& root, const juce::ValueTree& node);
