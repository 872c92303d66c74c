#pragma once

// The page's notice of the last touched target: a short descriptor ("Synth:
// Cutoff", "Track 3: Vol", "Track 2 Send 1: Pan", or "None" when a knob
// already has it) with its current value, sent as "lastTouchedChanged".

#include "extension/capture/ParameterCapture.h"

#include <juce_data_structures/juce_data_structures.h>

// The descriptor of the capture's pending change; empty when there is none
// (nothing pending, an FX the scan does not know, the maker's own effect or
// parameter).
juce::String touchedDescriptor(const ParameterCapture& capture, const ProjectScan& scan,
                               const juce::ValueTree& params);

// The value shown with it: the FX parameter's normalised value, the raw
// track or send volume, a pan mapped to 0..1; 0.5 when none applies.
double touchedDescriptorValue(const ParameterCapture& capture);

// The script that hands both to the page; the descriptor enters as a string
// literal, so any name arrives as it is.
juce::String lastTouchedScript(const juce::String& descriptor, double value);
