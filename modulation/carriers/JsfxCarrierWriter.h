#pragma once

// Writes a node's carrier script into the project's carrier folder, once:
// a script that exists is never rewritten, so later edits of the node reach
// the carrier through its sliders, not through its file.

#include <juce_data_structures/juce_data_structures.h>

// When <folder>/<node id>.jsfx does not exist as a file, creates the folder
// (with any missing folder above it) and writes the node's script there as a
// whole, through a temporary file in the same folder, so a failed write
// leaves no partial or empty script behind. Failures are not reported: REAPER
// then finds no file under the FX name.
//
// Returns the carrier file, whether or not it was written now; an invalid
// File when the folder is invalid or the node's "id" cannot name a carrier
// file (see isSafeCarrierId), in which case nothing is touched.
juce::File writeCarrierScriptIfMissing(const juce::File& folder, const juce::ValueTree& node);
