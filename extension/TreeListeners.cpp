#include "extension/Extension.h"

void Extension::valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) {}

void Extension::valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) {}

void Extension::valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) {}
