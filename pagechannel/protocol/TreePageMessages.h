#pragma once

// Scripts the tree listeners run in the page. Each carries a one-line JSON
// object as a string literal; the values are the tree's as stored.

#include <juce_data_structures/juce_data_structures.h>

// "setRangeMinMax" with {"id", "rangeMin", "rangeMax"} from the node's "id",
// "Min" and "Max".
juce::String rangeMessageScript(const juce::ValueTree& node);

// "setLfoRate" with {"id", "rate"} from the node's "id" and `rate`.
juce::String rateMessageScript(const juce::ValueTree& node, const juce::var& rate);
